// Preloaded into a program (LD_PRELOAD), logs the time of every presented frame
// so that frame rates are counted from outside, with no change to the program.
// At exit the times (CLOCK_MONOTONIC, nanoseconds, as 64-bit integers) are
// written to the file named by PRESENT_LOG.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;

namespace {

// An hour at 62.5 frames a second; pages are only touched as frames are logged.
constexpr size_t kCapacity = 1 << 18;
int64_t presentTimes[kCapacity];
size_t presentCount = 0;

using PresentFunction = void (*)(SDL_Renderer*);

__attribute__((destructor)) void WriteLog() {
  const char* path = std::getenv("PRESENT_LOG");
  if (!path) return;
  if (FILE* file = std::fopen(path, "wb")) {
    std::fwrite(presentTimes, sizeof presentTimes[0], presentCount < kCapacity ? presentCount : kCapacity, file);
    std::fclose(file);
  }
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto present = reinterpret_cast<PresentFunction>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  present(renderer);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (presentCount < kCapacity) presentTimes[presentCount] = int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  ++presentCount;
}
