/*
 * Implements the backend-independent half of Framework: drawing state kept in fields for backends
 * to read, text measuring through the current font, loaders that turn Windows-style paths portable
 * before calling the PNG and TrueType loaders, and the input queries. Each input query calls the
 * backend's PumpEvents first, so the InputState it then reads or clears holds every event waiting
 * at that moment.
 */
#include "framework.h"

#include <cmath>
#include <numbers>

#include "builtin_font.h"
#include "image_font.h"
#include "png_image.h"

double Sin(double degrees) {
  // Degrees become radians before the library call: 90 becomes pi / 2, so Sin(90) gives 1 up to
  // rounding.
  return std::sin(degrees * (std::numbers::pi / 180.0));
}

double Cos(double degrees) {
  return std::cos(degrees * (std::numbers::pi / 180.0));
}

Framework::Framework() {
  ResetDrawingState();
}

void Framework::ResetDrawingState() {
  // White, mask blending and no image font, so CurrentFont falls back to the built-in font.
  red_ = green_ = blue_ = 255;
  blend_ = MASKBLEND;
  font_.reset();
}

bool Framework::AppTerminate() {
  PumpEvents();
  return input_.AppTerminate();
}

void Framework::SetColor(int red, int green, int blue) {
  red_ = red;
  green_ = green;
  blue_ = blue;
}

void Framework::SetImageFont(const TImageFont& font) {
  font_ = font;
}

const ImageFont& Framework::CurrentFont() const {
  // An empty font_ stands for the built-in font, so callers always get a reference.
  return font_ ? *font_ : BuiltinFont();
}

int Framework::TextWidth(const std::string& text) {
  return MeasureTextWidth(CurrentFont(), text);
}

// The text is ignored: every line of a font has the same height.
int Framework::TextHeight(const std::string&) {
  return CurrentFont().lineHeight;
}

TImage Framework::LoadImage(const std::string& url, int flags) {
  // A cell width of 0 takes the whole picture as one cell, with a count of 1.
  return LoadAnimImage(url, 0, 0, 0, 1, flags);
}

TImage Framework::LoadAnimImage(const std::string& url, int cellWidth, int cellHeight, int firstCell, int cellCount,
                                int flags) {
  ImageLoadOptions options;
  options.cellWidth = cellWidth;
  options.cellHeight = cellHeight;
  options.firstCell = firstCell;
  options.cellCount = cellCount;
  options.masked = (flags & MASKEDIMAGE) != 0;
  options.filtered = (flags & FILTEREDIMAGE) != 0;
  // The handle setting is read at load time, so AutoMidHandle only changes images loaded after it.
  options.midHandle = autoMidHandle_;
  // LoadPngImage clears failureReason_ on entry, so a load that succeeds leaves it empty.
  return LoadPngImage(PortablePath(url), options, &failureReason_);
}

TImageFont Framework::LoadImageFont(const std::string& url, int size, int style) {
  // The loaded font is not made current; SetImageFont does that, and failureReason_ is left
  // untouched.
  return LoadTrueTypeFont(PortablePath(url), size, (style & SMOOTHFONT) != 0);
}

int Framework::KeyHit(int key) {
  PumpEvents();
  return input_.KeyHit(key);
}

int Framework::MouseHit(int button) {
  PumpEvents();
  return input_.MouseHit(button);
}

int Framework::MouseX() {
  PumpEvents();
  return input_.MouseX();
}

int Framework::MouseY() {
  PumpEvents();
  return input_.MouseY();
}

int Framework::GetChar() {
  PumpEvents();
  return input_.GetChar();
}

void Framework::FlushKeys() {
  PumpEvents();
  input_.FlushKeys();
}

void Framework::FlushMouse() {
  PumpEvents();
  input_.FlushMouse();
}
