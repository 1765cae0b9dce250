/*
 * Stands in for the real framework and records each drawing, loading and set-up call as a Call.
 * Each Call is stamped with the colour and font current at that moment and appended to calls. The
 * setters and loaders also forward to the base Framework, so the current colour, font and loaded
 * assets are real; drawing calls are only recorded. Clock, pointer and random reads come first
 * from fields and queues the test sets, and fall back to the base behaviour when a queue is empty.
 * The helpers at the end search the recorded calls and print them.
 */
#include "scripted_framework.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <stdexcept>

ScriptedFramework::ScriptedFramework() {
  // Seeded directly: the game's own seeding is what the record shows.
  random_.Seed(1);
}

void ScriptedFramework::PressKey(int key) {
  input_.KeyDown(key);
}

// The pointer moves before the press, so both the press and the release land at x,y.
void ScriptedFramework::Click(int x, int y, int button) {
  input_.MouseMove(x, y);
  input_.MouseDown(button);
  input_.MouseUp(button);
}

void ScriptedFramework::Type(const std::string& latin1) {
  for (unsigned char c : latin1) input_.TypeChar(c);
}

std::vector<std::string> ScriptedFramework::Texts() const {
  std::vector<std::string> texts;
  for (const Call& call : calls)
    if (call.kind == Call::kText) texts.push_back(call.text);
  return texts;
}

const Call* ScriptedFramework::FindText(const std::string& text) const {
  for (const Call& call : calls)
    if (call.kind == Call::kText && call.text == text) return &call;
  return nullptr;
}

int ScriptedFramework::CountImages(const Image* image) const {
  return int(std::count_if(calls.begin(), calls.end(),
                           [image](const Call& call) { return call.kind == Call::kImage && call.image == image; }));
}

// onRecord sees the call before it is appended, so the hook cannot yet find it in calls.
void ScriptedFramework::Record(Call call) {
  if (onRecord) onRecord(call);
  calls.push_back(std::move(call));
}

// The setters call the base before this, so their own record shows the newly set colour or font.
Call ScriptedFramework::Current(Call::Kind kind) const {
  Call call;
  call.kind = kind;
  call.red = ColorRed();
  call.green = ColorGreen();
  call.blue = ColorBlue();
  call.font = CurrentImageFont().get();
  return call;
}

// The call is recorded and onGraphics runs even when refuseWindow makes it fail, so tests can
// inspect a refused attempt. Only a success marks the window open and resets the drawing state.
bool ScriptedFramework::Graphics(int width, int height, int depth, int hertz, int flags) {
  Call call = Current(Call::kGraphics);
  call.args = {double(width), double(height), double(depth), double(hertz), double(flags)};
  Record(call);
  if (onGraphics) onGraphics();
  if (refuseWindow) return false;
  windowOpen = true;
  ResetDrawingState();
  return true;
}

void ScriptedFramework::Cls() {
  Record(Current(Call::kCls));
}

void ScriptedFramework::Flip(int) {
  ++flips;
  Record(Current(Call::kFlip));
}

void ScriptedFramework::SetColor(int red, int green, int blue) {
  Framework::SetColor(red, green, blue);
  Record(Current(Call::kSetColor));
}

void ScriptedFramework::SetBlend(int mode) {
  Framework::SetBlend(mode);
  Call call = Current(Call::kSetBlend);
  call.args = {double(mode)};
  Record(call);
}

void ScriptedFramework::SetImageFont(const TImageFont& font) {
  Framework::SetImageFont(font);
  Record(Current(Call::kSetFont));
}

void ScriptedFramework::DrawText(const std::string& text, float x, float y) {
  Call call = Current(Call::kText);
  call.text = text;
  call.x = x;
  call.y = y;
  Record(call);
}

void ScriptedFramework::DrawImage(const TImage& image, float x, float y, int frame) {
  Call call = Current(Call::kImage);
  call.image = image.get();
  call.x = x;
  call.y = y;
  call.frame = frame;
  Record(call);
}

void ScriptedFramework::DrawLine(float x, float y, float x2, float y2, bool drawLastPixel) {
  Call call = Current(Call::kLine);
  call.x = x;
  call.y = y;
  call.x2 = x2;
  call.y2 = y2;
  call.drawLastPixel = drawLastPixel;
  Record(call);
}

void ScriptedFramework::PumpEvents() {
  if (onPump) onPump(*this);
}

int ScriptedFramework::MouseX() {
  return ReadPointer('x', mouseXReadings, [this] { return input_.MouseX(); });
}

int ScriptedFramework::MouseY() {
  return ReadPointer('y', mouseYReadings, [this] { return input_.MouseY(); });
}

// Events are pumped before the query is logged and before the scripted value is taken. That lets
// an onPump hook still queue a reading or move the mouse for this very read.
int ScriptedFramework::ReadPointer(char axis, std::deque<int>& scripted, const std::function<int()>& real) {
  PumpEvents();
  pointerQueries += axis;
  if (scripted.empty()) return real();
  const int reading = scripted.front();
  scripted.pop_front();
  return reading;
}

int ScriptedFramework::TextWidth(const std::string& text) {
  Call call = Current(Call::kTextWidth);
  call.text = text;
  Record(call);
  return Framework::TextWidth(text);
}

int ScriptedFramework::TextHeight(const std::string& text) {
  Call call = Current(Call::kTextHeight);
  call.text = text;
  Record(call);
  return Framework::TextHeight(text);
}

void ScriptedFramework::AutoMidHandle(bool enable) {
  Call call = Current(Call::kAutoMidHandle);
  call.args = {double(enable)};
  Record(call);
  Framework::AutoMidHandle(enable);
}

TImage ScriptedFramework::LoadImage(const std::string& url, int flags) {
  Call call = Current(Call::kLoadImage);
  call.text = url;
  call.args = {double(flags)};
  Record(call);
  // The base makes a one-frame image through LoadAnimImage: one call, one record.
  insideLoadImage_ = true;
  TImage image = Framework::LoadImage(url, flags);
  insideLoadImage_ = false;
  return image;
}

TImage ScriptedFramework::LoadAnimImage(const std::string& url, int cellWidth, int cellHeight, int firstCell,
                                        int cellCount, int flags) {
  // A direct call always records; the record is skipped only while LoadImage's base call is
  // running.
  if (!insideLoadImage_) {
    Call call = Current(Call::kLoadAnimImage);
    call.text = url;
    call.args = {double(cellWidth), double(cellHeight), double(firstCell), double(cellCount), double(flags)};
    Record(call);
  }
  return Framework::LoadAnimImage(url, cellWidth, cellHeight, firstCell, cellCount, flags);
}

TImageFont ScriptedFramework::LoadImageFont(const std::string& url, int size, int style) {
  Call call = Current(Call::kLoadImageFont);
  call.text = url;
  call.args = {double(size), double(style)};
  Record(call);
  return Framework::LoadImageFont(url, size, style);
}

// With refuseTimer set the call is still recorded, and a null timer is returned.
TTimer ScriptedFramework::CreateTimer(double hertz) {
  Call call = Current(Call::kCreateTimer);
  call.args = {hertz};
  Record(call);
  if (refuseTimer) return nullptr;
  return std::make_shared<Timer>();
}

int ScriptedFramework::WaitTimer(const TTimer&) {
  ++waits;
  Record(Current(Call::kWaitTimer));
  PumpEvents();
  // Adding as unsigned lets the clock wrap without signed overflow, e.g. 2147483647 plus 16
  // becomes -2147483633.
  clock = int32_t(uint32_t(clock) + uint32_t(clockPerFrame));
  return 1;
}

int32_t ScriptedFramework::Millisecs() {
  ++clockReadings;
  // The reading is taken before the step, so with clockStep 0 every reading is the same.
  const int32_t reading = clock;
  clock = int32_t(uint32_t(clock) + uint32_t(clockStep));
  return reading;
}

int ScriptedFramework::Rand(int min, int max) {
  int result;
  if (!randValues.empty()) {
    result = randValues.front();
    randValues.pop_front();
    // The bounds are checked in either order, e.g. Rand(6, 1) accepts 3. A value outside them
    // throws, so a wrong script fails loudly instead of steering the game.
    if (result < std::min(min, max) || result > std::max(min, max))
      throw std::logic_error("scripted random value " + std::to_string(result) + " outside " + std::to_string(min) +
                             ".." + std::to_string(max));
  } else {
    result = Framework::Rand(min, max);
  }
  // Every draw is logged with its bounds, whether it came from the script or from the generator.
  randCalls.push_back({min, max, result});
  return result;
}

void ScriptedFramework::SeedRnd(int seed) {
  Call call = Current(Call::kSeedRnd);
  call.args = {double(seed)};
  Record(call);
  Framework::SeedRnd(seed);
}

void ScriptedFramework::FlushKeys() {
  Record(Current(Call::kFlushKeys));
  Framework::FlushKeys();
}

void ScriptedFramework::FlushMouse() {
  Record(Current(Call::kFlushMouse));
  Framework::FlushMouse();
}

int ScriptedFramework::CountCalls(Call::Kind kind) const {
  return int(std::count_if(calls.begin(), calls.end(), [kind](const Call& call) { return call.kind == kind; }));
}

std::string Describe(const Call& call) {
  static constexpr const char* kNames[] = {
      "Cls",         "Flip",     "WaitTimer",     "SetColor",  "SetBlend",      "SetImageFont", "DrawText",
      "DrawImage",   "DrawLine", "Graphics",      "FlushKeys", "FlushMouse",    "TextWidth",    "TextHeight",
      "CreateTimer", "SeedRnd",  "AutoMidHandle", "LoadImage", "LoadAnimImage", "LoadImageFont"};
  // kNames is indexed by Kind. kLoadImageFont is the last enumerator, so this keeps one name per
  // kind in enum order.
  static_assert(std::size(kNames) == Call::kLoadImageFont + 1, "a name for every kind");
  std::ostringstream line;
  line.precision(17);  // whole numbers of any size print whole
  line << kNames[call.kind] << '(';
  const char* separator = "";
  // Text kinds always print their text, even when empty, so an empty DrawText shows as
  // "DrawText()". Other kinds print text only when they have some, such as a load's path, and any
  // args follow after ", ".
  if (!call.text.empty() || call.kind == Call::kText || call.kind == Call::kTextWidth ||
      call.kind == Call::kTextHeight) {
    line << call.text;
    separator = ", ";
  }
  for (double arg : call.args) {
    line << separator << arg;
    separator = ", ";
  }
  line << ')';
  return line.str();
}

void PrintTo(const Drawn& d, std::ostream* os) {
  *os << '"' << d.text << "\" at (" << d.x << ", " << d.y << ") font " << d.font << " colour (" << d.red << ", "
      << d.green << ", " << d.blue << ")";
}

// Only text calls are kept, in recording order, each with the font and colour captured when it was
// drawn.
std::vector<Drawn> TextsDrawn(const ScriptedFramework& fw) {
  std::vector<Drawn> drawn;
  for (const Call& call : fw.calls)
    if (call.kind == Call::kText)
      drawn.push_back({call.text, call.x, call.y, call.font, call.red, call.green, call.blue});
  return drawn;
}
