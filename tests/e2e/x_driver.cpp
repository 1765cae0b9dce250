/*
 * Implements XDriver over Xlib. Connect opens the display and requires XTest. WaitForWindow
 * searches the whole window tree and selects the game's window, and every later call acts on that
 * window through the shared Connection. Input is injected with XTest at root coordinates
 * translated from window coordinates, and each step is flushed with XSync so the server has it
 * before the driver sleeps or returns. Grab reads the window with XGetImage and converts each
 * pixel to Rgb, with a fast path for 32-bit little-endian pixels.
 */
#include "x_driver.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cctype>
#include <thread>
#include <vector>

#include "x_window.h"

namespace e2e {

namespace {

// The default handler ends the test process; a window that the game closed
// while we looked at it is an expected event, not a reason to die.
int IgnoreXError(Display*, XErrorEvent*) {
  // Returning 0 lets the failed request just fail; callers such as Grab then get an empty result.
  return 0;
}

void Sleep(Milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

// Counts the zero bits below the mask's lowest set bit: 0xff0000 gives 16, 0xf800 gives 11, and a
// zero mask gives 0.
int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Scales a channel to 0..255: with mask 0xf800 the maximum is 31, so a field value of 16 becomes
// 16 * 255 / 31 = 131.
uint8_t MaskedComponent(unsigned long pixel, unsigned long mask) {
  const unsigned long value = (pixel & mask) >> MaskShift(mask);
  const unsigned long maximum = mask >> MaskShift(mask);
  return maximum == 0 ? 0 : uint8_t(value * 255 / maximum);
}

}  // namespace

// Owns the display, so dropping the Connection on any early return from Connect closes it.
struct XDriver::Connection {
  Display* display = nullptr;
  Window root = 0;
  Window window = 0;
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

std::unique_ptr<XDriver> XDriver::Connect(std::string* error) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    *error = "DISPLAY is not set: these tests need an X server (start Xvfb and export DISPLAY)";
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  // A bare server started without -noreset resets when its last client leaves
  // and refuses connections meanwhile, for up to a quarter of a second.
  for (int attempt = 0; attempt < 10 && connection->display == nullptr; ++attempt) {
    if (attempt > 0) Sleep(Milliseconds(50));
    connection->display = XOpenDisplay(name);
  }
  if (connection->display == nullptr) {
    *error = std::string("cannot open the X display ") + name;
    return nullptr;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // Every pointer and key event below is sent through XTest.
  if (!XTestQueryExtension(connection->display, &eventBase, &errorBase, &major, &minor)) {
    *error = std::string("the X server on ") + name + " has no XTest extension";
    return nullptr;
  }
  // Set only once the connection is usable; an Xlib error handler applies to the whole process.
  XSetErrorHandler(IgnoreXError);
  connection->root = DefaultRootWindow(connection->display);
  return std::unique_ptr<XDriver>(new XDriver(std::move(connection)));
}

XDriver::XDriver(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

XDriver::~XDriver() = default;

void XDriver::Flush() {
  // XSync waits until the server has processed every request sent so far.
  XSync(connection_->display, False);
}

namespace {

// Collects every descendant depth first, not only the root's children, so a game window placed
// inside a window manager's frame is still found.
void CollectWindows(Display* display, Window window, std::vector<Window>& windows) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A window destroyed during the walk makes XQueryTree fail, and its subtree is skipped.
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    windows.push_back(children[i]);
    CollectWindows(display, children[i], windows);
  }
  if (children != nullptr) XFree(children);
}

}  // namespace

bool XDriver::WaitForWindow(const std::string& caption, pid_t pid, Milliseconds timeout) {
  Display* display = connection_->display;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    std::vector<Window> windows;
    CollectWindows(display, connection_->root, windows);
    for (Window window : windows) {
      if (WindowCaption(display, window) != caption) continue;
      const std::optional<long> owner = WindowPid(display, window);
      // A window that names no process is accepted; one that names another pid is skipped.
      if (owner && *owner != pid) continue;
      XWindowAttributes attributes{};
      // Viewable means mapped with all its ancestors mapped.
      if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
      connection_->window = window;
      return true;
    }
    // Scans at least once, then every 20 ms until the deadline.
    Sleep(Milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::string XDriver::Caption() {
  return WindowCaption(connection_->display, connection_->window);
}

Size XDriver::ClientSize() {
  XWindowAttributes attributes{};
  // A zero size when the window is gone; Grab takes that as no picture.
  if (!XGetWindowAttributes(connection_->display, connection_->window, &attributes)) return {};
  return {attributes.width, attributes.height};
}

void XDriver::Focus() {
  XRaiseWindow(connection_->display, connection_->window);
  // RevertToParent: if the window goes away, the focus passes to its parent.
  XSetInputFocus(connection_->display, connection_->window, RevertToParent, CurrentTime);
  Flush();
}

void XDriver::MovePointer(int x, int y) {
  Display* display = connection_->display;
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, connection_->window, connection_->root, x, y, &rootX, &rootY, &child);
  // XTest takes screen coordinates, hence the translation to the root window above.
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
  Flush();
}

void XDriver::Click(int x, int y) {
  MovePointer(x, y);
  // The game reads the pointer when it handles the click: let the motion land first.
  Sleep(Milliseconds(40));
  XTestFakeButtonEvent(connection_->display, 1, True, CurrentTime);
  Flush();
  // The button stays down for 20 ms between press and release.
  Sleep(Milliseconds(20));
  XTestFakeButtonEvent(connection_->display, 1, False, CurrentTime);
  Flush();
}

void XDriver::PressKey(unsigned long keysym) {
  Display* display = connection_->display;
  const KeyCode code = XKeysymToKeycode(display, keysym);
  // A keysym that no key of the current keymap produces is skipped without a sound.
  if (code == 0) return;
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  Flush();
  Sleep(Milliseconds(10));
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  Flush();
}

void XDriver::HoldKey(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(connection_->display, keysym);
  if (code == 0) return;
  XTestFakeKeyEvent(connection_->display, code, True, CurrentTime);
  Flush();
}

void XDriver::ReleaseKey(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(connection_->display, keysym);
  if (code == 0) return;
  XTestFakeKeyEvent(connection_->display, code, False, CurrentTime);
  Flush();
}

XDriver::AutoRepeat XDriver::GetAutoRepeat() {
  XKeyboardState state{};
  XGetKeyboardControl(connection_->display, &state);
  unsigned int delay = 0, interval = 0;
  XkbGetAutoRepeatRate(connection_->display, XkbUseCoreKbd, &delay, &interval);
  // On or off comes from the core keyboard state; delay and interval come from XKB, in
  // milliseconds.
  return {state.global_auto_repeat == AutoRepeatModeOn, Milliseconds(delay), Milliseconds(interval)};
}

void XDriver::SetAutoRepeat(bool on) {
  if (on)
    XAutoRepeatOn(connection_->display);
  else
    XAutoRepeatOff(connection_->display);
  Flush();
}

bool XDriver::NumLockOn() {
  XkbStateRec state{};
  XkbGetState(connection_->display, XkbUseCoreKbd, &state);
  // When no modifier is bound to Num_Lock the mask is 0, so the result is false.
  return (state.locked_mods & XkbKeysymToModifiers(connection_->display, XK_Num_Lock)) != 0;
}

void XDriver::TypeText(const std::string& text) {
  Display* display = connection_->display;
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  for (char c : text) {
    // Latin-1 letter keysyms equal the lower-case ASCII codes, so an upper-case letter looks up
    // the key of its lower-case form; other characters use their ASCII code as the keysym.
    const KeySym keysym = std::isupper(static_cast<unsigned char>(c)) ? KeySym(std::tolower(c)) : KeySym(c);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) continue;
    // Shift is added when the key's first-level keysym is not the character itself: for 'S' the
    // key gives 's', so Shift is held around it.
    const bool needsShift = XkbKeycodeToKeysym(display, code, 0, 0) != KeySym(c);
    if (needsShift) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (needsShift) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    // One flush per character after all of its events, then 20 ms before the next character.
    Flush();
    Sleep(Milliseconds(20));
  }
}

void XDriver::RequestClose() {
  Display* display = connection_->display;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = connection_->window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, the message goes to the client that created the window, the game
  // itself.
  XSendEvent(display, connection_->window, False, NoEventMask, &event);
  Flush();
}

Picture XDriver::Grab() {
  Display* display = connection_->display;
  const Size size = ClientSize();
  if (size.width <= 0 || size.height <= 0) return {};
  XImage* image =
      XGetImage(display, connection_->window, 0, 0, unsigned(size.width), unsigned(size.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<Rgb> pixels(size_t(size.width) * size.height);
  // In this layout each pixel is four bytes, blue, green, red and unused, so red sits at offset 2.
  const bool packed = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                      image->green_mask == 0x00ff00 && image->blue_mask == 0x0000ff;
  for (int y = 0; y < size.height; ++y) {
    // Rows are bytes_per_line apart, which may include padding beyond the pixels.
    const auto* row = reinterpret_cast<const uint8_t*>(image->data + size_t(y) * image->bytes_per_line);
    for (int x = 0; x < size.width; ++x) {
      Rgb& out = pixels[size_t(y) * size.width + x];
      if (packed) {
        out = {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
      } else {
        // Any other depth, byte order or mask goes through XGetPixel and the masks.
        const unsigned long pixel = XGetPixel(image, x, y);
        out = {MaskedComponent(pixel, image->red_mask), MaskedComponent(pixel, image->green_mask),
               MaskedComponent(pixel, image->blue_mask)};
      }
    }
  }
  // The pixels were copied out above, so the image is freed before returning.
  XDestroyImage(image);
  return Picture(size.width, size.height, std::move(pixels));
}

}  // namespace e2e
