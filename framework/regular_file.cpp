#include "regular_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string RegularFileError(int error) {
  if (error == kNotRegularFile) return "not a regular file";
  return std::strerror(error);
}

int RegularFileRefusal(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return 0;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  return kNotRegularFile;
}

int OpenRegularFile(const std::string& path, int* error, int access) {
  // Opening some devices acts on them (a tape rewinds, a modem hangs up), so
  // their type is looked at first; the check after the open is the one that
  // counts, as the path may change in between.
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    *error = errno;
    return -1;
  }
  if (const int refusal = RegularFileRefusal(info); refusal != 0) {
    *error = refusal;
    return -1;
  }
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open itself.
  const int descriptor = open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    *error = errno;
    return -1;
  }
  int failure = 0;
  if (fstat(descriptor, &info) != 0)
    failure = errno;
  else
    failure = RegularFileRefusal(info);
  if (failure == 0) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) failure = errno;
  }
  if (failure != 0) {
    close(descriptor);
    *error = failure;
    return -1;
  }
  return descriptor;
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* bytes, int* error) {
  bytes->clear();
  const int descriptor = OpenRegularFile(path, error);
  if (descriptor < 0) return false;
  auto fail = [&](int failure) {
    close(descriptor);
    bytes->clear();
    *error = failure;
    return false;
  };
  struct stat info;
  if (fstat(descriptor, &info) != 0) return fail(errno);
  if (uint64_t(info.st_size) > maxBytes) return fail(EFBIG);
  // The size is a hint only: the file may grow or shrink while it is read, and
  // files of /proc say 0.
  bytes->reserve(size_t(info.st_size));
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = read(descriptor, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (got == 0) break;
    if (size_t(got) > maxBytes - bytes->size()) return fail(EFBIG);
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  close(descriptor);
  return true;
}
