/*
 * Decodes PNG bytes with libpng's simplified API into 8-bit RGBA and cuts them into frames.
 * LoadPngImage reads a regular file under a size cap and hands its bytes to DecodePngImage, which
 * reads the header, lets FinishPicture check the size through PictureSizeRefusal before anything
 * is allocated, and passes the pixels to CutFrames. That masks black when asked and copies the
 * requested cells into frame-after-frame order. Refusal text is cleared on entry and set only for
 * size or file refusals.
 */
#include "png_image.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "regular_file.h"

namespace {

// Owns a png_image between begin and finish so every early return frees it.
class PngReader {
 public:
  // The simplified API requires a zeroed struct with its version set before a begin call.
  PngReader() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  // Frees libpng's state on every exit, success included.
  ~PngReader() { png_image_free(&image_); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  png_image& Image() { return image_; }

 private:
  png_image image_;
};

struct Picture {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> rgba;
};

// Reads the pixels once the header is in; the size is checked before anything
// is allocated, and a refusal for it is put in words.
bool FinishPicture(png_image& image, Picture& picture, std::string* refusal) {
  // A zero side is refused with no refusal text.
  if (image.width == 0 || image.height == 0) return false;
  std::string tooLarge = PictureSizeRefusal(image.width, image.height);
  if (!tooLarge.empty()) {
    if (refusal) *refusal = std::move(tooLarge);
    return false;
  }
  picture.width = int(image.width);
  picture.height = int(image.height);
  // tRNS counts as alpha here, so a palette picture with a transparent entry is not masked.
  picture.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  // A 16-bit picture without gamma information is sRGB like an 8-bit one, not linear.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  // Sized after the format became RGBA: a 100 by 50 picture takes 20000 bytes.
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  // A stride of 0 asks for rows packed one after another.
  return png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}

void MaskBlack(std::vector<uint8_t>& rgba) {
  // i + 3 < size keeps a trailing partial pixel from being read.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0) rgba[i + 3] = 0;
}

std::shared_ptr<Image> CutFrames(Picture&& picture, const ImageLoadOptions& options) {
  // With cellWidth 0, cellHeight is ignored and the picture is one cell.
  const bool wholePicture = options.cellWidth == 0;
  const int cellWidth = wholePicture ? picture.width : options.cellWidth;
  const int cellHeight = wholePicture ? picture.height : options.cellHeight;
  if (cellWidth <= 0 || cellHeight <= 0 || options.firstCell < 0 || options.cellCount < 1) return nullptr;
  // Division truncates: a 100-wide picture in 32-wide cells gives 3 across, leaving 4 columns
  // unused.
  const int across = picture.width / cellWidth;
  const int down = picture.height / cellHeight;
  // In 64 bits to avoid overflow; with 3 across and 2 down there are 6 cells, so firstCell 4 and
  // cellCount 3 (7) are refused.
  if (int64_t(options.firstCell) + options.cellCount > int64_t(across) * down) return nullptr;

  // Masked before cutting, so every frame and the whole-picture move share it.
  if (options.masked && !picture.hasAlpha) MaskBlack(picture.rgba);

  auto image = std::make_shared<Image>();
  image->width = cellWidth;
  image->height = cellHeight;
  image->frameCount = options.cellCount;
  image->filtered = options.filtered;
  if (options.midHandle) {
    // A 33-wide cell puts the handle at 16.5.
    image->handleX = cellWidth / 2.0f;
    image->handleY = cellHeight / 2.0f;
  }
  if (wholePicture) {
    image->rgba = std::move(picture.rgba);
    return image;
  }
  const size_t rowBytes = size_t(cellWidth) * 4;
  image->rgba.resize(rowBytes * cellHeight * options.cellCount);
  uint8_t* out = image->rgba.data();
  for (int frame = 0; frame < options.cellCount; ++frame) {
    const int cell = options.firstCell + frame;
    // Cells go row by row: with 3 across, cell 4 starts one cell right and one cell down.
    const int left = (cell % across) * cellWidth;
    const int top = (cell / across) * cellHeight;
    for (int y = 0; y < cellHeight; ++y, out += rowBytes)
      std::memcpy(out, picture.rgba.data() + (size_t(top + y) * picture.width + left) * 4, rowBytes);
  }
  return image;
}

}  // namespace

std::string PictureSizeRefusal(uint64_t width, uint64_t height) {
  const std::string size = "too large at " + std::to_string(width) + " by " + std::to_string(height) + " pixels";
  if (width > uint64_t(kMaxPictureSide) || height > uint64_t(kMaxPictureSide))
    return size + ", above " + std::to_string(kMaxPictureSide) + " a side";
  // After the side check both are at most 8192, so the product fits; 4096 by 4096 gives exactly
  // the limit and passes.
  if (width * height * 4 > kMaxPictureBytes)
    return size + ", above " + std::to_string(kMaxPictureBytes >> 20) + " MB of pixels";
  return {};
}

std::shared_ptr<Image> DecodePngImage(const uint8_t* data, size_t size, const ImageLoadOptions& options,
                                      std::string* refusal) {
  // Cleared first, so an earlier reason never outlives this call.
  if (refusal) refusal->clear();
  if (data == nullptr || size == 0) return nullptr;
  PngReader reader;
  Picture picture;
  if (!png_image_begin_read_from_memory(&reader.Image(), data, size)) return nullptr;
  if (!FinishPicture(reader.Image(), picture, refusal)) return nullptr;
  return CutFrames(std::move(picture), options);
}

std::shared_ptr<Image> LoadPngImage(const std::string& path, const ImageLoadOptions& options, std::string* refusal) {
  if (refusal) refusal->clear();
  // libpng decodes what was read and checked here; it never opens the path itself.
  std::vector<uint8_t> bytes;
  int error = 0;
  // An EFBIG error is worded with the MB limit; other errors go through RegularFileError.
  if (!ReadRegularFile(path, kMaxPictureFileBytes, &bytes, &error)) {
    if (refusal)
      *refusal = error == EFBIG ? "too large a file, above " + std::to_string(kMaxPictureFileBytes >> 20) + " MB"
                                : RegularFileError(error);
    return nullptr;
  }
  return DecodePngImage(bytes.data(), bytes.size(), options, refusal);
}
