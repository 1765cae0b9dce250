// The floor of the stack: a window like the game's that only clears and
// presents, paced and rendered as the game is, so the game's costs can be read
// against what the window alone costs. Runs until Escape, a close request or,
// given a number of seconds, until they have passed.
//
// floor_window [SECONDS [RENDER_DRIVER]]
// The driver is the game's, "software", unless another is named ("opengl"),
// to show what the game's choice saves.
#include <SDL.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr long kPeriodNs = 16'000'000;
constexpr long kNsPerSecond = 1'000'000'000;

// Ticks at absolute deadlines, start + n * 16 ms, so late wake-ups never add up
// to drift; a tick only queues an event.
void Tick(Uint32 tickEvent, const std::atomic<bool>& stopping) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  while (!stopping) {
    deadline.tv_nsec += kPeriodNs;
    if (deadline.tv_nsec >= kNsPerSecond) {
      deadline.tv_nsec -= kNsPerSecond;
      ++deadline.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    SDL_Event event{};
    event.type = tickEvent;
    SDL_PushEvent(&event);
  }
}

bool EndsTheLoop(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return true;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
  return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
  const std::string driver = argc > 2 ? argv[2] : "software";
  // The game's choices: SDL's own software renderer drawing into the window
  // surface, no OpenGL, no vsync.
  if (driver == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor_window: SDL did not start: %s\n", SDL_GetError());
    return 1;
  }
  // Made for OpenGL from the start: SDL would otherwise replace the window with a new one.
  const Uint32 windowFlags = driver.starts_with("opengl") ? SDL_WINDOW_OPENGL : 0;
  SDL_Window* window =
      SDL_CreateWindow("floor_window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 300, 300, windowFlags);
  const Uint32 flags = driver == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, flags) : nullptr;
  SDL_RendererInfo info{};
  if (renderer && (SDL_GetRendererInfo(renderer, &info) != 0 || driver != info.name)) {
    std::fprintf(stderr, "floor_window: no %s renderer\n", driver.c_str());
    return 1;
  }
  const Uint32 tickEvent = SDL_RegisterEvents(1);
  if (!renderer || tickEvent == Uint32(-1)) {
    std::fprintf(stderr, "floor_window: no window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }

  std::atomic<bool> stopping{false};
  std::thread ticker(Tick, tickEvent, std::cref(stopping));
  const Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000);
  bool running = true;
  while (running) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    // As the game's wait: sleep until an event, handle it, until a tick came.
    for (bool ticked = false; running && !ticked;) {
      SDL_Event event;
      if (!SDL_WaitEvent(&event))
        running = false;
      else if (event.type == tickEvent)
        ticked = true;
      else if (EndsTheLoop(event))
        running = false;
    }
    if (seconds > 0 && SDL_GetTicks64() >= end) running = false;
  }
  stopping = true;
  ticker.join();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
