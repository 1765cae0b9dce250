// Preloaded into a program (LD_PRELOAD), logs the time of every presented frame
// so that frame rates are counted from outside, with no change to the program.
// A frame is presented by SDL_RenderPresent (a renderer of SDL's over a window,
// as the floor's) or SDL_UpdateWindowSurface (a window's surface drawn by the
// program, as the game's); SDL's own call of the one from the other stays
// inside the library and is not logged twice.
// At exit the times (CLOCK_MONOTONIC, nanoseconds, as 64-bit integers) are
// written to the file named by PRESENT_LOG.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;
struct SDL_Window;

namespace {

// An hour at 62.5 frames a second; pages are only touched as frames are logged.
constexpr size_t kCapacity = 1 << 18;
int64_t presentTimes[kCapacity];
size_t presentCount = 0;

using PresentFunction = void (*)(SDL_Renderer*);
using UpdateFunction = int (*)(SDL_Window*);

__attribute__((destructor)) void WriteLog() {
  const char* path = std::getenv("PRESENT_LOG");
  if (!path) return;
  if (FILE* file = std::fopen(path, "wb")) {
    std::fwrite(presentTimes, sizeof presentTimes[0], presentCount < kCapacity ? presentCount : kCapacity, file);
    std::fclose(file);
  }
}

void LogPresent() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (presentCount < kCapacity) presentTimes[presentCount] = int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  ++presentCount;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto present = reinterpret_cast<PresentFunction>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  present(renderer);
  LogPresent();
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto update = reinterpret_cast<UpdateFunction>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
  const int result = update(window);
  LogPresent();
  return result;
}
