// What the X server tells about a top-level window: its caption and its process.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace e2e {

// _NET_WM_NAME, else WM_NAME; empty when the window has neither or is gone.
std::string WindowCaption(Display* display, Window window);
// _NET_WM_PID, when the window names the process that made it.
std::optional<long> WindowPid(Display* display, Window window);

}  // namespace e2e
