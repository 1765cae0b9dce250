/*
 * Loads the game's arrow sheet with libpng into four 100 by 100 reference cells composited over
 * black, plus an all-black fifth cell. A screenshot is classified by the mean absolute RGB
 * difference between its 100..200 square and each reference. ArrowName and ArrowKeysym map an
 * Arrow to a label and to the X key that answers it, and give a neutral result for NoArrow.
 * Distances and Recognize only read the cells the constructor stored.
 */
#include "arrow_recognizer.h"

#include <X11/keysym.h>
#include <png.h>

#include <cstdlib>
#include <stdexcept>

namespace e2e {

std::string ArrowName(Arrow arrow) {
  switch (arrow) {
    case Arrow::Left:
      return "left";
    case Arrow::Right:
      return "right";
    case Arrow::Up:
      return "up";
    case Arrow::Down:
      return "down";
    case Arrow::NoArrow:
      break;
  }
  // NoArrow, and any value outside the enum, falls through to "none".
  return "none";
}

unsigned long ArrowKeysym(Arrow arrow) {
  switch (arrow) {
    case Arrow::Left:
      return XK_Left;
    case Arrow::Right:
      return XK_Right;
    case Arrow::Up:
      return XK_Up;
    case Arrow::Down:
      return XK_Down;
    case Arrow::NoArrow:
      break;
  }
  // 0, X's NoSymbol: NoArrow has no key.
  return 0;
}

ArrowRecognizer::ArrowRecognizer(const std::filesystem::path& sheet) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, sheet.c_str())) {
    throw std::runtime_error("cannot read " + sheet.string());
  }
  // Asks libpng for 8-bit RGBA whatever the file holds, so the loop can read four bytes per pixel.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    throw std::runtime_error("cannot decode " + sheet.string());
  }
  const int width = int(image.width), height = int(image.height);
  const int columns = width / kCell;
  // A 400 by 100 sheet gives 4 columns and 4 cells, and a 200 by 200 sheet gives 2 by 2. A 300 by
  // 100 sheet has only 3 cells and is refused.
  if (columns == 0 || columns * (height / kCell) < 4) {
    throw std::runtime_error(sheet.string() + " holds fewer than four cells of 100 by 100");
  }
  // Cells are counted row by row, as the game cuts them.
  for (int cell = 0; cell < 4; ++cell) {
    // In a two-column sheet, cell 3 starts at left 100 and top 100.
    const int left = (cell % columns) * kCell, top = (cell / columns) * kCell;
    std::vector<Rgb>& out = expected_[size_t(cell)];
    out.resize(size_t(kCell) * kCell);
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        const uint8_t* p = &rgba[(size_t(top + y) * width + left + x) * 4];
        // Multiplies by alpha with rounding, which is the colour drawn over black. Channel 255 at
        // alpha 128 gives (32640 + 127) / 255 = 128.
        const auto over = [&](uint8_t c) { return uint8_t((c * p[3] + 127) / 255); };
        out[size_t(y) * kCell + x] = {over(p[0]), over(p[1]), over(p[2])};
      }
    }
  }
  // The fifth reference is all black, which is what the area shows with no arrow.
  expected_[4].assign(size_t(kCell) * kCell, Rgb{});
}

std::array<double, 5> ArrowRecognizer::Distances(const Picture& picture) const {
  std::array<double, 5> distances{};
  // A picture too small for the area scores 1e9 for every candidate, so Recognize keeps NoArrow.
  if (picture.Width() < kArea.right || picture.Height() < kArea.bottom) {
    distances.fill(1e9);
    return distances;
  }
  for (size_t candidate = 0; candidate < expected_.size(); ++candidate) {
    long sum = 0;
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        const Rgb seen = picture.At(kArea.left + x, kArea.top + y);
        const Rgb want = expected_[candidate][size_t(y) * kCell + x];
        sum += std::abs(seen.r - want.r) + std::abs(seen.g - want.g) + std::abs(seen.b - want.b);
      }
    }
    // Divides by 100 * 100 * 3 = 30000 samples, so a distance lies between 0 and 255.
    distances[candidate] = double(sum) / (kCell * kCell * 3);
  }
  return distances;
}

Arrow ArrowRecognizer::Recognize(const Picture& picture) const {
  const std::array<double, 5> distances = Distances(picture);
  // Starts from black and switches only to a strictly closer arrow. An earlier arrow wins a tie
  // with a later one, and black wins a tie with any arrow.
  size_t best = 4;
  for (size_t candidate = 0; candidate < 4; ++candidate) {
    if (distances[candidate] < distances[best]) best = candidate;
  }
  return Arrow(best);
}

}  // namespace e2e
