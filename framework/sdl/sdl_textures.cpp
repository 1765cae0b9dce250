#include "sdl_textures.h"

#include <algorithm>
#include <vector>

namespace {

// What a texture slot holds. The renderer frees its textures when it goes, so
// a set whose renderer is gone must not free them again.
struct TextureSet {
  std::weak_ptr<SDL_Renderer> owner;
  std::array<SDL_Texture*, 2> textures{};
  std::array<SDL_Rect, 256> glyphPlaces{};  // font atlases only

  TextureSet() = default;
  TextureSet(const TextureSet&) = delete;
  TextureSet& operator=(const TextureSet&) = delete;
  ~TextureSet() {
    if (owner.expired()) return;
    for (SDL_Texture* texture : textures)
      if (texture) SDL_DestroyTexture(texture);
  }
};

// The slot's set for this renderer; a set made for another renderer (a window
// opened again, another backend) is replaced.
TextureSet& SetFor(std::shared_ptr<void>& slot, const std::shared_ptr<SDL_Renderer>& renderer) {
  auto* set = static_cast<TextureSet*>(slot.get());
  if (!set || set->owner.lock() != renderer) {
    auto fresh = std::make_shared<TextureSet>();
    fresh->owner = renderer;
    set = fresh.get();
    slot = std::move(fresh);
  }
  return *set;
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, std::vector<uint8_t> rgba, int width, int height, AlphaForm form,
                         bool filtered) {
  if (form == AlphaForm::kMasked)
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = rgba[i] >= 128 ? 255 : 0;
  // ARGB8888 is what the software renderer's surfaces use, so blits need no
  // format conversion per pixel.
  std::vector<uint8_t> argb(rgba.size());
  if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4, SDL_PIXELFORMAT_ARGB8888,
                        argb.data(), width * 4) != 0)
    return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, argb.data(), width * 4);
  SDL_SetTextureScaleMode(texture, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return texture;
}

// Packs the glyph bitmaps row by row into a picture at most kAtlasWidth wide,
// one pixel apart so that filtering never reads a neighbour.
std::vector<uint8_t> PackGlyphs(const ImageFont& font, std::array<SDL_Rect, 256>& places, int& width, int& height) {
  constexpr int kAtlasWidth = 1024;
  int x = 0, y = 0, rowHeight = 0;
  width = 1;
  for (size_t code = 0; code < font.glyphs.size(); ++code) {
    const Glyph& glyph = font.glyphs[code];
    places[code] = SDL_Rect{0, 0, 0, 0};
    if (!glyph.present || glyph.width <= 0 || glyph.height <= 0 ||
        glyph.coverage.size() < size_t(glyph.width) * glyph.height)
      continue;
    if (x > 0 && x + glyph.width > kAtlasWidth) {
      x = 0;
      y += rowHeight + 1;
      rowHeight = 0;
    }
    places[code] = SDL_Rect{x, y, glyph.width, glyph.height};
    x += glyph.width + 1;
    rowHeight = std::max(rowHeight, glyph.height);
    width = std::max(width, x);
  }
  height = std::max(1, y + rowHeight);
  std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
  for (size_t code = 0; code < font.glyphs.size(); ++code) {
    const Glyph& glyph = font.glyphs[code];
    const SDL_Rect& place = places[code];
    if (place.w == 0) continue;
    for (int row = 0; row < place.h; ++row) {
      for (int column = 0; column < place.w; ++column) {
        uint8_t* pixel = &rgba[(size_t(place.y + row) * width + place.x + column) * 4];
        pixel[0] = pixel[1] = pixel[2] = 255;
        pixel[3] = glyph.coverage[size_t(row) * glyph.width + column];
      }
    }
  }
  return rgba;
}

}  // namespace

SDL_Texture* ImageTexture(const Image& image, const std::shared_ptr<SDL_Renderer>& renderer, AlphaForm form) {
  const int height = image.height * image.frameCount;
  if (image.width <= 0 || image.height <= 0 || image.frameCount <= 0 ||
      image.rgba.size() < size_t(image.width) * height * 4)
    return nullptr;
  TextureSet& set = SetFor(image.texture, renderer);
  SDL_Texture*& texture = set.textures[size_t(form)];
  if (!texture) texture = MakeTexture(renderer.get(), image.rgba, image.width, height, form, image.filtered);
  return texture;
}

GlyphAtlas FontAtlas(const ImageFont& font, const std::shared_ptr<SDL_Renderer>& renderer, AlphaForm form) {
  TextureSet& set = SetFor(font.texture, renderer);
  SDL_Texture*& texture = set.textures[size_t(form)];
  if (!texture) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba = PackGlyphs(font, set.glyphPlaces, width, height);
    texture = MakeTexture(renderer.get(), std::move(rgba), width, height, form, font.smooth);
  }
  return GlyphAtlas{texture, &set.glyphPlaces};
}
