// Pictures and fonts as the framework holds them once loaded: plain data that
// the loaders fill and the backends draw.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A decoded picture cut into frames of equal size. Pixels are R, G, B, A bytes,
// frame after frame, each frame row by row.
struct Image {
  int width = 0;   // of one frame
  int height = 0;  // of one frame
  int frameCount = 0;
  float handleX = 0;  // the point of a frame that DrawImage places on its position
  float handleY = 0;
  bool filtered = false;
  std::vector<uint8_t> rgba;
  // The backend's drawing surface, made at the first draw so that images can
  // load before any window exists.
  mutable std::shared_ptr<void> texture;

  const uint8_t* Frame(int frame) const { return rgba.data() + size_t(frame) * width * height * 4; }
};

// One character of an image font: its coverage bitmap and where it sits.
struct Glyph {
  bool present = false;
  float advance = 0;  // pen advance in pixels
  int left = 0;       // bitmap's left edge, from the pen position
  int top = 0;        // bitmap's top edge, from the top of the line
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // width * height, 0 to 255
};

// A font rendered at one pixel size; characters are Latin-1 codes.
struct ImageFont {
  int lineHeight = 0;
  bool smooth = false;
  std::array<Glyph, 256> glyphs;
  mutable std::shared_ptr<void> texture;  // backend's glyph textures, each made at its first draw
};

using TImage = std::shared_ptr<const Image>;
using TImageFont = std::shared_ptr<const ImageFont>;

// Width of a text in a font: glyph advances added up, truncated to whole pixels
// after each glyph; characters without a glyph add nothing.
int MeasureTextWidth(const ImageFont& font, const std::string& text);

// Whether a glyph puts any ink on the screen.
bool HasInk(const Glyph& glyph);

// Whether every one of the characters has a glyph with ink: a font file cut
// short or damaged can still give glyphs with advances but empty outlines.
bool InksEvery(const ImageFont& font, const std::string& characters);
