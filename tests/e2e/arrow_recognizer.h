// Tells which arrow the window shows, by comparing its middle with the cells of
// the game's own arrow sheet; so it keeps working when the pictures change.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "picture.h"

namespace e2e {

// The order of the cells in the sheet.
enum class Arrow { Left, Right, Up, Down, NoArrow };

std::string ArrowName(Arrow arrow);
// The X keysym of the arrow key that answers the arrow.
unsigned long ArrowKeysym(Arrow arrow);

class ArrowRecognizer {
 public:
  static constexpr int kCell = 100;
  // Where the game draws a cell: centred on (150, 150).
  static constexpr Rect kArea{100, 100, 200, 200};

  // Decodes the sheet; throws std::runtime_error when it is not a picture with four cells.
  explicit ArrowRecognizer(const std::filesystem::path& sheet);

  // The arrow whose cell, composited over black, is closest to the middle of
  // the picture; NoArrow when black is closer than every arrow.
  Arrow Recognize(const Picture& picture) const;
  // Mean difference per pixel and channel from each candidate, in Arrow order.
  std::array<double, 5> Distances(const Picture& picture) const;

 private:
  // Four cells and the black one, as the game shows them.
  std::array<std::vector<Rgb>, 5> expected_;
};

}  // namespace e2e
