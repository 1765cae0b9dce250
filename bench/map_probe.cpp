// Waits for a top-level window with the given caption to be mapped on the X
// display and prints when the server reported it, on CLOCK_MONOTONIC, so a
// program's start-up can be timed from outside to the moment its window shows.
//
// map_probe CAPTION [TIMEOUT_SECONDS]
// prints "ready" once it listens, then "mapped WINDOW_ID NANOSECONDS PID" (PID
// from _NET_WM_PID, 0 when the window names none); exit 1 on timeout.
#include <X11/Xlib.h>
#include <sys/select.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "x_window.h"

namespace {

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: map_probe CAPTION [TIMEOUT_SECONDS]\n");
    return 2;
  }
  const std::string wanted = argv[1];
  const double timeout = argc > 2 ? std::atof(argv[2]) : 30;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "map_probe: cannot open the X display\n");
    return 2;
  }
  // A window may be gone by the time its name is asked for.
  XSetErrorHandler(IgnoreError);
  // Without a window manager top-level windows are the root's children, and
  // their mapping is reported to whoever watches the root's substructure.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);

  const int64_t deadline = MonotonicNs() + int64_t(timeout * 1e9);
  const int connection = ConnectionNumber(display);
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      const int64_t mapped = MonotonicNs();
      const Window window = event.xmap.window;
      if (e2e::WindowCaption(display, window) != wanted) continue;
      std::printf("mapped %lu %lld %ld\n", window, static_cast<long long>(mapped),
                  e2e::WindowPid(display, window).value_or(0));
      std::fflush(stdout);
      XCloseDisplay(display);
      return 0;
    }
    const int64_t left = deadline - MonotonicNs();
    if (left <= 0) break;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(connection, &readable);
    timeval wait{time_t(left / 1'000'000'000), suseconds_t(left % 1'000'000'000 / 1000)};
    select(connection + 1, &readable, nullptr, nullptr, &wait);
  }
  std::fprintf(stderr, "map_probe: no window \"%s\" was mapped within %.0f s\n", wanted.c_str(), timeout);
  XCloseDisplay(display);
  return 1;
}
