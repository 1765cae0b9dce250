// Textures made at the first draw of an image or a font, kept in the slot the
// image or font holds for its backend, so pictures can load before a window.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>

#include "image.h"

// How the alpha of a picture is drawn.
enum class AlphaForm {
  kBlended,  // as it is: blended by the blend mode
  kMasked,   // cut to fully opaque (alpha from 128 on) or fully transparent
};

// The texture of all frames of an image, stacked top to bottom, for the
// renderer; null when it cannot be made.
SDL_Texture* ImageTexture(const Image& image, const std::shared_ptr<SDL_Renderer>& renderer, AlphaForm form);

// A filtered picture between whole pixels is placed to this fraction of a pixel.
constexpr int kSubpixelSteps = 16;

// Whether a picture is drawn between whole pixels: only a filtered one whose
// copies at every fraction, of every frame in both alpha forms, fit what a
// picture's copies may take. Any other is drawn at the nearest whole pixel, so
// the work for a picture never grows past that, however big it is.
bool DrawsBetweenPixels(const Image& image);

// One frame of an image as bilinear sampling gives it when the frame is moved
// right by stepX and down by stepY sixteenths of a pixel: one pixel wider when
// stepX is not 0, one taller when stepY is not 0. Made at its first use and
// kept with the image; null when it cannot be made or the image is not drawn
// between pixels.
SDL_Texture* ShiftedFrameTexture(const Image& image, int frame, int stepX, int stepY,
                                 const std::shared_ptr<SDL_Renderer>& renderer, AlphaForm form);

// How many such copies the image holds now.
size_t ShiftedCopyCount(const Image& image);

// A font's glyphs as textures for one renderer: each glyph a white texture whose
// alpha is its coverage, made at its first draw and kept with the font, so a
// font costs only the glyphs that are drawn.
class GlyphTextures {
 public:
  GlyphTextures(const ImageFont& font, const std::shared_ptr<SDL_Renderer>& renderer, AlphaForm form);
  // Null for a glyph without pixels, or when its texture cannot be made.
  SDL_Texture* Texture(unsigned char code);

 private:
  const ImageFont& font_;
  SDL_Renderer* renderer_;
  const AlphaForm form_;
  std::array<SDL_Texture*, 256>& textures_;
};
