#include "sdl_textures.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// What a texture slot holds. The renderer frees its textures when it goes, so
// a set whose renderer is gone must not free them again.
struct TextureSet {
  std::weak_ptr<SDL_Renderer> owner;
  std::array<SDL_Texture*, 2> textures{};
  std::unordered_map<size_t, SDL_Texture*> shifted;  // images only: by frame, alpha form and step

  TextureSet() = default;
  TextureSet(const TextureSet&) = delete;
  TextureSet& operator=(const TextureSet&) = delete;
  ~TextureSet() {
    if (owner.expired()) return;
    for (SDL_Texture* texture : textures)
      if (texture) SDL_DestroyTexture(texture);
    ForgetShifted();
  }
  void ForgetShifted() {
    if (!owner.expired())
      for (const auto& [place, texture] : shifted) SDL_DestroyTexture(texture);
    shifted.clear();
  }
};

// A font's glyph textures, by alpha form and code.
struct GlyphSet {
  std::weak_ptr<SDL_Renderer> owner;
  std::array<std::array<SDL_Texture*, 256>, 2> textures{};

  GlyphSet() = default;
  GlyphSet(const GlyphSet&) = delete;
  GlyphSet& operator=(const GlyphSet&) = delete;
  ~GlyphSet() {
    if (owner.expired()) return;
    for (const auto& form : textures)
      for (SDL_Texture* texture : form)
        if (texture) SDL_DestroyTexture(texture);
  }
};

// What a picture's copies between pixels may take. The sparks' picture needs
// at most 255 of about 1 KB each in each alpha form.
constexpr size_t kShiftedBytesPerImage = size_t(4) << 20;

// The slot's set for this renderer; a set made for another renderer (a window
// opened again, another backend) is replaced.
template <typename Set>
Set& SetFor(std::shared_ptr<void>& slot, const std::shared_ptr<SDL_Renderer>& renderer) {
  auto* set = static_cast<Set*>(slot.get());
  if (!set || set->owner.lock() != renderer) {
    auto fresh = std::make_shared<Set>();
    fresh->owner = renderer;
    set = fresh.get();
    slot = std::move(fresh);
  }
  return *set;
}

uint8_t AlphaIn(AlphaForm form, uint8_t alpha) {
  if (form == AlphaForm::kMasked) return alpha >= 128 ? 255 : 0;
  return alpha;
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, std::vector<uint8_t> rgba, int width, int height, AlphaForm form,
                         bool filtered) {
  if (form == AlphaForm::kMasked)
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = AlphaIn(form, rgba[i]);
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

// Bilinear sampling of a frame moved by (stepX, stepY) steps, with transparent
// pixels all around. The taps are weighted by their alpha, so the colour of a
// transparent pixel never bleeds into its neighbours.
std::vector<uint8_t> ShiftFrame(const uint8_t* rgba, int width, int height, int stepX, int stepY, int outWidth,
                                int outHeight) {
  constexpr uint32_t kWhole = kSubpixelSteps * kSubpixelSteps;
  // Weights of the source pixel at the same place and of the one before it.
  const uint32_t weightsX[2] = {uint32_t(kSubpixelSteps - stepX), uint32_t(stepX)};
  const uint32_t weightsY[2] = {uint32_t(kSubpixelSteps - stepY), uint32_t(stepY)};
  std::vector<uint8_t> out(size_t(outWidth) * outHeight * 4, 0);
  for (int row = 0; row < outHeight; ++row) {
    for (int column = 0; column < outWidth; ++column) {
      uint32_t alpha = 0, red = 0, green = 0, blue = 0;
      for (int up = 0; up < 2; ++up) {
        const int sourceRow = row - up;
        if (weightsY[up] == 0 || sourceRow < 0 || sourceRow >= height) continue;
        for (int back = 0; back < 2; ++back) {
          const int sourceColumn = column - back;
          if (weightsX[back] == 0 || sourceColumn < 0 || sourceColumn >= width) continue;
          const uint8_t* pixel = rgba + (size_t(sourceRow) * width + sourceColumn) * 4;
          const uint32_t weight = weightsX[back] * weightsY[up] * pixel[3];
          alpha += weight;
          red += weight * pixel[0];
          green += weight * pixel[1];
          blue += weight * pixel[2];
        }
      }
      if (alpha == 0) continue;
      uint8_t* pixel = &out[(size_t(row) * outWidth + column) * 4];
      pixel[0] = uint8_t((red + alpha / 2) / alpha);
      pixel[1] = uint8_t((green + alpha / 2) / alpha);
      pixel[2] = uint8_t((blue + alpha / 2) / alpha);
      pixel[3] = uint8_t((alpha + kWhole / 2) / kWhole);
    }
  }
  return out;
}

}  // namespace

SDL_Texture* ImageTexture(const Image& image, const std::shared_ptr<SDL_Renderer>& renderer, AlphaForm form) {
  const int height = image.height * image.frameCount;
  if (image.width <= 0 || image.height <= 0 || image.frameCount <= 0 ||
      image.rgba.size() < size_t(image.width) * height * 4)
    return nullptr;
  TextureSet& set = SetFor<TextureSet>(image.texture, renderer);
  SDL_Texture*& texture = set.textures[size_t(form)];
  if (!texture) texture = MakeTexture(renderer.get(), image.rgba, image.width, height, form, image.filtered);
  return texture;
}

bool DrawsBetweenPixels(const Image& image) {
  if (!image.filtered || image.width <= 0 || image.height <= 0 || image.frameCount <= 0) return false;
  // Checked piece by piece so that no product can overflow.
  const size_t width = size_t(image.width), height = size_t(image.height);
  if (width * height > kShiftedBytesPerImage || size_t(image.frameCount) > kShiftedBytesPerImage) return false;
  // Every step across and down but (0, 0): copies one column wider where the
  // step across is not 0, one row taller where the step down is not 0.
  constexpr size_t kFractions = kSubpixelSteps - 1;
  const size_t pixels = kFractions * kFractions * (width + 1) * (height + 1) + kFractions * (width + 1) * height +
                        kFractions * width * (height + 1);
  // Every frame in both alpha forms: once all fit, none is ever let go.
  return pixels * 4 * 2 * size_t(image.frameCount) <= kShiftedBytesPerImage;
}

size_t ShiftedCopyCount(const Image& image) {
  const auto* set = static_cast<const TextureSet*>(image.texture.get());
  return set ? set->shifted.size() : 0;
}

SDL_Texture* ShiftedFrameTexture(const Image& image, int frame, int stepX, int stepY,
                                 const std::shared_ptr<SDL_Renderer>& renderer, AlphaForm form) {
  if (!DrawsBetweenPixels(image) || frame < 0 || frame >= image.frameCount ||
      image.rgba.size() < size_t(image.width) * image.height * image.frameCount * 4 || stepX < 0 ||
      stepX >= kSubpixelSteps || stepY < 0 || stepY >= kSubpixelSteps)
    return nullptr;
  TextureSet& set = SetFor<TextureSet>(image.texture, renderer);
  const size_t place = ((size_t(frame) * 2 + size_t(form)) * kSubpixelSteps + stepY) * kSubpixelSteps + stepX;
  if (const auto made = set.shifted.find(place); made != set.shifted.end()) return made->second;
  const int width = image.width + (stepX > 0), height = image.height + (stepY > 0);
  std::vector<uint8_t> rgba = ShiftFrame(image.Frame(frame), image.width, image.height, stepX, stepY, width, height);
  SDL_Texture* texture = MakeTexture(renderer.get(), std::move(rgba), width, height, form, true);
  if (texture) set.shifted[place] = texture;
  return texture;
}

GlyphTextures::GlyphTextures(const ImageFont& font, const std::shared_ptr<SDL_Renderer>& renderer, AlphaForm form)
    : font_(font),
      renderer_(renderer.get()),
      form_(form),
      textures_(SetFor<GlyphSet>(font.texture, renderer).textures[size_t(form)]) {}

SDL_Texture* GlyphTextures::Texture(unsigned char code) {
  SDL_Texture*& texture = textures_[code];
  if (texture) return texture;
  const Glyph& glyph = font_.glyphs[code];
  const size_t pixels = size_t(std::max(glyph.width, 0)) * size_t(std::max(glyph.height, 0));
  if (pixels == 0 || glyph.coverage.size() < pixels) return nullptr;
  // Made straight in the renderer's ARGB8888, white with the coverage as alpha.
  std::vector<uint32_t> argb(pixels);
  for (size_t i = 0; i < pixels; ++i) argb[i] = uint32_t(AlphaIn(form_, glyph.coverage[i])) << 24 | 0xFFFFFFu;
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, glyph.width, glyph.height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, argb.data(), glyph.width * 4);
  SDL_SetTextureScaleMode(texture, font_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return texture;
}
