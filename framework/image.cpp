#include "image.h"

#include <cmath>

int MeasureTextWidth(const ImageFont& font, const std::string& text) {
  float width = 0;
  for (unsigned char c : text) {
    const Glyph& glyph = font.glyphs[c];
    if (glyph.present) width = std::trunc(width + glyph.advance);
  }
  return int(width);
}
