/*
 * Holds a grabbed frame as row-major 8-bit RGB pixels. It counts the pixels that pass a test
 * within a rectangle clipped to the frame, and it saves the frame as a PNG through libpng's
 * simplified API.
 */
#include "picture.h"

#include <png.h>

#include <algorithm>

namespace e2e {

Picture::Picture(int width, int height, std::vector<Rgb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

int Picture::Count(const Rect& area, const std::function<bool(Rgb)>& test) const {
  // Clipping lets callers pass areas that reach past the edges. An area with right at or left of
  // left counts 0.
  const int left = std::max(area.left, 0), right = std::min(area.right, width_);
  const int top = std::max(area.top, 0), bottom = std::min(area.bottom, height_);
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (test(At(x, y))) ++count;
    }
  }
  return count;
}

bool Picture::SavePng(const std::filesystem::path& path) const {
  if (pixels_.empty()) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width_);
  image.height = png_uint_32(height_);
  image.format = PNG_FORMAT_RGB;
  // The vector is passed to libpng as packed RGB, so Rgb must have no padding.
  static_assert(sizeof(Rgb) == 3);
  // A row stride of 0 lets libpng work it out from the width and the format.
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels_.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace e2e
