// Preloaded into the game to make the replacement of "Highscore.dat" fail with
// EIO, as a failing disk would. Every other rename goes through to the C
// library. The game saves with rename(), which reaches the system without a
// call to renameat that could be caught here.
#include <dlfcn.h>
#include <errno.h>
#include <string.h>

extern "C" int rename(const char* from, const char* to) {
  const char* slash = to != nullptr ? strrchr(to, '/') : nullptr;
  if (to != nullptr && strcmp(slash != nullptr ? slash + 1 : to, "Highscore.dat") == 0) {
    errno = EIO;
    return -1;
  }
  static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(from, to);
}
