/*
 * Builds the built-in font once from a table of bit rows: each code from 32 to 127 gets an 8-by-16
 * cell whose set bits become full coverage. BuiltinFont makes it on its first call and returns
 * that same font afterwards.
 */
#include "builtin_font.h"

#include <cstdint>

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 127;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Indexed by code minus 32, so code 65 reads row 33.
constexpr uint8_t kGlyphRows[kLastCode - kFirstCode + 1][kCellHeight] = {
#include "builtin_font_glyphs.inc"
};

ImageFont MakeBuiltinFont() {
  ImageFont font;
  font.lineHeight = kCellHeight;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    Glyph& glyph = font.glyphs[code];
    glyph.present = true;
    glyph.advance = kCellWidth;
    glyph.width = kCellWidth;
    glyph.height = kCellHeight;
    glyph.coverage.resize(kCellWidth * kCellHeight);
    // The row's top bit is the leftmost pixel: x = 0 tests 0x80 and x = 7 tests 0x01.
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        glyph.coverage[y * kCellWidth + x] = (kGlyphRows[code - kFirstCode][y] & (0x80 >> x)) ? 255 : 0;
  }
  return font;
}

}  // namespace

const ImageFont& BuiltinFont() {
  static const ImageFont font = MakeBuiltinFont();
  return font;
}
