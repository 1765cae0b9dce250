// The contract between the game and the 2D framework beneath it.
//
// The game includes this header and the standard library only. Two backends
// implement it: the SDL2 one in framework/sdl/ and the scripted one that the
// tests drive (tests/support/). What is pure C++ (input state, random numbers,
// text measuring, image and font loading) lives in the base class here, so both
// backends behave the same wherever they do not draw or wait.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image.h"
#include "input_state.h"
#include "portable_path.h"
#include "random.h"
#include "stream.h"

// A periodic timer; what it holds is the backend's business.
struct Timer {
  virtual ~Timer() = default;
};

using TTimer = std::shared_ptr<Timer>;

// Image flags for LoadImage and LoadAnimImage; -1 sets them all. Masked: in a
// picture without alpha, pure black becomes transparent. Filtered: drawn with
// linear filtering.
constexpr int MASKEDIMAGE = 0x2;
constexpr int FILTEREDIMAGE = 0x4;
// Font style for LoadImageFont: glyphs drawn with linear filtering.
constexpr int SMOOTHFONT = 4;

// Blend modes; a new window starts with MASKBLEND.
constexpr int MASKBLEND = 1;
constexpr int ALPHABLEND = 3;

// Windows virtual-key codes, the ones the game reads. Backspace is the
// character code the name entry gets from GetChar.
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int MOUSE_LEFT = 1;  // MouseHit's number for the left button

// Sine and cosine of an angle in degrees, in 64-bit precision.
double Sin(double degrees);
double Cos(double degrees);

class Framework {
 public:
  Framework();
  virtual ~Framework() = default;
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // --- Application and window ---
  // Sets the caption that a window takes when it is opened.
  virtual void AppTitle(const std::string& title) { appTitle_ = title; }
  // Returns whether the user asked to close the window since the last call, and clears it.
  virtual bool AppTerminate();
  // Opens the window, titled and centred, with the default drawing state; false
  // when it cannot. Depth 0 asks for a window, any other depth for the full
  // screen. Hertz plays no part: a window has no refresh rate of its own, and
  // these backends ask none of a full screen. Flags would add graphics options
  // to the defaults; there are none here, and the game passes 0.
  virtual bool Graphics(int width, int height, int depth, int hertz, int flags) = 0;
  // Clears the back buffer to black.
  virtual void Cls() = 0;
  // Presents the back buffer at once. Sync 0, all the game passes, asks not to
  // wait for the display's retrace; these backends never wait, whatever it is.
  virtual void Flip(int sync) = 0;

  // --- Drawing state and primitives ---
  // Sets the colour of what is drawn next; components are clamped when drawn, not here.
  virtual void SetColor(int red, int green, int blue);
  // MASKBLEND draws what is at least half opaque and skips the rest; ALPHABLEND
  // blends by alpha.
  virtual void SetBlend(int mode) { blend_ = mode; }
  // Makes a font current; no font selects the built-in 8 by 16 font.
  virtual void SetImageFont(const TImageFont& font);
  // Draws one line of text with its top-left corner at (x, y).
  virtual void DrawText(const std::string& text, float x, float y) = 0;
  // Draws a frame of an image with its handle at (x, y), tinted by the colour.
  virtual void DrawImage(const TImage& image, float x, float y, int frame) = 0;
  // Draws a line from (x, y) to (x2, y2) in the colour; with drawLastPixel false
  // the pixel at (x2, y2) is left out, so lines joined end to start draw their
  // joints once.
  virtual void DrawLine(float x, float y, float x2, float y2, bool drawLastPixel) = 0;
  // Width of a text in the current font, in whole pixels.
  virtual int TextWidth(const std::string& text);
  // Line height of the current font, whatever the text.
  virtual int TextHeight(const std::string& text);

  // --- Images and fonts ---
  // With true, images loaded afterwards get their handle at their centre.
  virtual void AutoMidHandle(bool enable) { autoMidHandle_ = enable; }
  // A one-frame image; no image when the file is not a picture. Flags are
  // MASKEDIMAGE and FILTEREDIMAGE added up; -1 sets both.
  virtual TImage LoadImage(const std::string& url, int flags);
  // Cells counted row by row, each a frame; no image when the picture holds fewer
  // than asked for. Flags as for LoadImage.
  virtual TImage LoadAnimImage(const std::string& url, int cellWidth, int cellHeight, int firstCell, int cellCount,
                               int flags);
  // A TrueType font at a pixel size; style SMOOTHFONT or 0; no font when it cannot be loaded.
  virtual TImageFont LoadImageFont(const std::string& url, int size, int style);

  // --- Input (every query first handles waiting events) ---
  // Presses of a key since the last call for that key, then cleared.
  virtual int KeyHit(int key);
  // Presses of a mouse button (1 left) since the last call, then cleared.
  virtual int MouseHit(int button);
  virtual int MouseX();
  virtual int MouseY();
  // Next typed character code, 0 when none waits.
  virtual int GetChar();
  // Clears every key's state and count and the typed characters.
  virtual void FlushKeys();
  // Clears the buttons' states and counts; the pointer position stays.
  virtual void FlushMouse();

  // --- Timing ---
  // A timer ticking every 1000 / hertz ms (truncated); no timer when the system refuses.
  virtual TTimer CreateTimer(double hertz) = 0;
  // Waits until the timer ticked since the last wait; returns and consumes those ticks.
  virtual int WaitTimer(const TTimer& timer) = 0;
  // Milliseconds since boot as a signed 32-bit count; compare readings by their difference.
  virtual int32_t Millisecs() = 0;

  // --- Random numbers ---
  // Uniform whole number between the bounds, both included, in either order.
  virtual int Rand(int min, int max) { return random_.Rand(min, max); }
  virtual void SeedRnd(int seed) { random_.Seed(seed); }

  // Why the last Graphics, CreateTimer, LoadImage or LoadAnimImage failed, when
  // the framework knows.
  std::string FailureReason() const { return failureReason_; }

  // --- For backends and tests only: the game never calls what follows ---
  // The drawing state.
  int ColorRed() const { return red_; }
  int ColorGreen() const { return green_; }
  int ColorBlue() const { return blue_; }
  int Blend() const { return blend_; }
  // The current font: an image font or the built-in one, never null.
  const ImageFont& CurrentFont() const;
  const TImageFont& CurrentImageFont() const { return font_; }
  const std::string& Title() const { return appTitle_; }
  // The input state itself: backends feed it their events, tests set it up.
  InputState& Input() { return input_; }

 protected:
  // Handles every event that waits; input queries call it first.
  virtual void PumpEvents() {}
  // Puts the drawing state back to its defaults, as a new window has it.
  void ResetDrawingState();

  InputState input_;
  RandomGenerator random_;
  std::string appTitle_;
  bool autoMidHandle_ = false;
  int red_ = 255, green_ = 255, blue_ = 255;
  int blend_ = MASKBLEND;
  TImageFont font_;
  std::string failureReason_;
};
