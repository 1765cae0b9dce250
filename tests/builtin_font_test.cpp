/*
 * Checks the built-in bitmap font. Codes 32 to 127 must hold full 8 by 16 cells with pure on/off
 * coverage, and every other code must be absent. Each visible character must have ink and a bitmap
 * of its own, a few characters must put their ink where they belong, and text must measure 8
 * pixels per present glyph. InkOf gives the inked bounding box of a glyph, and the shape and
 * placement tests check it against loose bounds.
 */
#include "builtin_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 16;

struct Ink {
  // Starts inverted, so a glyph with no ink keeps bottom at -1; the tests read that as blank.
  int top = kHeight, bottom = -1, left = kWidth, right = -1;
};

Ink InkOf(const Glyph& glyph) {
  Ink ink;
  // Scans row-major over the glyph's own width and height, indexing coverage as y * width + x.
  for (int y = 0; y < glyph.height; ++y)
    for (int x = 0; x < glyph.width; ++x)
      if (glyph.coverage[y * glyph.width + x]) {
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
  return ink;
}

TEST(BuiltinFontTest, PrintableCodesAreEightBySixteenCells) {
  const ImageFont& font = BuiltinFont();
  EXPECT_EQ(font.lineHeight, 16);
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = font.glyphs[code];
    // Codes 32 and 127 count as present; 0..31 and 128..255 must be absent.
    if (code < 32 || code > 127) {
      EXPECT_FALSE(glyph.present) << "code " << code;
      continue;
    }
    ASSERT_TRUE(glyph.present) << "code " << code;
    EXPECT_EQ(glyph.advance, 8) << "code " << code;
    EXPECT_EQ(glyph.width, kWidth);
    EXPECT_EQ(glyph.height, kHeight);
    EXPECT_EQ(glyph.left, 0);
    EXPECT_EQ(glyph.top, 0);
    ASSERT_EQ(glyph.coverage.size(), size_t(kWidth * kHeight)) << "code " << code;
    // Only 0 or 255 is accepted, so every cell is a one-bit shape with no partial coverage.
    EXPECT_TRUE(std::all_of(glyph.coverage.begin(), glyph.coverage.end(), [](uint8_t v) { return v == 0 || v == 255; }))
        << "code " << code;
  }
}

TEST(BuiltinFontTest, EveryVisibleCharacterHasItsOwnShape) {
  const ImageFont& font = BuiltinFont();
  EXPECT_EQ(InkOf(font.glyphs[' ']).bottom, -1) << "space is blank";
  // Held as strings: comparing byte vectors makes g++ 12 warn falsely (-Wstringop-overread).
  std::set<std::string> shapes;
  for (int code = 33; code <= 126; ++code) {
    EXPECT_GE(InkOf(font.glyphs[code]).bottom, 0) << "'" << char(code) << "' is blank";
    const std::vector<uint8_t>& coverage = font.glyphs[code].coverage;
    shapes.emplace(coverage.begin(), coverage.end());
  }
  // The range 33..126 covers 126 - 33 + 1 = 94 codes, so any two visible characters with the same
  // bitmap shrink the set below 94.
  EXPECT_EQ(shapes.size(), 94u);
}

TEST(BuiltinFontTest, ShapesSitWhereTheirCharactersBelong) {
  // Loose bounds any 8x16 font meets; a table shifted by one code breaks them.
  struct Case {
    char c;
    int minTop, maxBottom, minLeft, maxRight;
  };
  const Case cases[] = {
      {'_', 12, 15, 0, 7}, {'-', 5, 10, 0, 7}, {'.', 9, 15, 0, 7}, {'^', 0, 5, 0, 7}, {'|', 0, 15, 2, 5},
  };
  for (const Case& c : cases) {
    // The cast through unsigned char keeps a char from indexing with a negative value.
    const Ink ink = InkOf(BuiltinFont().glyphs[static_cast<unsigned char>(c.c)]);
    EXPECT_GE(ink.top, c.minTop) << c.c;
    EXPECT_LE(ink.bottom, c.maxBottom) << c.c;
    EXPECT_GE(ink.left, c.minLeft) << c.c;
    EXPECT_LE(ink.right, c.maxRight) << c.c;
    EXPECT_GE(ink.bottom, ink.top) << c.c << " has no ink";
  }
  const Ink bar = InkOf(BuiltinFont().glyphs['|']);
  // A bar from row 2 to row 13 gives 13 - 2 = 11, the least span accepted.
  EXPECT_GE(bar.bottom - bar.top, 11) << "'|' spans most of the line";
}

TEST(BuiltinFontTest, TextMeasuresEightPixelsPerPrintableCharacter) {
  struct Case {
    std::string text;
    int width;
  };
  // Each present glyph adds 8, so "SINGLEPLAYER" gives 12 * 8 = 96 and "Highscore\xFC" gives 9 * 8
  // = 72. Bytes below 32 or from 128 up add nothing, so "A\x01B" gives 16. That literal is split
  // after \x01 because a following B would be read as part of the hex escape.
  const Case cases[] = {{"SINGLEPLAYER", 96},
                        {"", 0},
                        {" ", 8},
                        {"\x7F", 8},
                        {"\x1F", 0},
                        {"\x80\xE4\xFF", 0},
                        {"A\x01"
                         "B",
                         16},
                        {"Highscore\xFC", 72}};
  for (const Case& c : cases) EXPECT_EQ(MeasureTextWidth(BuiltinFont(), c.text), c.width) << '"' << c.text << '"';
}

}  // namespace
