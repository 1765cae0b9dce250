/*
 * Reads two properties of a window for XDriver: the caption, from _NET_WM_NAME in UTF-8 with
 * WM_NAME as fallback, and the owning process id from _NET_WM_PID. Each returns empty when the
 * property is missing or has another type or format.
 */
#include "x_window.h"

#include <X11/Xatom.h>

namespace e2e {

std::string WindowCaption(Display* display, Window window) {
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::string caption;
  // The length 1024 is counted in 32-bit units, so up to 4096 bytes of caption are read.
  if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) ==
          Success &&
      data != nullptr && type == utf8 && format == 8) {
    caption.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  // A missing or empty UTF-8 name falls back to WM_NAME.
  if (!caption.empty()) return caption;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name != nullptr) {
    caption = name;
    XFree(name);
  }
  return caption;
}

std::optional<long> WindowPid(Display* display, Window window) {
  const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32 && count == 1) {
    // Xlib returns format-32 data as an array of long, hence the read as long.
    pid = *reinterpret_cast<const long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

}  // namespace e2e
