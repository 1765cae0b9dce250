#include "sdl_framework.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "frame_timer.h"
#include "sdl_input.h"
#include "sdl_textures.h"

namespace {

struct DrawMode {
  SDL_BlendMode blend;
  AlphaForm alpha;
};

// Mask blending draws what is at least half opaque as fully opaque and skips
// the rest; SDL has no alpha test, so masked textures carry that cut alpha.
DrawMode DrawModeFor(int blend) {
  switch (blend) {
    case ALPHABLEND:
      return {SDL_BLENDMODE_BLEND, AlphaForm::kBlended};
    case MASKBLEND:
    default:
      return {SDL_BLENDMODE_BLEND, AlphaForm::kMasked};
  }
}

// Without a display SDL falls back to drivers whose windows nobody sees; a
// game that runs there unseen is worse than one that says it cannot start.
bool ShowsWindows(const char* videoDriver) {
  return videoDriver && SDL_strcmp(videoDriver, "offscreen") != 0 && SDL_strcmp(videoDriver, "dummy") != 0;
}

// The software renderer cuts positions toward zero, which would move whatever
// starts left of or above the window's edge by a pixel; down is the same way
// on both sides.
float PixelEdge(float position) {
  return std::floor(position);
}

// Where a filtered picture's edge falls: the whole pixel below it and the
// nearest step of the fraction beyond, carried into the next pixel when the
// fraction rounds up to a whole one.
struct SubpixelEdge {
  float pixel;
  int step;
};

SubpixelEdge SubpixelEdgeOf(float position) {
  float pixel = std::floor(position);
  const float fraction = position - pixel;
  // Not finite positions have no fraction: they are left to SDL as before.
  int step = fraction > 0 ? int(fraction * kSubpixelSteps + 0.5f) : 0;
  if (step == kSubpixelSteps) {
    pixel += 1;
    step = 0;
  }
  return {pixel, step};
}

// Fills a 32-bit surface with ordinary stores, in wide ones: one memset where
// every byte of the pixel is the same and the rows are packed (black without
// alpha, as a window's surface has it), else the first row pixel by pixel and
// the others copied from it.
void FillSurface(SDL_Surface& surface, Uint32 pixel) {
  if (surface.h <= 0) return;
  auto* first = static_cast<uint8_t*>(surface.pixels);
  const size_t rowBytes = size_t(surface.w) * 4;
  if (pixel == (pixel & 0xFF) * 0x01010101u && size_t(surface.pitch) == rowBytes) {
    std::memset(first, int(pixel & 0xFF), rowBytes * size_t(surface.h));
    return;
  }
  std::fill_n(reinterpret_cast<Uint32*>(first), surface.w, pixel);
  for (int y = 1; y < surface.h; ++y) std::memcpy(first + size_t(y) * surface.pitch, first, rowBytes);
}

uint8_t ColorComponent(int value) {
  return uint8_t(std::clamp(value, 0, 255));
}

// One event type for every timer; the event's code names the timer and its
// data the number of ticks.
Uint32 TickEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

// Ids are unique in the process, so a tick still queued from a timer of an
// earlier backend is never counted for a timer of a later one.
std::atomic<int> nextTimerId{1};

}  // namespace

class SdlTimer : public Timer {
 public:
  explicit SdlTimer(int timerId) : id(timerId) {}
  const int id;
  int64_t ticksAtLastWait = 0;
  std::unique_ptr<PeriodicClock> clock;
};

SdlFramework::SdlFramework(SdlTarget target) : target_(target) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) failureReason_ = SDL_GetError();
}

SdlFramework::~SdlFramework() {
  // Ticks must stop before SDL's event queue goes away, even where the game
  // still holds a timer.
  for (const auto& weak : timers_)
    if (auto timer = weak.lock()) timer->clock->Stop();
  CloseGraphics();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlFramework::CloseGraphics() {
  renderer_.reset();
  screen_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
}

bool SdlFramework::StartVideo() {
  if (videoStarted_) return true;
  // Without a GPU, OpenGL is a software rasteriser too, and a costlier one
  // than SDL's own: the window's surface stays in memory, drawn directly.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click that activates the window is a click in the game as well.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failureReason_ = SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  return true;
}

bool SdlFramework::Graphics(int width, int height, int depth, int, int) {
  CloseGraphics();
  if (target_ == SdlTarget::kOffscreen) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    screen_ = surface_;
    if (surface_) renderer_.reset(SDL_CreateSoftwareRenderer(surface_), SDL_DestroyRenderer);
  } else {
    if (!StartVideo()) return false;
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER) && !ShowsWindows(SDL_GetCurrentVideoDriver())) {
      failureReason_ = "no display to open a window on";
      return false;
    }
    const Uint32 flags = depth != 0 ? SDL_WINDOW_FULLSCREEN : 0;
    window_ = SDL_CreateWindow(appTitle_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window_) KeepWindowSurface();
  }
  if (!renderer_) {
    failureReason_ = SDL_GetError();
    CloseGraphics();
    return false;
  }
  if (window_) SDL_StartTextInput();
  ResetDrawingState();
  Cls();
  return true;
}

// SDL's software renderer made over the window's own surface: the frame is
// drawn where SDL_UpdateWindowSurface shows it from, and the surface is ours to
// write, as Cls does. The surface is replaced when the window changes size.
bool SdlFramework::KeepWindowSurface() {
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen && screen == screen_ && renderer_) return true;
  renderer_.reset();
  screen_ = screen;
  if (screen) renderer_.reset(SDL_CreateSoftwareRenderer(screen), SDL_DestroyRenderer);
  if (!renderer_) screen_ = nullptr;
  return renderer_ != nullptr;
}

// SDL's clear fills with non-temporal stores, which push the frame out of the
// cache just before every spark and glyph is blended onto it; ordinary stores
// leave it there. Surfaces of another depth are left to SDL.
void SdlFramework::Cls() {
  if (window_ && !KeepWindowSurface()) return;
  if (!renderer_) return;
  if (screen_->format->BytesPerPixel != 4 || SDL_MUSTLOCK(screen_)) {
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    return;
  }
  SDL_RenderFlush(renderer_.get());
  FillSurface(*screen_, SDL_MapRGBA(screen_->format, 0, 0, 0, 255));
}

void SdlFramework::Flip(int) {
  if (!renderer_) return;
  SDL_RenderFlush(renderer_.get());
  if (window_) SDL_UpdateWindowSurface(window_);
}

void SdlFramework::PrepareDrawColor() {
  const DrawMode mode = DrawModeFor(Blend());
  SDL_SetRenderDrawBlendMode(renderer_.get(), mode.blend);
  SDL_SetRenderDrawColor(renderer_.get(), ColorComponent(ColorRed()), ColorComponent(ColorGreen()),
                         ColorComponent(ColorBlue()), 255);
}

void SdlFramework::DrawImage(const TImage& image, float x, float y, int frame) {
  if (!renderer_ || !image || frame < 0 || frame >= image->frameCount) return;
  const DrawMode mode = DrawModeFor(Blend());
  const float left = x - image->handleX, top = y - image->handleY;
  SDL_Texture* texture = nullptr;
  SDL_Rect source{0, frame * image->height, image->width, image->height};
  SDL_FRect destination{PixelEdge(left), PixelEdge(top), float(image->width), float(image->height)};
  // The software renderer places textures on whole pixels only, so a filtered
  // picture between pixels is drawn from a copy resampled at that fraction.
  // One too big for copies at every fraction goes to the nearest whole pixel.
  if (image->filtered) {
    SubpixelEdge across = SubpixelEdgeOf(left), down = SubpixelEdgeOf(top);
    if (!DrawsBetweenPixels(*image)) {
      for (SubpixelEdge* edge : {&across, &down}) {
        if (edge->step * 2 >= kSubpixelSteps) edge->pixel += 1;
        edge->step = 0;
      }
    }
    destination.x = across.pixel;
    destination.y = down.pixel;
    if (across.step != 0 || down.step != 0) {
      texture = ShiftedFrameTexture(*image, frame, across.step, down.step, renderer_, mode.alpha);
      if (!texture) return;
      source = SDL_Rect{0, 0, image->width + (across.step != 0), image->height + (down.step != 0)};
      destination.w = float(source.w);
      destination.h = float(source.h);
    }
  }
  if (!texture) texture = ImageTexture(*image, renderer_, mode.alpha);
  if (!texture) return;
  SDL_SetTextureBlendMode(texture, mode.blend);
  SDL_SetTextureColorMod(texture, ColorComponent(ColorRed()), ColorComponent(ColorGreen()),
                         ColorComponent(ColorBlue()));
  SDL_RenderCopyF(renderer_.get(), texture, &source, &destination);
}

void SdlFramework::DrawText(const std::string& text, float x, float y) {
  if (!renderer_ || text.empty()) return;
  const ImageFont& font = CurrentFont();
  const DrawMode mode = DrawModeFor(Blend());
  const Uint8 red = ColorComponent(ColorRed()), green = ColorComponent(ColorGreen()),
              blue = ColorComponent(ColorBlue());
  GlyphTextures glyphs(font, renderer_, mode.alpha);
  float pen = x;
  for (unsigned char code : text) {
    const Glyph& glyph = font.glyphs[code];
    if (!glyph.present) continue;
    if (SDL_Texture* texture = glyphs.Texture(code)) {
      SDL_SetTextureBlendMode(texture, mode.blend);
      SDL_SetTextureColorMod(texture, red, green, blue);
      const SDL_FRect destination{PixelEdge(pen + glyph.left), PixelEdge(y + glyph.top), float(glyph.width),
                                  float(glyph.height)};
      SDL_RenderCopyF(renderer_.get(), texture, nullptr, &destination);
    }
    pen += glyph.advance;
  }
}

// Our own line stepping, so the last pixel is left out exactly when asked.
void SdlFramework::DrawLine(float x, float y, float x2, float y2, bool drawLastPixel) {
  constexpr float kFarthest = 1 << 20;  // keeps the stepping in int and its points few
  for (float coordinate : {x, y, x2, y2})
    if (!(std::abs(coordinate) < kFarthest)) return;
  if (!renderer_) return;
  int fromX = int(std::floor(x)), fromY = int(std::floor(y));
  const int toX = int(std::floor(x2)), toY = int(std::floor(y2));
  const int stepsX = std::abs(toX - fromX), stepsY = -std::abs(toY - fromY);
  const int directionX = fromX < toX ? 1 : -1, directionY = fromY < toY ? 1 : -1;
  std::vector<SDL_Point> points;
  points.reserve(size_t(std::max(stepsX, -stepsY)) + 1);
  int error = stepsX + stepsY;
  for (;;) {
    const bool last = fromX == toX && fromY == toY;
    if (!last || drawLastPixel) points.push_back(SDL_Point{fromX, fromY});
    if (last) break;
    const int doubled = 2 * error;
    if (doubled >= stepsY) error += stepsY, fromX += directionX;
    if (doubled <= stepsX) error += stepsX, fromY += directionY;
  }
  if (points.empty()) return;
  PrepareDrawColor();
  SDL_RenderDrawPoints(renderer_.get(), points.data(), int(points.size()));
}

TTimer SdlFramework::CreateTimer(double hertz) {
  const int period = TimerPeriodMs(hertz);
  const Uint32 type = TickEventType();
  if (period <= 0 || type == Uint32(-1)) {
    failureReason_ = "no timer ticks at " + std::to_string(hertz) + " Hz";
    return nullptr;
  }
  // SDL's video starts before our first thread: with a second thread alive,
  // libX11 reads its input method tables through locked stdio, several times
  // slower. A video system that fails here is reported by Graphics.
  if (target_ == SdlTarget::kWindow) StartVideo();
  auto timer = std::make_shared<SdlTimer>(nextTimerId++);
  // The clock's thread only queues an event; the ticks are counted on the
  // main thread as the event is handled.
  timer->clock = PeriodicClock::Start(period, [type, id = timer->id](int ticks) {
    SDL_Event event{};
    event.type = type;
    event.user.code = id;
    event.user.data1 = reinterpret_cast<void*>(intptr_t(ticks));
    SDL_PushEvent(&event);
  });
  if (!timer->clock) {
    failureReason_ = "the timer's thread did not start";
    return nullptr;
  }
  tickCounts_[timer->id] = 0;
  std::erase_if(timers_, [](const std::weak_ptr<SdlTimer>& weak) { return weak.expired(); });
  timers_.push_back(timer);
  return timer;
}

int SdlFramework::WaitTimer(const TTimer& timer) {
  auto* sdlTimer = dynamic_cast<SdlTimer*>(timer.get());
  if (!sdlTimer) return 0;
  const auto count = tickCounts_.find(sdlTimer->id);
  if (count == tickCounts_.end()) return 0;
  // Each round sleeps until an event arrives (one already queued counts), then
  // handles every waiting event; ticks counted so show in the tick count.
  do {
    SDL_Event event;
    const int64_t asleep = MonotonicMilliseconds();
    if (!SDL_WaitEvent(&event)) break;
    // SDL looks at the system's queue just before it hands out an event it had
    // to wait for; that look counts as this millisecond's, so the queries right
    // after the wait do not ask the X server again. An event already queued
    // comes at once and without a look: a wait that ends within the
    // millisecond it began counts none.
    if (const int64_t awake = MonotonicMilliseconds(); awake != asleep) lastSystemPump_ = awake;
    HandleEvent(event);
    PumpEvents();
  } while (count->second == sdlTimer->ticksAtLastWait);
  const int64_t ticks = count->second - sdlTimer->ticksAtLastWait;
  sdlTimer->ticksAtLastWait = count->second;
  return int(ticks);
}

int32_t SdlFramework::Millisecs() {
  return WrapMilliseconds(MonotonicMilliseconds());
}

// One look at the system's queue, then SDL's queue emptied: SDL_PollEvent would
// look at the system's queue again for every event. The game makes a dozen input
// queries a frame and each look asks the X server, so the system's queue is read
// at most once a millisecond; ticks and other events pushed inside the process
// are in SDL's queue and are seen at every query.
void SdlFramework::PumpEvents() {
  const int64_t now = MonotonicMilliseconds();
  if (now != lastSystemPump_) {
    SDL_PumpEvents();
    lastSystemPump_ = now;
  }
  SDL_Event events[16];
  int count = 0;
  while ((count = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
    for (int i = 0; i < count; ++i) HandleEvent(events[i]);
}

void SdlFramework::HandleEvent(const SDL_Event& event) {
  if (event.type == TickEventType()) {
    const auto count = tickCounts_.find(event.user.code);
    if (count != tickCounts_.end()) count->second += reinterpret_cast<intptr_t>(event.user.data1);
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      input_.CloseRequest();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) input_.CloseRequest();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        input_.FocusChange();
      break;
    case SDL_KEYDOWN: {
      const int key = VirtualKeyFromSdl(event.key.keysym);
      if (key) input_.KeyDown(key, event.key.repeat != 0);
      // A held Backspace goes on deleting, as in any text field.
      const int code = TypedControlCode(event.key.keysym.sym, event.key.keysym.mod);
      if (code) input_.TypeChar(code);
      break;
    }
    case SDL_TEXTINPUT:
      for (int code : DecodeUtf8(event.text.text)) input_.TypeChar(code);
      break;
    case SDL_MOUSEMOTION:
      input_.MouseMove(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      input_.MouseMove(event.button.x, event.button.y);
      if (const int button = MouseButtonFromSdl(event.button.button)) input_.MouseDown(button);
      break;
    case SDL_MOUSEBUTTONUP:
      input_.MouseMove(event.button.x, event.button.y);
      if (const int button = MouseButtonFromSdl(event.button.button)) input_.MouseUp(button);
      break;
    default:
      break;
  }
}

uint32_t SdlFramework::ReadPixel(int x, int y) {
  if (!renderer_) return 0;
  const SDL_Rect pixel{x, y, 1, 1};
  Uint32 argb = 0;
  if (SDL_RenderReadPixels(renderer_.get(), &pixel, SDL_PIXELFORMAT_ARGB8888, &argb, 4) != 0) return 0;
  return argb & 0xFFFFFF;
}

std::vector<uint32_t> SdlFramework::ReadScreen() {
  int width = 0, height = 0;
  if (!renderer_ || SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0) return {};
  std::vector<uint32_t> pixels(size_t(width) * height);
  if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
    return {};
  return pixels;
}
