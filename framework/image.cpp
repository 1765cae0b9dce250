/*
 * Measures text and checks glyph ink, reading each byte of a string as a Latin-1 index into a
 * font's 256 glyphs.
 */
#include "image.h"

#include <algorithm>
#include <cmath>

int MeasureTextWidth(const ImageFont& font, const std::string& text) {
  float width = 0;
  for (unsigned char c : text) {
    const Glyph& glyph = font.glyphs[c];
    // Truncation after each glyph: advances 5.6 and 5.6 give 5, then trunc(10.6) = 10, not 11.
    if (glyph.present) width = std::trunc(width + glyph.advance);
  }
  return int(width);
}

bool HasInk(const Glyph& glyph) {
  return glyph.present &&
         std::any_of(glyph.coverage.begin(), glyph.coverage.end(), [](uint8_t value) { return value != 0; });
}

bool InksEvery(const ImageFont& font, const std::string& characters) {
  return std::all_of(characters.begin(), characters.end(),
                     [&font](unsigned char code) { return HasInk(font.glyphs[code]); });
}
