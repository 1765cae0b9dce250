// A clickable text label whose hit box is fixed when it is made.
#pragma once

#include <cstdint>
#include <string>

#include "framework.h"

struct TButton {
  std::string text;
  int32_t x = 0;
  int32_t y = 0;
  int32_t textWidth = 0;
  int32_t textHeight = 0;

  // Whether the pointer lies strictly inside the box of twice the label's measures.
  bool IsHovered(Framework& fw) const;
  // Grey while hovered, white otherwise, in the current font.
  void Draw(Framework& fw) const;
};

// Measures the label in the font current at the call.
TButton CreateButton(Framework& fw, const std::string& text, int32_t x, int32_t y);
