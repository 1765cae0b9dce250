/*
 * Counts key and button presses and queues typed characters as backend events arrive; each query
 * hands out what it returns and consumes it. Keys or buttons out of range are ignored by events
 * and give 0 from queries. A button press counts only when the button goes from up to down.
 */
#include "input_state.h"

namespace {
bool ValidKey(int key) {
  return key >= 0 && key < InputState::kKeyCount;
}
bool ValidButton(int button) {
  return button >= 0 && button < InputState::kButtonCount;
}
}  // namespace

void InputState::KeyDown(int key, bool autoRepeat) {
  // Whether the key was down is the platform's to say: a flush forgets our
  // count, not that the key is still held.
  if (ValidKey(key) && !autoRepeat) ++keyHits_[key];
}

void InputState::MouseDown(int button) {
  if (!ValidButton(button)) return;
  // A repeated MouseDown while held counts once; after FlushMouse clears buttonDown_, the next
  // MouseDown of a still-held button counts again.
  if (!buttonDown_[button]) ++buttonHits_[button];
  buttonDown_[button] = true;
}

void InputState::MouseUp(int button) {
  if (ValidButton(button)) buttonDown_[button] = false;
}

void InputState::MouseMove(int x, int y) {
  mouseX_ = x;
  mouseY_ = y;
}

void InputState::TypeChar(int code) {
  // Once 256 characters wait, newer ones are dropped and the oldest kept.
  if (chars_.size() < kCharQueueSize) chars_.push_back(code);
}

void InputState::FocusChange() {
  FlushKeys();
  FlushMouse();
}

int InputState::KeyHit(int key) {
  if (!ValidKey(key)) return 0;
  const int hits = keyHits_[key];
  // Read and reset: two KeyHit calls in a row with no event between give the count, then 0.
  keyHits_[key] = 0;
  return hits;
}

int InputState::MouseHit(int button) {
  if (!ValidButton(button)) return 0;
  const int hits = buttonHits_[button];
  buttonHits_[button] = 0;
  return hits;
}

int InputState::GetChar() {
  if (chars_.empty()) return 0;
  const int code = chars_.front();
  chars_.pop_front();
  return code;
}

void InputState::FlushKeys() {
  keyHits_.fill(0);
  // Typed characters go too, so FocusChange drops any queued text.
  chars_.clear();
}

void InputState::FlushMouse() {
  buttonDown_.fill(false);
  buttonHits_.fill(0);
}

bool InputState::AppTerminate() {
  // Each close request is reported by one call only.
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}
