// The game as a process: a private copy of its folder, started with fork/exec,
// watched until it ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "file_bytes.h"

namespace e2e {

namespace fs = std::filesystem;

// A fresh temporary folder holding a copy of the built game (executable, gfx/,
// font/), so every run starts without "Highscore.dat" and writes only there.
class GameCopy {
 public:
  // Copies from the folder of the built game; throws std::runtime_error when it cannot.
  explicit GameCopy(const fs::path& builtGameFolder);
  ~GameCopy();
  GameCopy(const GameCopy&) = delete;
  GameCopy& operator=(const GameCopy&) = delete;

  // The game's own folder, where the executable lies and "Highscore.dat" goes.
  const fs::path& Folder() const { return folder_; }
  fs::path Executable() const { return folder_ / "vorbel67"; }
  fs::path HighscoreFile() const { return folder_ / "Highscore.dat"; }
  // Beside the game folder: where the game's output and our screenshots go.
  const fs::path& WorkRoot() const { return root_; }
  // Leave the files in place after the test, for a look at what went wrong.
  void Keep() { keep_ = true; }

 private:
  fs::path root_;
  fs::path folder_;
  bool keep_ = false;
};

struct ExitStatus {
  bool exited = false;  // false: killed by a signal
  int code = 0;         // the exit code, or the signal
  std::string Describe() const;
};

// How a GameProcess starts; the defaults start the copied game from "/".
struct GameStart {
  // Each "NAME=value" adds to or replaces a variable of the test's environment.
  std::vector<std::string> extraEnvironment = {};
  // Empty: the copy's executable. A relative path counts from where prepare left the child.
  std::string executable = {};
  // Runs in the child between fork and exec; false ends the child with code
  // 125. Empty: change to "/", so the game must find its files by itself.
  std::function<bool()> prepare = {};
};

class GameProcess {
 public:
  // Starts the program with the environment of the test (DISPLAY included) as
  // start says; its stdout and stderr go to files beside the game folder.
  explicit GameProcess(const GameCopy& copy, const GameStart& start = {});
  // Kills the game when it still runs.
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  // The exit status once the process has ended, nothing when the time ran out.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout);
  std::string Stderr() const;
  // Resident memory from /proc/<pid>/status, in kB; nothing when unreadable.
  std::optional<long> ResidentKilobytes() const;

 private:
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  fs::path stderrPath_;
};

}  // namespace e2e
