// A screenshot of the game window: 8-bit RGB pixels, row by row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace e2e {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Left and top included, right and bottom excluded.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, std::vector<Rgb> pixels);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  Rgb At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

  // Pixels of the area (clipped to the picture) for which the test holds.
  int Count(const Rect& area, const std::function<bool(Rgb)>& test) const;
  // Writes the picture as a PNG; false when it cannot.
  bool SavePng(const std::filesystem::path& path) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

inline bool IsWhite(Rgb c) {
  return c.r == 255 && c.g == 255 && c.b == 255;
}
inline bool IsHoverGrey(Rgb c) {
  return c.r == 128 && c.g == 128 && c.b == 128;
}
// Text drawn in pure red, as the highscore notice and the miss flash are.
inline bool IsStrongRed(Rgb c) {
  return c.r >= 200 && c.g <= 40 && c.b <= 40;
}
inline bool IsStrongGreen(Rgb c) {
  return c.g >= 150 && c.r <= 40 && c.b <= 40;
}

}  // namespace e2e
