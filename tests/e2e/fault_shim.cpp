// Preloaded into the game to make the replacement of "Highscore.dat" fail with
// EIO, as a failing disk would. Every other rename goes through to the C
// library. The game swaps the names with renameat2(), or renames with
// renameat() where the file system cannot swap them.
#include <dlfcn.h>
#include <errno.h>
#include <string.h>

namespace {

bool IsTheTable(const char* to) {
  const char* slash = to != nullptr ? strrchr(to, '/') : nullptr;
  return to != nullptr && strcmp(slash != nullptr ? slash + 1 : to, "Highscore.dat") == 0;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
  if (IsTheTable(to)) {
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

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  if (IsTheTable(to)) {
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
