#include "image_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "regular_file.h"

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 255;
// The printable ASCII characters, one of which at least must show.
constexpr int kFirstInkedCode = 33;
constexpr int kLastInkedCode = 126;
// Ems a glyph may reach from its origin in any direction.
constexpr int kMaxGlyphSpan = 4;

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library created = nullptr;
    if (FT_Init_FreeType(&created) != 0) return FT_Library(nullptr);
    return created;
  }();
  return library;
}

class FaceHolder {
 public:
  explicit FaceHolder(FT_Face face) : face_(face) {}
  ~FaceHolder() { FT_Done_Face(face_); }
  FaceHolder(const FaceHolder&) = delete;
  FaceHolder& operator=(const FaceHolder&) = delete;

 private:
  FT_Face face_;
};

// A glyph far larger than its em box only comes from a broken or hostile file;
// rendering it could take gigabytes.
bool OutlineFits(const FT_Outline& outline, int pixelSize) {
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  const FT_Pos limit = FT_Pos(kMaxGlyphSpan) * pixelSize * 64;
  return box.xMin > -limit && box.xMax < limit && box.yMin > -limit && box.yMax < limit;
}

bool CopyBitmap(const FT_Bitmap& bitmap, Glyph& glyph) {
  glyph.width = int(bitmap.width);
  glyph.height = int(bitmap.rows);
  glyph.coverage.assign(size_t(glyph.width) * glyph.height, 0);
  const int pitch = std::abs(bitmap.pitch);
  for (int y = 0; y < glyph.height; ++y) {
    // A negative pitch stores the rows bottom up.
    const int sourceRow = bitmap.pitch < 0 ? glyph.height - 1 - y : y;
    const unsigned char* row = bitmap.buffer + size_t(sourceRow) * pitch;
    uint8_t* out = glyph.coverage.data() + size_t(y) * glyph.width;
    switch (bitmap.pixel_mode) {
      case FT_PIXEL_MODE_GRAY:
        if (bitmap.num_grays < 2) return false;
        for (int x = 0; x < glyph.width; ++x) out[x] = uint8_t(row[x] * 255 / (bitmap.num_grays - 1));
        break;
      case FT_PIXEL_MODE_MONO:
        for (int x = 0; x < glyph.width; ++x) out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        break;
      default:
        return false;
    }
  }
  return true;
}

// A file cut short can still pass FreeType's checks and give glyphs with
// advances but empty outlines: text in it would be invisible.
bool HasAnyInk(const ImageFont& font) {
  for (int code = kFirstInkedCode; code <= kLastInkedCode; ++code)
    if (HasInk(font.glyphs[code])) return true;
  return false;
}

std::shared_ptr<ImageFont> RenderFont(FT_Face face, int pixelSize, bool smooth) {
  FaceHolder holder(face);
  if (pixelSize < 1 || pixelSize > kMaxFontPixelSize) return nullptr;
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) return nullptr;

  auto font = std::make_shared<ImageFont>();
  font->smooth = smooth;
  font->lineHeight = int(std::lround(face->size->metrics.height / 64.0));
  const int ascender = int(std::lround(face->size->metrics.ascender / 64.0));

  for (int code = kFirstCode; code <= kLastCode; ++code) {
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
    if (index == 0) continue;
    // Unhinted, so advances keep their fractions as the outlines give them.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && !OutlineFits(slot->outline, pixelSize)) continue;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;

    Glyph& glyph = font->glyphs[code];
    if (!CopyBitmap(slot->bitmap, glyph)) {
      glyph = Glyph();
      continue;
    }
    glyph.present = true;
    glyph.advance = float(slot->advance.x / 64.0);
    glyph.left = slot->bitmap_left;
    glyph.top = ascender - slot->bitmap_top;
  }
  if (!HasAnyInk(*font)) return nullptr;
  return font;
}

}  // namespace

std::shared_ptr<ImageFont> LoadTrueTypeFont(const std::string& path, int pixelSize, bool smooth) {
  // FreeType reads what was read and checked here; it never opens the path
  // itself. The bytes outlive the face, which is done within the call.
  std::vector<uint8_t> bytes;
  int error = 0;
  if (!ReadRegularFile(path, kMaxFontFileBytes, &bytes, &error)) return nullptr;
  return LoadTrueTypeFontFromMemory(bytes.data(), bytes.size(), pixelSize, smooth);
}

std::shared_ptr<ImageFont> LoadTrueTypeFontFromMemory(const uint8_t* data, size_t size, int pixelSize, bool smooth) {
  FT_Library library = Library();
  FT_Face face = nullptr;
  if (library == nullptr || data == nullptr || size == 0) return nullptr;
  if (FT_New_Memory_Face(library, data, FT_Long(size), 0, &face) != 0) return nullptr;
  return RenderFont(face, pixelSize, smooth);
}
