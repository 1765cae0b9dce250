// Preloaded into the game to make the replacement of "Highscore.dat" fail with
// EIO, as a failing disk would, while VORBEL_FAULT_RENAME=1 is set. Every
// other rename goes through to the C library.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

bool FailsHere(const char* target) {
  const char* setting = getenv("VORBEL_FAULT_RENAME");
  if (setting == nullptr || strcmp(setting, "1") != 0 || target == nullptr) return false;
  const char* slash = strrchr(target, '/');
  return strcmp(slash != nullptr ? slash + 1 : target, "Highscore.dat") == 0;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
  if (FailsHere(to)) {
    errno = EIO;
    return -1;
  }
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  if (FailsHere(to)) {
    errno = EIO;
    return -1;
  }
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
  if (FailsHere(to)) {
    errno = EIO;
    return -1;
  }
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"
