// A framework whose clock, input and random draws the test scripts, and which
// records every drawing call instead of drawing. A rule test is a few lines:
// set the clock, press a key, step a frame, look at the variables and the calls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework.h"

// One recorded framework call.
struct Call {
  enum Kind {
    kCls,
    kFlip,
    kWaitTimer,
    kSetColor,
    kSetBlend,
    kSetFont,
    kText,
    kImage,
    kLine,
    kGraphics,
    kFlushKeys,
    kFlushMouse,
    kTextWidth,
    kTextHeight,
    kCreateTimer,
    kSeedRnd,
    kAutoMidHandle,
    kLoadImage,
    kLoadAnimImage,
    kLoadImageFont
  };
  Kind kind = kCls;
  std::string text;                    // kText, kTextWidth, kTextHeight: the text; the loads: the path
  std::vector<double> args;            // the numeric arguments as passed, e.g. Graphics' five
  float x = 0, y = 0, x2 = 0, y2 = 0;  // positions
  int red = 0, green = 0, blue = 0;    // the colour current at the call (kSetColor: the colour set)
  const ImageFont* font = nullptr;     // the font current at the call (kSetFont: the font set, null for built-in)
  const Image* image = nullptr;        // kImage
  int frame = 0;                       // kImage
  bool drawLastPixel = false;          // kLine
};

class ScriptedFramework : public Framework {
 public:
  ScriptedFramework();

  // --- Clock ---
  // The next reading; every reading then moves the clock on by clockStep.
  int32_t clock = 100000;
  int32_t clockStep = 0;
  int clockReadings = 0;
  // Called at every WaitTimer, e.g. to move the clock on by a frame.
  int32_t clockPerFrame = 16;

  // --- Random draws ---
  // Values handed out first, in order; each must lie within the call's bounds.
  // When none is queued, the seeded generator draws.
  std::deque<int> randValues;
  struct RandCall {
    int min, max, result;
  };
  std::vector<RandCall> randCalls;

  // --- Input ---
  void PressKey(int key);  // one press: the key's hit count goes up by one
  void Click(int x, int y, int button = 1);
  void MoveMouse(int x, int y) { input_.MouseMove(x, y); }
  void Type(const std::string& latin1);
  void TypeCode(int code) { input_.TypeChar(code); }
  void RequestClose() { input_.CloseRequest(); }
  // Pointer positions handed to MouseX / MouseY one per reading, before the real position.
  std::deque<int> mouseXReadings, mouseYReadings;
  // The pointer queries in the order made: 'x' for MouseX, 'y' for MouseY.
  std::string pointerQueries;
  // Called at each PumpEvents, i.e. at the start of every input query: events "arriving".
  std::function<void(ScriptedFramework&)> onPump;

  // --- What was drawn ---
  // A deque: a call found earlier stays where it is while more are recorded.
  std::deque<Call> calls;
  void ClearCalls() { calls.clear(); }
  // The texts drawn, in order.
  std::vector<std::string> Texts() const;
  // The first call drawing this text, or null.
  const Call* FindText(const std::string& text) const;
  int CountImages(const Image* image) const;

  bool windowOpen = false;
  bool refuseWindow = false;
  bool refuseTimer = false;
  int waits = 0;
  int flips = 0;

  // --- Framework ---
  bool Graphics(int width, int height, int depth, int hertz, int flags) override;
  void Cls() override;
  void Flip(int sync) override;
  void SetColor(int red, int green, int blue) override;
  void SetBlend(int mode) override;
  void SetImageFont(const TImageFont& font) override;
  void DrawText(const std::string& text, float x, float y) override;
  void DrawImage(const TImage& image, float x, float y, int frame) override;
  void DrawLine(float x, float y, float x2, float y2, bool drawLastPixel) override;
  int MouseX() override;
  int MouseY() override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;
  void AutoMidHandle(bool enable) override;
  TImage LoadImage(const std::string& url, int flags) override;
  TImage LoadAnimImage(const std::string& url, int cellWidth, int cellHeight, int firstCell, int cellCount,
                       int flags) override;
  TImageFont LoadImageFont(const std::string& url, int size, int style) override;
  TTimer CreateTimer(double hertz) override;
  int WaitTimer(const TTimer& timer) override;
  int32_t Millisecs() override;
  int Rand(int min, int max) override;
  void SeedRnd(int seed) override;
  void FlushKeys() override;
  void FlushMouse() override;
  // Called when the window opens, before anything else happens there.
  std::function<void()> onGraphics;
  // Called with every call just before it is recorded.
  std::function<void(const Call&)> onRecord;
  int CountCalls(Call::Kind kind) const;

 protected:
  void PumpEvents() override;

 private:
  Call Current(Call::Kind kind) const;
  void Record(Call call);
  // One pointer reading: events first, then the next scripted reading, else the real one.
  int ReadPointer(char axis, std::deque<int>& scripted, const std::function<int()>& real);
  bool insideLoadImage_ = false;
};

// A call as one line, e.g. "Graphics(300, 300, 0, 60, 0)" or
// "LoadImageFont(font\\comic.ttf, 25, 4)"; the font and colour are left out.
std::string Describe(const Call& call);

// A text as it reached the screen: where, in which font and colour.
struct Drawn {
  std::string text;
  float x, y;
  const ImageFont* font;
  int red, green, blue;
  bool operator==(const Drawn&) const = default;
};
void PrintTo(const Drawn& drawn, std::ostream* os);

// The texts drawn among the recorded calls, in order.
std::vector<Drawn> TextsDrawn(const ScriptedFramework& fw);
