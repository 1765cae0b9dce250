// Any bytes as a TrueType file at the game's small size: no crash, and a font
// that loads shows some printable character, has consistent glyphs and
// measures any Latin-1 text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image_font.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "font: %s\n", what);
  std::abort();
}

[[noreturn]] void Fail(const char* what, int value) {
  std::fprintf(stderr, "font: %s: %d\n", what, value);
  std::abort();
}

// Every code from 1 to 255, as the name entry can produce them.
std::string AllLatin1() {
  std::string text;
  for (int code = 1; code <= 255; ++code) text.push_back(char(code));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string text = AllLatin1();
  const auto font = LoadTrueTypeFontFromMemory(data, size, 15, true);
  if (!font) return 0;
  bool inked = false;
  for (int code = 33; code <= 126; ++code)
    for (uint8_t value : font->glyphs[code].coverage) inked = inked || value != 0;
  if (!inked) Fail("a font without ink in any printable character");
  bool advancesNonNegative = true;
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = font->glyphs[code];
    if (!glyph.present) continue;
    advancesNonNegative = advancesNonNegative && glyph.advance >= 0;
    if (code < 32) Fail("glyph for a control code", code);
    if (glyph.width < 0 || glyph.height < 0) Fail("negative glyph size", code);
    if (glyph.coverage.size() != size_t(glyph.width) * glyph.height) Fail("coverage size", code);
  }
  const int width = MeasureTextWidth(*font, text);
  if (advancesNonNegative && width < 0) Fail("negative width from non-negative advances", width);
  return 0;
}
