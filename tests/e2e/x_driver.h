// Drives a window of a real X server the way a user would: XTest input events
// for the pointer and the keyboard, XGetImage for what the window shows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "picture.h"

namespace e2e {

using Milliseconds = std::chrono::milliseconds;

struct Size {
  int width = 0, height = 0;
};

class XDriver {
 public:
  // Connects to $DISPLAY; nullptr with the reason in *error when there is none
  // or the server lacks the XTest extension.
  static std::unique_ptr<XDriver> Connect(std::string* error);
  ~XDriver();
  XDriver(const XDriver&) = delete;
  XDriver& operator=(const XDriver&) = delete;

  // Waits until a mapped top-level window with that caption exists; when the
  // window names its process (_NET_WM_PID), it must be pid. Selects it as the
  // window that the calls below act on.
  bool WaitForWindow(const std::string& caption, pid_t pid, Milliseconds timeout);
  // _NET_WM_NAME, else WM_NAME, of the selected window.
  std::string Caption();
  // The client area, in window pixels.
  Size ClientSize();

  // Keyboard input goes to the selected window from now on.
  void Focus();
  // Pointer moves to (x, y) of the client area.
  void MovePointer(int x, int y);
  void Click(int x, int y);
  // One press and release of the key with that X keysym (XK_Left, XK_a, ...).
  void PressKey(unsigned long keysym);
  // The key stays down until ReleaseKey; the server repeats it meanwhile when
  // its auto-repeat is on.
  void HoldKey(unsigned long keysym);
  void ReleaseKey(unsigned long keysym);
  // The server's keyboard auto-repeat: on or off, the wait before the first
  // repeat and the time between repeats.
  struct AutoRepeat {
    bool on = false;
    Milliseconds delay{0}, interval{0};
  };
  AutoRepeat GetAutoRepeat();
  void SetAutoRepeat(bool on);
  bool NumLockOn();
  // Types printable ASCII text, with Shift where a character needs it.
  void TypeText(const std::string& text);
  // What the window manager sends when the user closes the window.
  void RequestClose();

  // The client area as it is shown now; an empty picture when the window is gone.
  Picture Grab();

 private:
  struct Connection;
  explicit XDriver(std::unique_ptr<Connection> connection);
  void Flush();

  std::unique_ptr<Connection> connection_;
};

}  // namespace e2e
