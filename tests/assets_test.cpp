// The pictures and the font the build puts beside the game, read from the
// game's folder wherever the tests run from.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace {

// A decoded PNG, always converted to four bytes a pixel (red, green, blue, alpha) stored row after
// row. hasAlpha records whether the file itself carried alpha before that conversion.
struct Picture {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> rgba;

  // Indexing is row-major: in a 400-wide picture, pixel (3, 2) starts at byte (2 * 400 + 3) * 4 =
  // 3212. Nothing checks bounds, so callers keep x and y inside the picture.
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
  int Alpha(int x, int y) const { return At(x, y)[3]; }
};

// A file of the game's folder, by its path there.
std::string AssetPath(const char* path) {
  return (GameAssetsDir() / path).string();
}

// Uses libpng's simplified API. The begin call reads only the size and the stored format; setting
// the format to RGBA afterwards makes every picture decode alike. Returns empty when the file
// cannot be opened or decoded.
std::optional<Picture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  Picture picture;
  picture.width = int(image.width);
  picture.height = int(image.height);
  picture.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE is taken after the format is switched, so the buffer holds four bytes for every
  // pixel.
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 packs the rows tightly, which is the layout At expects.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

// The side of one arrow frame, in pixels.
constexpr int kCell = 100;
// The alpha or glyph coverage from which a pixel counts as inked.
constexpr int kOpaque = 128;

struct ArrowCell {
  int frame;
  const char* direction;
  // Pixel of the cell at `along` steps from the tail edge toward the tip
  // edge and `across` steps over the arrow's axis.
  int (*x)(int along, int across);
  int (*y)(int along, int across);
};

// Turns each frame's along/across coordinates into cell pixels, so one width scan serves all four
// directions. For left, along 0 is column 99: the tail edge is the cell's right side and the tip
// edge its left.
const ArrowCell kArrowCells[] = {
    {0, "left", [](int along, int) { return kCell - 1 - along; }, [](int, int across) { return across; }},
    {1, "right", [](int along, int) { return along; }, [](int, int across) { return across; }},
    {2, "up", [](int, int across) { return across; }, [](int along, int) { return kCell - 1 - along; }},
    {3, "down", [](int, int across) { return across; }, [](int along, int) { return along; }},
};

TEST(ArrowSheet, FourCellsInOneRowEachPointingItsOwnWay) {
  const auto sheet = ReadPng(AssetPath("gfx/Arrow2.png"));
  ASSERT_TRUE(sheet) << "cannot read gfx/Arrow2.png";
  EXPECT_EQ(sheet->width, 4 * kCell);
  EXPECT_EQ(sheet->height, kCell);
  EXPECT_TRUE(sheet->hasAlpha);

  for (const ArrowCell& cell : kArrowCells) {
    SCOPED_TRACE(cell.direction);
    const int cellLeft = cell.frame * kCell;
    EXPECT_EQ(sheet->Alpha(cellLeft + kCell / 2, kCell / 2), 255) << "centre of the cell";
    // Nothing touches the cell's border, so no frame shows a cut edge or a
    // piece of its neighbour.
    for (int i = 0; i < kCell; ++i) {
      EXPECT_EQ(sheet->Alpha(cellLeft + i, 0), 0);
      EXPECT_EQ(sheet->Alpha(cellLeft + i, kCell - 1), 0);
      EXPECT_EQ(sheet->Alpha(cellLeft, i), 0);
      EXPECT_EQ(sheet->Alpha(cellLeft + kCell - 1, i), 0);
    }

    // The arrow ends in a point at its tip and bluntly at its tail.
    std::vector<int> width(kCell, 0);
    // Builds a width profile: for each step from the tail edge to the tip edge, the number of
    // inked pixels across the axis.
    for (int along = 0; along < kCell; ++along)
      for (int across = 0; across < kCell; ++across)
        if (sheet->Alpha(cellLeft + cell.x(along, across), cell.y(along, across)) >= kOpaque) ++width[along];
    // Both ends move inward past empty slices to the first and last inked ones. An empty cell
    // drives tail to kCell, and the assertion below catches that.
    int tail = 0, tip = kCell - 1;
    while (tail < kCell && width[tail] == 0) ++tail;
    while (tip > 0 && width[tip] == 0) --tip;
    ASSERT_LT(tail, tip);
    EXPECT_GE(tip - tail, kCell / 2) << "length of the arrow";
    // The tip slice may be at most a third as wide as the tail slice; with a tail 30 pixels wide,
    // the tip may be at most 10.
    EXPECT_LE(width[tip] * 3, width[tail]) << "tip " << width[tip] << " pixels wide, tail " << width[tail];
  }
}

TEST(ArrowSheet, CellsAreTurnsOfOneShape) {
  const auto sheet = ReadPng(AssetPath("gfx/Arrow2.png"));
  ASSERT_TRUE(sheet) << "cannot read gfx/Arrow2.png";
  ASSERT_EQ(sheet->width, 4 * kCell);
  ASSERT_EQ(sheet->height, kCell);

  // Frame 0 is the reference. Every other frame must match it under a mirror or a quarter turn,
  // within 1 step of alpha.
  const auto leftAlpha = [&](int x, int y) { return sheet->Alpha(x, y); };  // frame 0
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      const int m = kCell - 1;
      EXPECT_NEAR(sheet->Alpha(kCell + x, y), leftAlpha(m - x, y), 1) << "right is left mirrored";
      // Pixel (x, y) of the up frame takes the left frame's pixel (y, 99 - x).
      EXPECT_NEAR(sheet->Alpha(2 * kCell + x, y), leftAlpha(y, m - x), 1) << "up is left turned clockwise";
      EXPECT_NEAR(sheet->Alpha(3 * kCell + x, y), leftAlpha(m - y, x), 1) << "down is left turned anticlockwise";
      // Stops at the first failing pixel, so a wrong frame reports a few failures rather than up
      // to 30000.
      if (HasFailure()) return;
    }
  }
}

TEST(SparkSprite, WhiteWithAlphaFadingFromCentreToEdge) {
  const auto spark = ReadPng(AssetPath("gfx/Particle.png"));
  ASSERT_TRUE(spark) << "cannot read gfx/Particle.png";
  ASSERT_TRUE(spark->hasAlpha);
  ASSERT_EQ(spark->width, spark->height);
  const int size = spark->width;
  ASSERT_GE(size, 8);

  // White, so that the tint alone decides the colour drawn.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (spark->Alpha(x, y) > 0) {
        const uint8_t* p = spark->At(x, y);
        ASSERT_EQ(p[0] + p[1] + p[2], 3 * 255) << "pixel " << x << "," << y;
      }

  // For size 8, lo is 3 and hi is 4; for size 9, both are 4.
  const int lo = (size - 1) / 2, hi = size / 2;  // the centre pixel, or the middle two
  EXPECT_EQ(spark->Alpha(lo, lo), 255);
  EXPECT_EQ(spark->Alpha(hi, hi), 255);
  // Never brighter further out, along every row and every column.
  for (int line = 0; line < size; ++line) {
    // Walks outward from the centre along each row and each column; alpha must never rise on the
    // way out.
    for (int i = hi; i + 1 < size; ++i) {
      EXPECT_GE(spark->Alpha(i, line), spark->Alpha(i + 1, line)) << "row " << line << " at " << i;
      EXPECT_GE(spark->Alpha(line, i), spark->Alpha(line, i + 1)) << "column " << line << " at " << i;
    }
    for (int i = lo; i > 0; --i) {
      EXPECT_GE(spark->Alpha(i, line), spark->Alpha(i - 1, line)) << "row " << line << " at " << i;
      EXPECT_GE(spark->Alpha(line, i), spark->Alpha(line, i - 1)) << "column " << line << " at " << i;
    }
  }
  // Faded out at the edge, so no square outline shows.
  for (int i = 0; i < size; ++i) {
    EXPECT_LE(spark->Alpha(i, 0), 8);
    EXPECT_LE(spark->Alpha(0, i), 8);
  }
  EXPECT_EQ(spark->Alpha(0, 0), 0);
}

TEST(GameFont, TrueTypeOutlinesForEveryLatin1Character) {
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, AssetPath("font/comic.ttf").c_str(), 0, &face), 0) << "cannot open font/comic.ttf";

  // A glyf table holds TrueType outlines; a CFF table present alongside it fails the check below.
  const FT_ULong glyfTable = FT_MAKE_TAG('g', 'l', 'y', 'f'), cffTable = FT_MAKE_TAG('C', 'F', 'F', ' ');
  FT_ULong length = 0;
  // With a null buffer, FT_Load_Sfnt_Table only reports the table's length, and it returns nonzero
  // when the table is absent.
  EXPECT_EQ(FT_Load_Sfnt_Table(face, glyfTable, 0, nullptr, &length), 0) << "no glyf table";
  EXPECT_GT(length, 0u);
  EXPECT_NE(FT_Load_Sfnt_Table(face, cffTable, 0, nullptr, &length), 0) << "CFF outlines left in";

  for (FT_ULong code = 32; code < 256; ++code) {
    if (code >= 127 && code < 160) continue;  // control codes
    // A glyph index of 0 means the font has no glyph for that code.
    EXPECT_NE(FT_Get_Char_Index(face, code), 0u) << "no glyph for " << code;
  }

  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 25), 0);
  struct Drawn {
    int top = 0;
    int inked = 0;
  };
  // Renders one character at 25 pixels and counts the pixels inked at kOpaque or more. top is
  // bitmap_top, the height of the bitmap's top row above the baseline. A failed load returns no
  // ink and top 0.
  const auto render = [&](FT_ULong code) {
    Drawn drawn;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return drawn;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // Uses the absolute pitch because a negative pitch only changes the row order, and counting
    // ignores order.
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned column = 0; column < bitmap.width; ++column)
        if (bitmap.buffer[row * std::abs(bitmap.pitch) + column] >= kOpaque) ++drawn.inked;
    drawn.top = face->glyph->bitmap_top;
    return drawn;
  };
  // Each accented code is paired with its plain letter: more ink and a higher top show the mark is
  // drawn above the letter.
  const struct { FT_ULong accented, plain; } kAccents[] = {{0xC4, 'A'}, {0xE9, 'e'}, {0xF6, 'o'}, {0xFC, 'u'}};
  for (const auto& pair : kAccents) {
    SCOPED_TRACE(testing::Message() << "character " << pair.accented);
    const Drawn accented = render(pair.accented), plain = render(pair.plain);
    EXPECT_GT(plain.inked, 20);
    EXPECT_GT(accented.inked, plain.inked) << "accent adds ink";
    EXPECT_GT(accented.top, plain.top) << "accent sits above the letter";
  }
  EXPECT_GT(render(0xDF).inked, render('B').inked / 2) << "sharp s";

  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
