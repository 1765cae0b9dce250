// Polled keyboard and mouse state, fed by the backend's events. Pure C++ so the
// real and the scripted backend count presses the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

class InputState {
 public:
  static constexpr int kKeyCount = 256;
  static constexpr int kButtonCount = 4;  // 1 left, 2 right, 3 middle
  static constexpr size_t kCharQueueSize = 256;

  // Events, as the backend sees them.
  // A key went down. The platform's auto-repeat of a held key is never a press,
  // also when a flush or focus change came between: only releasing the key and
  // pressing it again counts again.
  void KeyDown(int key, bool autoRepeat = false);
  void MouseDown(int button);  // counted only when the button was up
  void MouseUp(int button);
  void MouseMove(int x, int y);
  void TypeChar(int code);  // dropped while the queue is full
  void CloseRequest() { closeRequested_ = true; }
  // The window was activated or deactivated: keys, characters and mouse start afresh.
  void FocusChange();

  // Queries, as the game sees them.
  int KeyHit(int key);
  int MouseHit(int button);
  int MouseX() const { return mouseX_; }
  int MouseY() const { return mouseY_; }
  int GetChar();
  void FlushKeys();
  void FlushMouse();
  bool AppTerminate();
  size_t PendingChars() const { return chars_.size(); }

 private:
  std::array<int, kKeyCount> keyHits_{};
  std::array<bool, kButtonCount> buttonDown_{};
  std::array<int, kButtonCount> buttonHits_{};
  std::deque<int> chars_;
  int mouseX_ = 0, mouseY_ = 0;
  bool closeRequested_ = false;
};
