#include "working_folder.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "portable_path.h"

namespace {

bool EnterStepByStep(const std::string& path, int* error) {
  if (path[0] == '/' && chdir("/") != 0) {
    *error = errno;
    return false;
  }
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(start, end - start);
    start = end + 1;
    if (step.empty()) continue;
    if (chdir(step.c_str()) != 0) {
      *error = errno;
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ExecutablePath(const std::string& procLink, int* error) {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = readlink(procLink.c_str(), path.data(), path.size());
    if (length < 0) break;
    if (size_t(length) < path.size()) {
      path.resize(size_t(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
  *error = errno;
  // The name the kernel ran, relative to the folder the program started in,
  // which is still the working folder at this point.
  const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started != nullptr && *started != '\0') return started;
  return {};
}

bool EnterFolder(const std::string& path, int* error) {
  if (path.empty()) {
    *error = ENOENT;
    return false;
  }
  if (chdir(path.c_str()) == 0) return true;
  *error = errno;
  if (*error != ENAMETOOLONG) return false;
  // Each step is short; the way back is kept in case one fails.
  const int previous = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (EnterStepByStep(path, error)) {
    if (previous >= 0) close(previous);
    return true;
  }
  if (previous >= 0) {
    // The step that failed is what the caller hears of, not the way back.
    [[maybe_unused]] const int back = fchdir(previous);
    close(previous);
  }
  return false;
}

bool SetWorkingFolderToExecutable(std::string* failure) {
  int error = 0;
  const std::string executable = ExecutablePath("/proc/self/exe", &error);
  if (executable.empty()) {
    *failure = std::string("cannot find the folder of the executable: ") + std::strerror(error);
    return false;
  }
  return EnterFolderOf(executable, failure);
}

bool EnterFolderOf(const std::string& executable, std::string* failure) {
  const std::string folder = FolderOf(executable);
  int error = 0;
  if (!EnterFolder(folder, &error)) {
    *failure = "cannot enter the folder " + folder + ": " + std::strerror(error);
    return false;
  }
  return true;
}
