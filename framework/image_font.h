// TrueType fonts rendered with FreeType into image fonts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "image.h"

// Larger sizes are refused: no screen text needs them, and glyphs that big cost gigabytes.
constexpr int kMaxFontPixelSize = 512;

// A font file is read whole into memory; larger ones are refused.
constexpr size_t kMaxFontFileBytes = size_t(32) * 1024 * 1024;

// Renders Latin-1 codes 32 to 255 at a pixel size; no font when the file cannot
// be loaded, is not a regular file, or draws no ink for any of the printable
// ASCII characters (as a file cut short does).
std::shared_ptr<ImageFont> LoadTrueTypeFont(const std::string& path, int pixelSize, bool smooth);
std::shared_ptr<ImageFont> LoadTrueTypeFontFromMemory(const uint8_t* data, size_t size, int pixelSize, bool smooth);
