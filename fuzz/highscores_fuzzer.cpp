// Any bytes as "Highscore.dat": loading them must not crash, and the table they
// give must survive a save and a fresh load unchanged, byte for byte on disk.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game.h"
#include "scripted_framework.h"

namespace fs = std::filesystem;

namespace {

fs::path workFolder;
int startFolder = -1;
int realStderr = -1;
int nullDevice = -1;

// The game warns on stderr about every short file; millions of those lines
// would bury libFuzzer's own output, so they go to /dev/null while it runs.
class QuietStderr {
 public:
  QuietStderr() { dup2(nullDevice, STDERR_FILENO); }
  ~QuietStderr() { dup2(realStderr, STDERR_FILENO); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
};

// The game opens "Highscore.dat" in the working folder. libFuzzer reads its
// corpus and writes its findings by the paths it was given, relative to where
// it started, so the private folder is the working folder only during a run.
class InWorkFolder {
 public:
  InWorkFolder() { fs::current_path(workFolder); }
  ~InWorkFolder() {
    if (fchdir(startFolder) != 0) std::abort();
  }
  InWorkFolder(const InWorkFolder&) = delete;
  InWorkFolder& operator=(const InWorkFolder&) = delete;
};

// Plain system calls: stream buffers would cost a sanitized allocation each time.
std::string ReadFile(const char* path) {
  std::string bytes;
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return bytes;
  char buffer[4096];
  for (ssize_t count; (count = read(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(count));
  close(file);
  return bytes;
}

void WriteFile(const char* path, const uint8_t* data, size_t size) {
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool written = file >= 0;
  for (size_t done = 0; written && done < size;) {
    const ssize_t count = write(file, data + done, size - done);
    written = count > 0;
    if (written) done += size_t(count);
  }
  if (file >= 0 && close(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "cannot write %s in %s\n", path, workFolder.c_str());
    std::abort();
  }
}

[[noreturn]] void Mismatch(const char* what, int entry) {
  std::fprintf(stderr, "highscore round trip: %s (entry %d)\n", what, entry);
  std::abort();
}

void RemoveWorkFolder() {
  std::error_code ignored;
  fs::remove_all(workFolder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every save syncs the file and its folder: in memory that costs nothing, on a disk it dominates.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "vorbel-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  workFolder = pattern;
  std::atexit(RemoveWorkFolder);
  startFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  realStderr = dup(STDERR_FILENO);
  nullDevice = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (startFolder < 0 || realStderr < 0 || nullDevice < 0) {
    std::perror("open");
    std::exit(1);
  }
  // A sanitizer report raised while stderr is quiet still reaches the terminal.
  __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(realStderr)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InWorkFolder inWorkFolder;
  WriteFile(kHighscoreFile, data, size);
  ScriptedFramework fw;
  Game first(fw);
  Game second(fw);
  std::string saved, savedAgain;
  {
    QuietStderr quiet;
    first.LoadHighscores();
    first.SaveHighscores();
    saved = ReadFile(kHighscoreFile);
    second.LoadHighscores();
    second.SaveHighscores();
    savedAgain = ReadFile(kHighscoreFile);
  }

  size_t nameBytes = 0;
  for (int i = 0; i < kHighscoreCount; ++i) {
    const std::string& name = first.HighscoreNames[i];
    // The reader ends a name at LF or NUL and drops CR, so none can be in a name it gave.
    if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) Mismatch("CR, LF or NUL in a read name", i);
    if (second.HighscoreNames[i] != name) Mismatch("name changed", i);
    if (second.HighscoreScores[i] != first.HighscoreScores[i]) Mismatch("score changed", i);
    nameBytes += name.size();
  }
  // Each record is the name, CR LF and four score bytes.
  if (saved.size() != nameBytes + 6 * kHighscoreCount) Mismatch("saved file has the wrong size", -1);
  if (savedAgain != saved) Mismatch("saving the reloaded table gave other bytes", -1);
  return 0;
}
