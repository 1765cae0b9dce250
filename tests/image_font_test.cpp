/*
 * Tests TrueType loading and text measuring against a system DejaVu Sans, the game's own font and
 * prepared partial fonts. MeasureTextWidth is checked with hand-built glyph tables and with real
 * fonts. The file and memory loaders are checked for advances, line height, glyph placement,
 * coverage and missing codes. They must also reject unusable files, sizes and buffers, including
 * cut fonts that FreeType still opens. InksEvery is checked against fonts with some outlines
 * emptied. A parameterised test puts unusable files at font/comic.ttf and checks that the game
 * starts in the built-in font and lays out the menu by its metrics.
 */
#include "image_font.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "game_fixture.h"
#include "returns_in_child.h"
#include "scripted_framework.h"

namespace {

// RealFontTest's SetUp fails when this path is absent, so those tests need the font installed.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The game's own font, as the build puts it beside the executable.
std::vector<uint8_t> GameFont() {
  return ReadFile((GameAssetsDir() / "font" / "comic.ttf").string());
}

// The first part of a file, as a copy cut short leaves it.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, double fraction) {
  // Keeps the first size * fraction bytes, rounded down: a 30000-byte file cut to 1/3 keeps 10000.
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * fraction));
}

// Reports whether FreeType accepts the bytes as a face, releasing the face and the library before
// returning. The cut-font test uses it to show that the loaders' rejection is not FreeType failing
// to parse.
bool FreeTypeOpens(const std::vector<uint8_t>& bytes) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  const bool opened = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0;
  if (opened) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return opened;
}

class RealFontTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kDejaVuSans)) << kDejaVuSans << " missing: install fonts-dejavu-core";
  }
  // Loads at the given pixel size with smoothing off.
  static std::shared_ptr<ImageFont> Load(int size) { return LoadTrueTypeFont(kDejaVuSans, size, false); }
};

TEST(MeasureTextWidthTest, TruncatesAfterEachGlyph) {
  ImageFont font;
  // Marks a code present with the given advance; glyphs is indexed by unsigned char, so codes
  // above 127 reach their own slots.
  auto set = [&font](unsigned char code, float advance) {
    font.glyphs[code].present = true;
    font.glyphs[code].advance = advance;
  };
  set('a', 2.5f);
  set('b', 2.5f);
  set('c', 0.75f);
  set('d', 7);
  set(0xE4, 3);                  // a Latin-1 letter above 127
  font.glyphs['?'].advance = 5;  // not present: adds nothing

  struct Case {
    std::string text;
    int width;
  };
  // Each glyph's advance is truncated before it is added: 'a' at 2.5 counts 2, so "aaaa" is 8 not
  // 10 and "cccc" is 0. Absent codes such as '?', 0x01, 0x7F and 0xFF add 0 whatever their
  // advance.
  const Case cases[] = {
      {"", 0},    {"a", 2},   {"ab", 4},   {"aaaa", 8},  {"cccc", 0},
      {"dd", 14}, {"a?b", 4}, {"\xE4", 3}, {"a\xE4", 5}, {"a\x01\x7F\xFF", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(MeasureTextWidth(font, c.text), c.width) << '"' << c.text << '"';
}

TEST_F(RealFontTest, AdvancesKeepTheirFractionAndScaleWithSize) {
  auto small = Load(20);
  auto large = Load(40);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  // DejaVu Sans draws 'A' 1401 units wide on a 2048 unit em.
  EXPECT_NEAR(large->glyphs['A'].advance, 1401.0 * 40 / 2048, 1.0 / 64);
  for (unsigned char c : std::string("AWimg")) {
    EXPECT_NEAR(large->glyphs[c].advance, 2 * small->glyphs[c].advance, 2.0 / 64) << c;
  }
  // Per-glyph truncation makes "AAAA" narrower than four advances added up.
  const float advance = small->glyphs['A'].advance;
  // A whole-number advance would make both sides equal; at 20 px 'A' is about 13.68, so four
  // truncated glyphs give 4 * 13 = 52 against int(54.7) = 54.
  ASSERT_NE(advance, std::trunc(advance));
  EXPECT_LT(MeasureTextWidth(*small, "AAAA"), int(4 * advance));
}

TEST_F(RealFontTest, LineHeightFollowsTheFontsLineSpacing) {
  // DejaVu Sans: ascender 1901 plus descender 483 units on a 2048 unit em.
  for (int size : {15, 25, 40}) {
    auto font = Load(size);
    ASSERT_NE(font, nullptr);
    // At 25 px, 25 * 2384 / 2048 is about 29.1, which rounds to 29.
    EXPECT_EQ(font->lineHeight, std::lround(size * 2384.0 / 2048)) << "size " << size;
  }
}

TEST_F(RealFontTest, GlyphsArePlacedFromTheTopOfTheLine) {
  auto font = Load(25);
  ASSERT_NE(font, nullptr);
  const auto& glyphs = font->glyphs;
  // top counts down from the top of the line, so top + height is the row where a glyph ends.
  auto bottom = [&](unsigned char c) { return glyphs[c].top + glyphs[c].height; };
  EXPECT_EQ(bottom('A'), bottom('H')) << "flat letters end on the baseline";
  EXPECT_EQ(bottom('A'), bottom('x'));
  EXPECT_GT(bottom('g'), bottom('A')) << "descenders go below the baseline";
  EXPECT_GT(glyphs['x'].top, glyphs['A'].top) << "lowercase starts lower";
  EXPECT_LT(glyphs[0xC4].top, glyphs['A'].top) << "the umlaut sits above the capital";
  EXPECT_GE(glyphs[0xC4].top, 0);
  EXPECT_LT(bottom('A'), font->lineHeight);
  EXPECT_GE(glyphs['A'].left, 0);
}

TEST_F(RealFontTest, CoverageIsAntiAliased) {
  auto font = Load(25);
  ASSERT_NE(font, nullptr);
  const Glyph& o = font->glyphs['O'];
  // Coverage holds one byte per pixel; a full 255 together with values strictly between 0 and 255
  // shows anti-aliasing.
  ASSERT_EQ(o.coverage.size(), size_t(o.width) * o.height);
  EXPECT_EQ(*std::max_element(o.coverage.begin(), o.coverage.end()), 255);
  EXPECT_TRUE(std::any_of(o.coverage.begin(), o.coverage.end(), [](uint8_t v) { return v > 0 && v < 255; }));
  const Glyph& space = font->glyphs[' '];
  EXPECT_TRUE(space.present);
  EXPECT_GT(space.advance, 0);
  EXPECT_TRUE(std::all_of(space.coverage.begin(), space.coverage.end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(RealFontTest, CodesWithoutGlyphAreAbsentAndMeasureNothing) {
  auto font = Load(25);
  ASSERT_NE(font, nullptr);
  for (int code = 32; code < 256; ++code) {
    // Codes 127 to 159 are control codes and must be absent, while every other code from 32 up is
    // present.
    const bool control = code >= 127 && code < 160;
    EXPECT_EQ(font->glyphs[code].present, !control) << "code " << code;
  }
  for (int code = 0; code < 32; ++code) EXPECT_FALSE(font->glyphs[code].present) << "code " << code;
  // The literal is split so that \x7F ends before the next A; written as one string, \x7FA would
  // be read as a single hex escape.
  EXPECT_EQ(MeasureTextWidth(*font,
                             "A\x85\x7F"
                             "A"),
            MeasureTextWidth(*font, "AA"));
  // Latin-1 letters above 127 measure as real glyphs.
  EXPECT_GT(MeasureTextWidth(*font, "\xE4\xF6\xFC\xDF"), 0);
}

TEST_F(RealFontTest, MemoryLoadsLikeFile) {
  const std::vector<uint8_t> bytes = ReadFile(kDejaVuSans);
  auto fromFile = LoadTrueTypeFont(kDejaVuSans, 15, true);
  auto fromMemory = LoadTrueTypeFontFromMemory(bytes.data(), bytes.size(), 15, true);
  ASSERT_NE(fromFile, nullptr);
  ASSERT_NE(fromMemory, nullptr);
  // The smooth argument is kept on the font: true here, false for Load.
  EXPECT_TRUE(fromFile->smooth);
  EXPECT_EQ(fromFile->lineHeight, fromMemory->lineHeight);
  for (int code = 0; code < 256; ++code) {
    const Glyph& a = fromFile->glyphs[code];
    const Glyph& b = fromMemory->glyphs[code];
    EXPECT_TRUE(a.present == b.present && a.advance == b.advance && a.left == b.left && a.top == b.top &&
                a.coverage == b.coverage)
        << "code " << code;
  }
  EXPECT_FALSE(Load(15)->smooth);
}

TEST_F(RealFontTest, UnusableFilesAndSizesGiveNoFont) {
  // The cases are a missing path, a directory, text that is no font, and sizes of 0, below 0 and
  // above kMaxFontPixelSize; every one must give null.
  const TempGameFolder folder(false);
  const std::string garbagePath = (folder.Path() / "garbage.ttf").string();
  WriteFileBytes(garbagePath, "not a font, only some text that goes on for a while");
  struct Case {
    std::string path;
    int size;
  };
  const Case cases[] = {{(folder.Path() / "no_such_font.ttf").string(), 25},
                        {folder.Path().string(), 25},
                        {garbagePath, 25},
                        {kDejaVuSans, 0},
                        {kDejaVuSans, -3},
                        {kDejaVuSans, kMaxFontPixelSize + 1}};
  for (const Case& c : cases) EXPECT_EQ(LoadTrueTypeFont(c.path, c.size, false), nullptr) << c.path << " " << c.size;

  const std::vector<uint8_t> garbage(4096, 0xA5);
  const std::vector<uint8_t> font = ReadFile(kDejaVuSans);
  // The memory loader must also give null for bytes that are no font, a zero length, a null buffer
  // and a 12-byte prefix of a real font.
  EXPECT_EQ(LoadTrueTypeFontFromMemory(garbage.data(), garbage.size(), 25, false), nullptr);
  EXPECT_EQ(LoadTrueTypeFontFromMemory(font.data(), 0, 25, false), nullptr);
  EXPECT_EQ(LoadTrueTypeFontFromMemory(nullptr, 0, 25, false), nullptr);
  EXPECT_EQ(LoadTrueTypeFontFromMemory(font.data(), 12, 25, false), nullptr);
}

TEST_F(RealFontTest, FrameworkMeasuresInTheCurrentFont) {
  ScriptedFramework framework;
  TImageFont font = framework.LoadImageFont(kDejaVuSans, 25, SMOOTHFONT);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->smooth);

  // Before any SetImageFont the built-in font measures 8 px per character and 16 px high, so the
  // 12 characters of SINGLEPLAYER make 96.
  EXPECT_EQ(framework.TextHeight(""), 16) << "built-in font before any SetImageFont";
  EXPECT_EQ(framework.TextWidth("SINGLEPLAYER"), 96);
  framework.SetImageFont(font);
  for (const char* text : {"", "x", "Hg", "\xC4gypten", "SINGLEPLAYER"}) {
    // With a loaded font the height is its lineHeight for any text, even an empty one, and widths
    // match MeasureTextWidth.
    EXPECT_EQ(framework.TextHeight(text), font->lineHeight) << text;
    EXPECT_EQ(framework.TextWidth(text), MeasureTextWidth(*font, text)) << text;
  }
  // Setting null returns to the built-in font's metrics: "Hg" is 2 * 8 = 16 wide.
  framework.SetImageFont(nullptr);
  EXPECT_EQ(framework.TextHeight("Hg"), 16);
  EXPECT_EQ(framework.TextWidth("Hg"), 16);
}

TEST(CutFontTest, FontCutShortDrawsNothingAndGivesNoFont) {
  const std::vector<uint8_t> whole = GameFont();
  // Large enough that each cut still keeps a real part of the file.
  ASSERT_GT(whole.size(), 10000u);
  const TempGameFolder folder(false);
  const std::filesystem::path path = folder.Path() / "cut.ttf";
  // Cut anywhere from about a twentieth to four fifths, the game's font still
  // opens in FreeType with glyphs that have advances but no outlines.
  for (double fraction : {0.1, 1.0 / 3, 0.5, 0.75}) {
    const std::vector<uint8_t> cut = Cut(whole, fraction);
    ASSERT_TRUE(FreeTypeOpens(cut)) << "cut to " << fraction << ": no longer a font that only draws nothing";
    // Both loaders get the same cut bytes, one from memory and one from a file at a reused path.
    WriteFileBytes(path, cut);
    for (int size : {15, 25, 50}) {
      EXPECT_EQ(LoadTrueTypeFontFromMemory(cut.data(), cut.size(), size, true), nullptr) << fraction << " " << size;
      EXPECT_EQ(LoadTrueTypeFont(path.string(), size, true), nullptr) << fraction << " " << size;
    }
  }
  // The whole font, written to the same path, loads at every size, so the nulls above come from
  // the cut and not from the path or the sizes.
  WriteFileBytes(path, whole);
  for (int size : {15, 25, 50}) EXPECT_NE(LoadTrueTypeFont(path.string(), size, true), nullptr) << "whole, " << size;
}

// The game's font with the outlines of some characters emptied.
std::string PartialFont(const char* name) {
  // Resolves name under PARTIAL_FONTS_DIR.
  return (std::filesystem::path(PARTIAL_FONTS_DIR) / name).string();
}

// A font whose other outlines are empty still loads: it has ink. Whether it
// draws the characters a text needs is what tells it apart.
TEST(PartialFontTest, InksEveryTellsWhichCharactersAFontDraws) {
  struct Case {
    const char* font;
    const char* characters;
    bool inked;
  };
  // The empty string counts as inked because no character fails. A space has no ink, so it fails
  // even in a font that inks every other listed character.
  const Case cases[] = {
      {"only_period.ttf", ".", true},
      {"only_period.ttf", "A", false},
      {"only_period.ttf", ".A", false},
      {"only_A.ttf", "A", true},
      {"only_A.ttf", "AB", false},
      {"only_A.ttf", "a", false},
      {"no_colon.ttf", "AZaz09.!?()+-<", true},
      {"no_colon.ttf", "Points:", false},
      {"no_colon.ttf", " ", false},
      {"no_colon.ttf", "", true},
  };
  for (int size : {15, 25, 50}) {
    for (const Case& c : cases) {
      const auto font = LoadTrueTypeFont(PartialFont(c.font), size, true);
      ASSERT_NE(font, nullptr) << c.font << " " << size;
      EXPECT_EQ(InksEvery(*font, c.characters), c.inked) << c.font << " " << size << " \"" << c.characters << '"';
    }
  }
  const auto whole = LoadTrueTypeFont((GameAssetsDir() / "font" / "comic.ttf").string(), 15, true);
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(InksEvery(*whole, "AZaz09.:!?()+-<"));
  // 0x01 has no glyph, so a text containing it is not inked even though 'A' is.
  EXPECT_FALSE(InksEvery(*whole, "A\x01")) << "a code without a glyph";
}

// What may stand at font/comic.ttf instead of the font; the game starts with
// the built-in font every time.
struct FontStandIn {
  // Used as the instance name and in failure output.
  const char* name;
  std::function<void()> make;  // run in the game's folder
};

// Lets gtest print a parameter by its name.
void PrintTo(const FontStandIn& standIn, std::ostream* os) {
  *os << standIn.name;
}

class FontStandInTest : public testing::TestWithParam<FontStandIn> {};

TEST_P(FontStandInTest, GameDrawsTheMenuInTheBuiltInFont) {
  namespace fs = std::filesystem;
  TempGameFolder folder(false);
  // The graphics come from the real assets, so only the font is out of place.
  fs::create_directory_symlink(GameAssetsDir() / "gfx", "gfx");
  fs::create_directory("font");
  GetParam().make();
  ScriptedFramework fw;
  Game game(fw);
  // Start-up runs first through ReturnsInChild, so a start-up that never returns, as opening a
  // FIFO with no writer can, fails here instead of hanging the run below.
  ASSERT_TRUE(ReturnsInChild([&game] { game.InitGame(); })) << "start-up did not return";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(game.InitGame());
  // Start-up must stay silent, not only succeed.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a font that is not there is no failure";
  EXPECT_EQ(game.FontSmall, nullptr);
  EXPECT_EQ(game.FontMedium, nullptr);
  EXPECT_EQ(game.FontLarge, nullptr);
  fw.ClearCalls();
  game.RunFrame();
  const Call* label = fw.FindText("SINGLEPLAYER");
  ASSERT_NE(label, nullptr);
  // A null font on the call means the built-in font drew the label.
  EXPECT_EQ(label->font, nullptr) << "drawn in a loaded font";
  // The hit box is the built-in font's 96 by 16 text plus its margin: x 11..201, y 101..131.
  EXPECT_EQ(fw.TextWidth("SINGLEPLAYER"), 96);
  // (201, 131) is the far corner of the built-in font's box, the last point that must still count
  // as hovered.
  fw.MoveMouse(201, 131);
  EXPECT_TRUE(game.ButtonSingleplayer.IsHovered(fw));
}

// Each lambda runs inside the game folder. /dev/zero yields endless zero bytes. The last argument
// names each instance after its FontStandIn's name.
INSTANTIATE_TEST_SUITE_P(
    StandIns, FontStandInTest,
    testing::Values(FontStandIn{"CutToAThird", [] { WriteFileBytes("font/comic.ttf", Cut(GameFont(), 1.0 / 3)); }},
                    FontStandIn{"Fifo", [] { ASSERT_EQ(mkfifo("font/comic.ttf", 0644), 0); }},
                    FontStandIn{"Folder", [] { std::filesystem::create_directory("font/comic.ttf"); }},
                    FontStandIn{"LinkToZeroes", [] { std::filesystem::create_symlink("/dev/zero", "font/comic.ttf"); }},
                    FontStandIn{"Empty", [] { WriteFileBytes("font/comic.ttf", ""); }},
                    FontStandIn{"OnlyPeriodInked",
                                [] { std::filesystem::copy_file(PartialFont("only_period.ttf"), "font/comic.ttf"); }},
                    FontStandIn{"OnlyAInked",
                                [] { std::filesystem::copy_file(PartialFont("only_A.ttf"), "font/comic.ttf"); }},
                    FontStandIn{"ColonNotInked",
                                [] { std::filesystem::copy_file(PartialFont("no_colon.ttf"), "font/comic.ttf"); }}),
    [](const testing::TestParamInfo<FontStandIn>& info) { return std::string(info.param.name); });

}  // namespace
