/*
 * Tests the PNG decoder from memory and from files: masking of pure black, cutting sprite sheets
 * into frames, the mid handle, the filtered flag, and refusal of broken, oversized or non-regular
 * inputs. Test pictures come from libpng's own writers. EncodePng gives small pictures with exact
 * pixels, and BlackGreyPng gives huge pictures that cost little. Decode feeds them to
 * DecodePngImage. Refusals are checked through the optional reason string, which the tests first
 * fill with stale text to show that the decoder overwrites it.
 */
#include "png_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "claimed_size_png.h"
#include "file_bytes.h"
#include "game_fixture.h"
#include "returns_in_child.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes pixels with libpng's own writer; format is a PNG_FORMAT_* value.
Bytes EncodePng(int width, int height, png_uint_32 format, const Bytes& pixels, const Bytes& colormap = {}) {
  png_image image;
  // The simplified write API expects a zeroed struct with only the version and the picture fields
  // set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  // The entry count comes from the map's size: a six-byte RGB map holds 6 / 3 = 2 entries, an
  // eight-byte RGBA map 8 / 4 = 2.
  image.colormap_entries = colormap.size() / PNG_IMAGE_SAMPLE_CHANNELS(format);
  const void* map = colormap.empty() ? nullptr : colormap.data();
  png_alloc_size_t size = 0;
  // The first pass gets no buffer and only reports the encoded size. A row stride of 0 lets libpng
  // work the stride out from the width and format.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map)) << image.message;
  Bytes png(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, map)) << image.message;
  // Trims the vector to the byte count the second pass reports.
  png.resize(size);
  return png;
}

// libpng write callback that appends each piece of output to the Bytes vector BlackGreyPng
// registers as the io pointer.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A black grey picture of any size, written row by row so that even a huge one
// costs only its few compressed bytes; empty when libpng fails.
Bytes BlackGreyPng(png_uint_32 width, png_uint_32 height) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const Bytes row(width, 0);
  // libpng reports errors by jumping back here. The structs are freed and an empty vector is
  // returned, which the caller asserts against.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  // Fast compression without filters keeps even an 8192 by 8192 picture quick to encode, since
  // every row is the same zeros.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One zero row is reused for every line, so memory stays at one row however tall the picture.
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Every pixel says where it is: red is x, green is y.
Bytes CoordinatePixels(int width, int height) {
  Bytes rgba;
  // Reserved up front: growing it by inserted lists makes g++ 12 warn falsely (-Wstringop-overflow).
  rgba.reserve(size_t(width) * height * 4);
  // Channels are cast to uint8_t, so coordinates above 255 wrap. The pixel checks against x and y
  // are exact only for frames under 256 pixels a side, which holds for every sheet whose frames
  // are checked.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), 7, 255});
  return rgba;
}

// Decodes a whole vector without asking for a refusal reason.
std::shared_ptr<Image> Decode(const Bytes& png, const ImageLoadOptions& options = {}) {
  return DecodePngImage(png.data(), png.size(), options);
}

// One masking case: two pixels in the given format, the masked option, and the alpha each pixel
// should come out with.
struct MaskCase {
  const char* name;
  png_uint_32 format;
  Bytes pixels;  // two pixels: pure black, then almost black
  // Colour table for the palette formats. The pixels then hold indices into it, so {0, 1} picks
  // black and then (0, 1, 0).
  Bytes colormap;
  bool masked;
  uint8_t alphaOfBlack;
  uint8_t alphaOfAlmostBlack;
  // Lets gtest print a case by its name.
  friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class MaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, OnlyPureBlackOfPicturesWithoutAlphaTurnsTransparent) {
  const MaskCase& c = GetParam();
  ImageLoadOptions options;
  options.masked = c.masked;
  auto image = Decode(EncodePng(2, 1, c.format, c.pixels, c.colormap), options);
  ASSERT_NE(image, nullptr);
  // Frames are RGBA at four bytes a pixel, so p[3] is the first pixel's alpha and p[7] the
  // second's.
  const uint8_t* p = image->Frame(0);
  EXPECT_EQ(p[3], c.alphaOfBlack);
  EXPECT_EQ(p[7], c.alphaOfAlmostBlack);
  EXPECT_EQ((Bytes{p[0], p[1], p[2]}), (Bytes{0, 0, 0})) << "colour must stay black";
  EXPECT_GT(p[4] + p[5] + p[6], 0) << "almost black must not become black";
}

// Masking makes pure black transparent only when masked is set and the picture carries no alpha of
// its own. RGBA, grey-alpha and palettes with transparency keep their alpha, even for black.
INSTANTIATE_TEST_SUITE_P(
    Formats, MaskTest,
    testing::Values(
        MaskCase{"Rgb", PNG_FORMAT_RGB, {0, 0, 0, 0, 0, 1}, {}, true, 0, 255},
        MaskCase{"RgbUnmasked", PNG_FORMAT_RGB, {0, 0, 0, 0, 0, 1}, {}, false, 255, 255},
        MaskCase{"Grey", PNG_FORMAT_GRAY, {0, 1}, {}, true, 0, 255},
        MaskCase{"PaletteWithoutTransparency", PNG_FORMAT_RGB_COLORMAP, {0, 1}, {0, 0, 0, 0, 1, 0}, true, 0, 255},
        MaskCase{"RgbaKeepsItsAlpha", PNG_FORMAT_RGBA, {0, 0, 0, 200, 1, 0, 0, 100}, {}, true, 200, 100},
        MaskCase{"OpaqueBlackInRgbaStays", PNG_FORMAT_RGBA, {0, 0, 0, 255, 1, 0, 0, 255}, {}, true, 255, 255},
        MaskCase{"GreyAlphaKeepsItsAlpha", PNG_FORMAT_GA, {0, 255, 1, 90}, {}, true, 255, 90},
        MaskCase{
            "PaletteWithTransparency", PNG_FORMAT_RGBA_COLORMAP, {0, 1}, {0, 0, 0, 255, 0, 0, 1, 128}, true, 255, 128}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

// A sheet case gives the picture size, the cell options, and the top-left corner in the picture of
// each frame it expects.
struct SheetCase {
  const char* name;
  int width, height;
  int cellWidth, cellHeight, firstCell, cellCount;
  std::vector<std::pair<int, int>> frameOrigins;  // empty: no image
  friend void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }
};

class SheetTest : public testing::TestWithParam<SheetCase> {};

TEST_P(SheetTest, CutsCellsRowByRowOrRefuses) {
  const SheetCase& c = GetParam();
  ImageLoadOptions options;
  options.cellWidth = c.cellWidth;
  options.cellHeight = c.cellHeight;
  options.firstCell = c.firstCell;
  options.cellCount = c.cellCount;
  // Coordinate pixels show each frame's source: a frame cut from (100, 0) must have red 100 in its
  // first pixel.
  auto image = Decode(EncodePng(c.width, c.height, PNG_FORMAT_RGBA, CoordinatePixels(c.width, c.height)), options);
  if (c.frameOrigins.empty()) {
    EXPECT_EQ(image, nullptr);
    return;
  }
  ASSERT_NE(image, nullptr);
  // A cellWidth of 0 makes the whole picture one frame, so both sides fall back to the picture's.
  const int frameWidth = c.cellWidth ? c.cellWidth : c.width;
  const int frameHeight = c.cellWidth ? c.cellHeight : c.height;
  ASSERT_EQ(image->width, frameWidth);
  ASSERT_EQ(image->height, frameHeight);
  ASSERT_EQ(image->frameCount, int(c.frameOrigins.size()));
  // Frames lie back to back in one buffer of frameWidth * frameHeight * 4 bytes each.
  ASSERT_EQ(image->rgba.size(), size_t(frameWidth) * frameHeight * 4 * c.frameOrigins.size());
  for (int frame = 0; frame < image->frameCount; ++frame) {
    const auto [originX, originY] = c.frameOrigins[frame];
    int wrong = 0;
    for (int y = 0; y < frameHeight; ++y)
      for (int x = 0; x < frameWidth; ++x) {
        const uint8_t* p = image->Frame(frame) + (y * frameWidth + x) * 4;
        // Counting mismatches instead of asserting each pixel keeps failure output to one line per
        // frame.
        if (p[0] != originX + x || p[1] != originY + y || p[2] != 7 || p[3] != 255) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "frame " << frame << " should start at " << originX << "," << originY;
  }
}

// Cells count left to right, then down, and only whole cells count. In MiddleTwo, cell 1 is at
// (100, 0) and cell 2 at (0, 100). A 250x120 sheet of 100-pixel cells holds two whole cells, so
// asking for three is refused while cell 1 alone loads. A request running past the last whole cell
// gives no image. So does one with a zero cell height, a negative first cell or no cells.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetTest,
    testing::Values(SheetCase{"FourOfFour", 200, 200, 100, 100, 0, 4, {{0, 0}, {100, 0}, {0, 100}, {100, 100}}},
                    SheetCase{"MiddleTwo", 200, 200, 100, 100, 1, 2, {{100, 0}, {0, 100}}},
                    SheetCase{"ThreeInARow", 240, 20, 80, 20, 0, 3, {{0, 0}, {80, 0}, {160, 0}}},
                    SheetCase{"FourAskedOfThree", 300, 100, 100, 100, 0, 4, {}},
                    SheetCase{"PastTheEnd", 200, 200, 100, 100, 3, 2, {}},
                    SheetCase{"PartialCellsDoNotCount", 250, 120, 100, 100, 0, 3, {}},
                    SheetCase{"WholeCellsOfUnevenSheet", 250, 120, 100, 100, 1, 1, {{100, 0}}},
                    SheetCase{"CellsTallerThanPicture", 100, 50, 50, 60, 0, 1, {}},
                    SheetCase{"WholePicture", 50, 30, 0, 0, 0, 1, {{0, 0}}},
                    SheetCase{"WholePictureHoldsOneCell", 50, 30, 0, 0, 0, 2, {}},
                    SheetCase{"NoCellHeight", 200, 200, 100, 0, 0, 1, {}},
                    SheetCase{"NegativeFirstCell", 200, 200, 100, 100, -1, 1, {}},
                    SheetCase{"NoCells", 200, 200, 100, 100, 0, 0, {}}),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

TEST(PngImageTest, MidHandleIsTheCentreOfOneFrame) {
  struct Case {
    int width, height, cellWidth, cellHeight;
    bool midHandle;
    float handleX, handleY;
  };
  // The handle is the centre of one frame, not of the sheet. 3x5 gives 1.5, 2.5, and a 400x100
  // sheet of 100-pixel cells gives 50, 50. Without midHandle it stays at 0, 0.
  const Case cases[] = {{100, 100, 0, 0, true, 50, 50},
                        {3, 5, 0, 0, true, 1.5f, 2.5f},
                        {400, 100, 100, 100, true, 50, 50},
                        {100, 100, 0, 0, false, 0, 0}};
  for (const Case& c : cases) {
    ImageLoadOptions options;
    options.cellWidth = c.cellWidth;
    options.cellHeight = c.cellHeight;
    options.midHandle = c.midHandle;
    auto image = Decode(EncodePng(c.width, c.height, PNG_FORMAT_RGBA, CoordinatePixels(c.width, c.height)), options);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->handleX, c.handleX) << c.width << "x" << c.height << " cells " << c.cellWidth;
    EXPECT_EQ(image->handleY, c.handleY) << c.width << "x" << c.height << " cells " << c.cellWidth;
  }
}

TEST(PngImageTest, FilteredFlagIsKept) {
  const Bytes png = EncodePng(2, 2, PNG_FORMAT_RGBA, CoordinatePixels(2, 2));
  // The same bytes are decoded with each setting, so the flag must come from the options, not from
  // the picture.
  for (bool filtered : {false, true}) {
    ImageLoadOptions options;
    options.filtered = filtered;
    auto image = Decode(png, options);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->filtered, filtered);
  }
}

TEST(PngImageTest, BrokenOrOversizedFilesGiveNoImage) {
  // Noise does not compress, so cutting the file in half cuts the pixel data.
  Bytes noise(64 * 64 * 4);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
  const Bytes good = EncodePng(64, 64, PNG_FORMAT_RGBA, noise);
  // The undamaged file must load, so each refusal below comes from its damage alone.
  ASSERT_NE(Decode(good), nullptr);

  Bytes badChecksum = good;
  // Byte 18 lies in the header's width field, after 8 signature bytes and 8 of chunk length and
  // type. Flipping a bit there leaves the header's CRC wrong.
  badChecksum[18] ^= 0x01;
  const std::string text = "this is not a picture at all";

  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The cuts follow the PNG layout: 8 signature bytes, then a header chunk ending at byte 33. So
  // 20 stops inside the header and 33 stops before any pixel data.
  const Case cases[] = {
      {"empty", {}},
      {"text", Bytes(text.begin(), text.end())},
      {"signature only", Bytes(good.begin(), good.begin() + 8)},
      {"cut in the header", Bytes(good.begin(), good.begin() + 20)},
      {"header only", Bytes(good.begin(), good.begin() + 33)},
      {"cut in the pixels", Bytes(good.begin(), good.begin() + good.size() / 2)},
      {"header checksum wrong", badChecksum},
      {"claims 100000 x 100000", WithClaimedSize(good, 100000, 100000)},
      {"claims 8193 x 1", WithClaimedSize(good, 8193, 1)},
      {"claims 1 x 8193", WithClaimedSize(good, 1, 8193)},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), nullptr) << c.name;
}

TEST(PngImageTest, LargestAllowedSideLoads) {
  // A single grey row keeps the widest allowed picture small. One more column must be refused.
  auto wide = Decode(EncodePng(kMaxPictureSide, 1, PNG_FORMAT_GRAY, Bytes(kMaxPictureSide, 9)));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->width, kMaxPictureSide);
  auto tooWide = Decode(EncodePng(kMaxPictureSide + 1, 1, PNG_FORMAT_GRAY, Bytes(kMaxPictureSide + 1, 9)));
  EXPECT_EQ(tooWide, nullptr);
}

TEST(PngImageTest, PicturesOverSixtyFourMegabytesOfPixelsAreRefused) {
  struct Case {
    png_uint_32 width, height;
    bool loads;
  };
  // 4096 by 4096 pixels of 4 bytes are 64 MB exactly.
  const Case cases[] = {
      {4096, 4096, true}, {4097, 4096, false}, {4096, 4097, false}, {8192, 2049, false}, {8192, 8192, false}};
  // An empty result would mean libpng itself failed, not the decoder, so it stops the case.
  for (const Case& c : cases) {
    const Bytes png = BlackGreyPng(c.width, c.height);
    ASSERT_FALSE(png.empty()) << c.width << "x" << c.height;
    const auto image = Decode(png);
    EXPECT_EQ(image != nullptr, c.loads) << c.width << "x" << c.height;
    if (image) {
      // Decoded to RGBA, 4096x4096 fills the limit exactly: 4096 * 4096 * 4 bytes.
      EXPECT_EQ(image->rgba.size(), kMaxPictureBytes);
    }
  }
}

TEST(PngImageTest, PicturesRefusedForTheirSizeSayWhy) {
  // The size is judged from the header alone, so a claimed size stands for the picture.
  const Bytes good = EncodePng(2, 2, PNG_FORMAT_RGBA, CoordinatePixels(2, 2));
  struct Case {
    uint32_t width, height;
    const char* refusal;
  };
  // 100000x100000 breaks both limits yet is reported for its side. 8192x2049 keeps within the side
  // limit, but 8192 * 2049 * 4 bytes exceed 64 MB.
  const Case cases[] = {
      {8193, 1, "too large at 8193 by 1 pixels, above 8192 a side"},
      {1, 8193, "too large at 1 by 8193 pixels, above 8192 a side"},
      {100000, 100000, "too large at 100000 by 100000 pixels, above 8192 a side"},
      {4097, 4096, "too large at 4097 by 4096 pixels, above 64 MB of pixels"},
      {8192, 2049, "too large at 8192 by 2049 pixels, above 64 MB of pixels"},
      // At both limits at once: refused only for the pixels it lacks, which is not its size.
      {8192, 2048, ""},
  };
  for (const Case& c : cases) {
    const Bytes png = WithClaimedSize(good, c.width, c.height);
    // The stale text shows the decoder overwrites the reason, even to empty when the failure has
    // nothing to do with size.
    std::string refusal = "left from before";
    EXPECT_EQ(DecodePngImage(png.data(), png.size(), {}, &refusal), nullptr) << c.width << "x" << c.height;
    EXPECT_EQ(refusal, c.refusal);
  }
}

TEST(PngImageTest, FileAboveTheLimitSaysWhy) {
  // A file with a hole: its size is what is judged, before a byte is read.
  const TempGameFolder folder(false);
  const std::filesystem::path path = folder.Path() / "huge.png";
  WriteFileBytes(path, EncodePng(2, 2, PNG_FORMAT_RGBA, CoordinatePixels(2, 2)));
  // The PNG inside stays valid, so only the file's size, one byte past kMaxPictureFileBytes, can
  // cause the refusal.
  std::filesystem::resize_file(path, kMaxPictureFileBytes + 1);
  std::string refusal;
  EXPECT_EQ(LoadPngImage(path.string(), {}, &refusal), nullptr);
  EXPECT_EQ(refusal, "too large a file, above 64 MB");
  // The framework keeps the words for the game's failure line.
  ScriptedFramework fw;
  EXPECT_EQ(fw.LoadImage(path.string(), -1), nullptr);
  EXPECT_EQ(fw.FailureReason(), "too large a file, above 64 MB");
  // Rewriting the small picture shows that a later load which works clears the framework's stored
  // reason.
  WriteFileBytes(path, EncodePng(2, 2, PNG_FORMAT_RGBA, CoordinatePixels(2, 2)));
  EXPECT_NE(fw.LoadImage(path.string(), -1), nullptr);
  EXPECT_EQ(fw.FailureReason(), "") << "a picture that loads leaves no reason behind";
}

TEST(PngImageTest, OnlyRegularFilesAreRead) {
  namespace fs = std::filesystem;
  const TempGameFolder temporary(false);
  const fs::path& folder = temporary.Path();
  WriteFileBytes(folder / "picture.png", EncodePng(2, 2, PNG_FORMAT_RGBA, CoordinatePixels(2, 2)));
  // A FIFO without a writer can block a plain open, and /dev/urandom never ends. Both must be
  // refused, directly and through links.
  ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0644), 0);
  fs::create_symlink(folder / "picture.png", folder / "link.png");
  fs::create_symlink("/dev/urandom", folder / "urandom.png");
  fs::create_symlink(folder / "fifo.png", folder / "link-to-fifo.png");

  struct Case {
    const char* name;
    std::string refusal;  // empty: it loads
  };
  const Case cases[] = {{"picture.png", ""},
                        {"link.png", ""},
                        {"fifo.png", "not a regular file"},
                        {"urandom.png", "not a regular file"},
                        {"link-to-fifo.png", "not a regular file"},
                        {"missing.png", std::strerror(ENOENT)}};
  for (const Case& c : cases) {
    const std::string path = (folder / c.name).string();
    // This first load only has to return at all. The second checks the result and the reason.
    ASSERT_TRUE(ReturnsInChild([&] { LoadPngImage(path, {}); })) << c.name << ": the load did not return";
    std::string refusal = "left from before";
    EXPECT_EQ(LoadPngImage(path, {}, &refusal) != nullptr, c.refusal.empty()) << c.name;
    EXPECT_EQ(refusal, c.refusal) << c.name << ": the system's reason goes into the failure line";
  }
}

TEST(PngImageTest, FileLoadsLikeMemory) {
  const TempGameFolder folder(false);
  // An all-black RGB sheet, masked and cut into four 100-pixel cells, must give identical frames
  // from the file and from memory.
  const Bytes png = EncodePng(200, 200, PNG_FORMAT_RGB, Bytes(200 * 200 * 3, 0));
  const std::string path = (folder.Path() / "sheet.png").string();
  WriteFileBytes(path, png);
  ImageLoadOptions options;
  options.cellWidth = options.cellHeight = 100;
  options.cellCount = 4;
  options.masked = true;

  auto fromFile = LoadPngImage(path, options);
  auto fromMemory = Decode(png, options);
  ASSERT_NE(fromFile, nullptr);
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(fromFile->frameCount, 4);
  EXPECT_EQ(fromFile->rgba, fromMemory->rgba);
  // rgba[3] is the first pixel's alpha, so masking is applied on the file path too.
  EXPECT_EQ(fromFile->rgba[3], 0) << "black of an RGB file is masked";

  // A missing file and a folder both give no image.
  EXPECT_EQ(LoadPngImage((folder.Path() / "no_such_picture.png").string(), options), nullptr);
  EXPECT_EQ(LoadPngImage(folder.Path().string(), options), nullptr);
}

}  // namespace
