#include "scripted_framework.h"

#include <algorithm>
#include <stdexcept>

ScriptedFramework::ScriptedFramework() {
  SeedRnd(1);
}

void ScriptedFramework::PressKey(int key) {
  input_.KeyDown(key);
}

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

Call ScriptedFramework::Current(Call::Kind kind) const {
  Call call;
  call.kind = kind;
  call.red = ColorRed();
  call.green = ColorGreen();
  call.blue = ColorBlue();
  call.font = CurrentImageFont().get();
  return call;
}

bool ScriptedFramework::Graphics(int, int, int, int, int) {
  calls.push_back(Current(Call::kGraphics));
  if (onGraphics) onGraphics();
  if (refuseWindow) return false;
  windowOpen = true;
  ResetDrawingState();
  return true;
}

void ScriptedFramework::Cls() {
  calls.push_back(Current(Call::kCls));
}

void ScriptedFramework::Flip(int) {
  ++flips;
  calls.push_back(Current(Call::kFlip));
}

void ScriptedFramework::SetColor(int red, int green, int blue) {
  Framework::SetColor(red, green, blue);
  calls.push_back(Current(Call::kSetColor));
}

void ScriptedFramework::SetBlend(int mode) {
  Framework::SetBlend(mode);
  calls.push_back(Current(Call::kSetBlend));
}

void ScriptedFramework::SetImageFont(const TImageFont& font) {
  Framework::SetImageFont(font);
  calls.push_back(Current(Call::kSetFont));
}

void ScriptedFramework::DrawText(const std::string& text, float x, float y) {
  Call call = Current(Call::kText);
  call.text = text;
  call.x = x;
  call.y = y;
  calls.push_back(call);
}

void ScriptedFramework::DrawImage(const TImage& image, float x, float y, int frame) {
  Call call = Current(Call::kImage);
  call.image = image.get();
  call.x = x;
  call.y = y;
  call.frame = frame;
  calls.push_back(call);
}

void ScriptedFramework::DrawLine(float x, float y, float x2, float y2, bool) {
  Call call = Current(Call::kLine);
  call.x = x;
  call.y = y;
  call.x2 = x2;
  call.y2 = y2;
  calls.push_back(call);
}

void ScriptedFramework::PumpEvents() {
  if (onPump) onPump(*this);
}

int ScriptedFramework::MouseX() {
  PumpEvents();
  ++mouseReadings;
  if (!mouseXReadings.empty()) {
    const int x = mouseXReadings.front();
    mouseXReadings.pop_front();
    return x;
  }
  return input_.MouseX();
}

int ScriptedFramework::MouseY() {
  PumpEvents();
  ++mouseReadings;
  if (!mouseYReadings.empty()) {
    const int y = mouseYReadings.front();
    mouseYReadings.pop_front();
    return y;
  }
  return input_.MouseY();
}

TTimer ScriptedFramework::CreateTimer(double) {
  if (refuseTimer) return nullptr;
  return std::make_shared<Timer>();
}

int ScriptedFramework::WaitTimer(const TTimer&) {
  ++waits;
  calls.push_back(Current(Call::kWaitTimer));
  PumpEvents();
  clock = int32_t(uint32_t(clock) + uint32_t(clockPerFrame));
  return 1;
}

int32_t ScriptedFramework::Millisecs() {
  ++clockReadings;
  const int32_t reading = clock;
  clock = int32_t(uint32_t(clock) + uint32_t(clockStep));
  return reading;
}

int ScriptedFramework::Rand(int min, int max) {
  int result;
  if (!randValues.empty()) {
    result = randValues.front();
    randValues.pop_front();
    if (result < std::min(min, max) || result > std::max(min, max))
      throw std::logic_error("scripted random value " + std::to_string(result) + " outside " + std::to_string(min) +
                             ".." + std::to_string(max));
  } else {
    result = Framework::Rand(min, max);
  }
  randCalls.push_back({min, max, result});
  return result;
}

void ScriptedFramework::FlushKeys() {
  calls.push_back(Current(Call::kFlushKeys));
  Framework::FlushKeys();
}

void ScriptedFramework::FlushMouse() {
  calls.push_back(Current(Call::kFlushMouse));
  Framework::FlushMouse();
}

int ScriptedFramework::CountCalls(Call::Kind kind) const {
  return int(std::count_if(calls.begin(), calls.end(), [kind](const Call& call) { return call.kind == kind; }));
}

void PrintTo(const Drawn& d, std::ostream* os) {
  *os << '"' << d.text << "\" at (" << d.x << ", " << d.y << ") font " << d.font << " colour (" << d.red << ", "
      << d.green << ", " << d.blue << ")";
}

std::vector<Drawn> TextsDrawn(const ScriptedFramework& fw) {
  std::vector<Drawn> drawn;
  for (const Call& call : fw.calls)
    if (call.kind == Call::kText)
      drawn.push_back({call.text, call.x, call.y, call.font, call.red, call.green, call.blue});
  return drawn;
}
