// PNG pictures decoded with libpng and cut into frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "image.h"

struct ImageLoadOptions {
  int cellWidth = 0;  // 0: the whole picture is one cell
  int cellHeight = 0;
  int firstCell = 0;
  int cellCount = 1;
  bool masked = false;     // in a picture without alpha, pure black becomes transparent
  bool filtered = false;   // drawn with linear filtering
  bool midHandle = false;  // handle at the frame's centre
};

// Pictures larger than this on either side are refused, whatever the file claims.
constexpr int kMaxPictureSide = 8192;
// Nor may the decoded pixels (4 bytes each) take more than this: 4096 by 4096,
// or 8192 by 2048. The file is refused before decoding.
constexpr size_t kMaxPictureBytes = size_t(64) * 1024 * 1024;
// A picture file is read whole into memory; no picture within the limits
// above needs a larger one.
constexpr size_t kMaxPictureFileBytes = kMaxPictureBytes;

// Why a picture of this size is refused ("too large at 9000 by 10 pixels,
// above 8192 a side"); empty when the limits above allow it.
std::string PictureSizeRefusal(uint64_t width, uint64_t height);

// Decodes PNG bytes; no image when they are not a picture or hold fewer cells
// than asked for. A refusal for the picture's size is put in words in *refusal
// when given; any other refusal leaves it empty.
std::shared_ptr<Image> DecodePngImage(const uint8_t* data, size_t size, const ImageLoadOptions& options,
                                      std::string* refusal = nullptr);
// The same for a file (path as the system spells it); anything but a regular
// file is refused before a byte is read, and so is a file above the picture
// size limit, with its words in *refusal.
std::shared_ptr<Image> LoadPngImage(const std::string& path, const ImageLoadOptions& options,
                                    std::string* refusal = nullptr);
