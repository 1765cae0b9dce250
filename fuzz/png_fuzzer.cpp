// Any bytes as a PNG file, cut as the game cuts its pictures: no crash, and
// every image that comes out holds exactly the frames it claims.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "png_image.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "png: %s\n", what);
  std::abort();
}

uint32_t ReadBigEndian(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void CheckShape(const Image& image, const ImageLoadOptions& options) {
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxPictureSide || image.height > kMaxPictureSide)
    Fail("frame size out of range");
  const size_t bytes = size_t(image.width) * image.height * 4 * image.frameCount;
  if (bytes > kMaxPictureBytes) Fail("more pixels than allowed");
  if (image.frameCount != options.cellCount) Fail("frame count differs from the cells asked for");
  if (options.cellWidth != 0 && (image.width != options.cellWidth || image.height != options.cellHeight))
    Fail("frame size differs from the cell size");
  if (image.rgba.size() != bytes) Fail("pixel buffer size");
}

const uint8_t* Pixel(const Image& image, int frame, int x, int y) {
  return image.Frame(frame) + (size_t(y) * image.width + x) * 4;
}

// Cells are counted row by row across the whole picture.
void CheckCells(const Image& cells, const Image& whole, const ImageLoadOptions& options) {
  const int across = whole.width / options.cellWidth;
  for (int frame = 0; frame < cells.frameCount; ++frame) {
    const int cell = options.firstCell + frame;
    const int left = (cell % across) * options.cellWidth;
    const int top = (cell / across) * options.cellHeight;
    for (int y = 0; y < cells.height; ++y)
      if (std::memcmp(Pixel(cells, frame, 0, y), Pixel(whole, 0, left, y + top), size_t(cells.width) * 4) != 0)
        Fail("a cell differs from its part of the whole picture");
  }
}

// Masking may only clear the alpha of pure black pixels.
void CheckMask(const Image& masked, const Image& plain) {
  for (size_t i = 0; i < plain.rgba.size(); i += 4) {
    if (std::memcmp(&masked.rgba[i], &plain.rgba[i], 3) != 0) Fail("masking changed a colour");
    const bool black = plain.rgba[i] == 0 && plain.rgba[i + 1] == 0 && plain.rgba[i + 2] == 0;
    if (masked.rgba[i + 3] != plain.rgba[i + 3] && !(black && masked.rgba[i + 3] == 0))
      Fail("masking changed the alpha of a pixel that is not black");
  }
}

}  // namespace

// Mutated chunks would nearly all fail libpng's CRC check before reaching
// anything of interest, so the CRCs are put right after each mutation.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  for (size_t at = 8; at + 12 <= size;) {
    const uint32_t length = ReadBigEndian(data + at);
    if (length > size - at - 12) break;
    const uLong crc = crc32(0, data + at + 4, uInt(length + 4));
    uint8_t* out = data + at + 8 + length;
    out[0] = uint8_t(crc >> 24);
    out[1] = uint8_t(crc >> 16);
    out[2] = uint8_t(crc >> 8);
    out[3] = uint8_t(crc);
    at += size_t(length) + 12;
  }
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImageLoadOptions whole;
  ImageLoadOptions maskedWhole;
  maskedWhole.masked = true;
  // The arrow sheet: four 100 by 100 cells, centred handles.
  ImageLoadOptions sheet;
  sheet.cellWidth = sheet.cellHeight = 100;
  sheet.cellCount = 4;
  sheet.midHandle = true;
  sheet.filtered = true;
  // Small cells from the middle of a picture, so the cut starts off its corner.
  ImageLoadOptions middleCells;
  middleCells.cellWidth = 1;
  middleCells.cellHeight = 2;
  middleCells.firstCell = 3;
  middleCells.cellCount = 2;

  const auto plain = DecodePngImage(data, size, whole);
  if (plain) CheckShape(*plain, whole);
  const auto masked = DecodePngImage(data, size, maskedWhole);
  if (bool(masked) != bool(plain)) Fail("masking changed whether the picture loads");
  if (masked) {
    CheckShape(*masked, maskedWhole);
    if (masked->width != plain->width || masked->height != plain->height) Fail("masking changed the size");
    CheckMask(*masked, *plain);
  }
  for (const ImageLoadOptions& options : {sheet, middleCells}) {
    const auto cells = DecodePngImage(data, size, options);
    if (!cells) continue;
    if (!plain) Fail("cells load from a picture that does not");
    CheckShape(*cells, options);
    CheckCells(*cells, *plain, options);
    if (options.midHandle && (cells->handleX != 50 || cells->handleY != 50)) Fail("handle not at the centre");
  }
  return 0;
}
