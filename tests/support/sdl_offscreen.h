// The SDL backend drawing into a surface in memory, for tests that read back
// the pixels it drew.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "sdl_framework.h"

using Pixel = std::pair<int, int>;
using Rgba = std::array<uint8_t, 4>;

inline uint32_t Rgb(int red, int green, int blue) {
  return uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

// A picture given pixel by pixel, row by row, frame after frame: it has as
// many frames as the pixels fill.
inline std::shared_ptr<Image> Picture(int width, int height, const std::vector<Rgba>& pixels, bool filtered = false) {
  auto image = std::make_shared<Image>();
  image->width = width;
  image->height = height;
  image->frameCount = int(pixels.size()) / (width * height);
  image->filtered = filtered;
  for (const Rgba& pixel : pixels) image->rgba.insert(image->rgba.end(), pixel.begin(), pixel.end());
  return image;
}

// A picture whose frames are each filled with one colour.
inline std::shared_ptr<Image> FilledImage(int width, int height, const std::vector<Rgba>& frameColors,
                                          bool filtered = false) {
  std::vector<Rgba> pixels;
  for (const Rgba& color : frameColors) pixels.insert(pixels.end(), size_t(width * height), color);
  return Picture(width, height, pixels, filtered);
}

// Each channel of a 0xRRGGBB colour within tolerance of the expected one.
inline void ExpectNear(uint32_t got, uint32_t expected, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int channelGot = int(got >> shift & 0xFF), channelExpected = int(expected >> shift & 0xFF);
    EXPECT_NEAR(channelGot, channelExpected, tolerance) << std::hex << "got 0x" << got << ", expected 0x" << expected;
  }
}

// A backend with a square offscreen window open.
class OffscreenTest : public testing::Test {
 protected:
  static constexpr int kSide = 32;

  explicit OffscreenTest(int side = kSide) : side_(side) {}

  void SetUp() override { ASSERT_TRUE(sdl_.Graphics(side_, side_, 0, 60, 0)) << sdl_.FailureReason(); }

  // Every pixel that is not black, with its colour as 0xRRGGBB.
  std::map<Pixel, uint32_t> LitColors() {
    std::map<Pixel, uint32_t> lit;
    for (int y = 0; y < side_; ++y)
      for (int x = 0; x < side_; ++x)
        if (const uint32_t pixel = sdl_.ReadPixel(x, y)) lit[{x, y}] = pixel;
    return lit;
  }

  std::set<Pixel> LitPixels() {
    std::set<Pixel> lit;
    for (const auto& [pixel, color] : LitColors()) lit.insert(pixel);
    return lit;
  }

  // Every pixel, row by row.
  std::vector<uint32_t> Screen() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < side_; ++y)
      for (int x = 0; x < side_; ++x) pixels.push_back(sdl_.ReadPixel(x, y));
    return pixels;
  }

  const int side_;
  SdlFramework sdl_{SdlTarget::kOffscreen};
};
