#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string RegularFileError(int error) {
  if (error == kNotRegularFile) return "not a regular file";
  return std::strerror(error);
}

int OpenRegularFile(const std::string& path, int* error) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open itself.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    *error = errno;
    return -1;
  }
  struct stat info;
  int failure = 0;
  if (fstat(descriptor, &info) != 0)
    failure = errno;
  else if (S_ISDIR(info.st_mode))
    failure = EISDIR;
  else if (!S_ISREG(info.st_mode))
    failure = kNotRegularFile;
  else {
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
  const int descriptor = OpenRegularFile(path, error);
  if (descriptor < 0) return false;
  bytes->clear();
  struct stat info;
  if (fstat(descriptor, &info) == 0 && uint64_t(info.st_size) > maxBytes) {
    close(descriptor);
    *error = EFBIG;
    return false;
  }
  // The size is a hint only: the file may grow or shrink while it is read.
  bytes->reserve(size_t(info.st_size));
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = read(descriptor, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      close(descriptor);
      return false;
    }
    if (got == 0) break;
    if (bytes->size() + size_t(got) > maxBytes) {
      close(descriptor);
      *error = EFBIG;
      return false;
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  close(descriptor);
  return true;
}
