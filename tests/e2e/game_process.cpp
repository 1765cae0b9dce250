/*
 * Runs the game as a child process on a private temporary copy of its folder. GameCopy makes the
 * copy under the system temp folder and removes it on destruction unless Keep was called.
 * GameProcess builds the environment before fork and sends the child's output to files beside the
 * copy. The child then runs the start hook or changes to "/", and execs. Running polls with
 * waitpid and caches the first status it gets, which WaitForExit, the destructor and later calls
 * reuse, since a child can be reaped only once.
 */
#include "game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

GameCopy::GameCopy(const fs::path& builtGameFolder) {
  const fs::path base = fs::temp_directory_path();
  std::string pattern = (base / "vorbel67-e2e-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, which is why pattern is a writable string that is read
  // again afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder under " + base.string());
  // canonical resolves any links in the temp path, so every path handed out from here on is
  // absolute.
  root_ = fs::canonical(pattern);
  folder_ = root_ / "game";
  fs::create_directory(folder_);
  // Copies, not links: the game takes the folder of its executable as its own.
  fs::copy_file(builtGameFolder / "vorbel67", folder_ / "vorbel67");
  fs::copy(builtGameFolder / "gfx", folder_ / "gfx", fs::copy_options::recursive);
  fs::copy(builtGameFolder / "font", folder_ / "font", fs::copy_options::recursive);
}

GameCopy::~GameCopy() {
  if (keep_) return;
  std::error_code ignored;
  // Errors are swallowed through the error_code, so the destructor does not throw.
  fs::remove_all(root_, ignored);
}

std::string ExitStatus::Describe() const {
  return exited ? "exit code " + std::to_string(code) : "killed by signal " + std::to_string(code);
}

namespace {

std::string VariableName(const std::string& entry) {
  // With no '=' present, find gives npos and the whole entry counts as the name.
  return entry.substr(0, entry.find('='));
}

// Built before fork, so the child only calls what is safe between fork and exec.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string name = VariableName(*entry);
    const bool replaced =
        std::any_of(extra.begin(), extra.end(), [&](const std::string& e) { return VariableName(e) == name; });
    // Drops any inherited variable that an extra entry names. An extra "ASAN_OPTIONS=..."
    // therefore replaces the inherited one, and each name appears once.
    if (!replaced) entries.emplace_back(*entry);
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

}  // namespace

GameProcess::GameProcess(const GameCopy& copy, const GameStart& start) {
  stderrPath_ = copy.WorkRoot() / "stderr.txt";
  const std::string executable = start.executable.empty() ? copy.Executable().string() : start.executable;
  const std::string stdoutPath = (copy.WorkRoot() / "stdout.txt").string();
  const std::string stderrPath = stderrPath_.string();
  const std::vector<std::string> environment = Environment(start.extraEnvironment);
  std::vector<char*> envp;
  // envp points into environment's strings, and the child sees them in its copy of this frame
  // until execve.
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed open leaves the inherited stream in place.
    if (out >= 0) dup2(out, STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    // Exit code 125 means prepare or chdir failed and 127 means execve failed, so a test can tell
    // which step broke.
    if (start.prepare ? !start.prepare() : chdir("/") != 0) _exit(125);
    char* const argv[] = {const_cast<char*>(executable.c_str()), nullptr};
    execve(executable.c_str(), argv, envp.data());
    _exit(127);
  }
}

GameProcess::~GameProcess() {
  if (Running()) {
    // SIGKILL followed by a blocking waitpid reaps the child, so none outlives the object.
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool GameProcess::Running() {
  // A cached status is returned at once, since waitpid on an already reaped pid would fail.
  if (status_) return false;
  int status = 0;
  const pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result == 0) return true;
  if (result == pid_) {
    status_ = WIFEXITED(status) ? ExitStatus{true, WEXITSTATUS(status)} : ExitStatus{false, WTERMSIG(status)};
  } else {
    // Any other result, such as a waitpid error, is recorded as ended with exited false and code
    // 0.
    status_ = ExitStatus{false, 0};
  }
  return false;
}

std::optional<ExitStatus> GameProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    // The deadline is checked between 5 ms polls, so the wait can run past the timeout by about
    // one poll.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

std::string GameProcess::Stderr() const {
  return ReadFileBytes(stderrPath_);
}

std::optional<long> GameProcess::ResidentKilobytes() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // rfind at position 0 tests for a prefix. The number after "VmRSS:" is the value in kB.
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      long kilobytes = 0;
      if (fields >> kilobytes) return kilobytes;
    }
  }
  // Nothing is returned when the /proc entry is gone or no VmRSS line holds a number.
  return std::nullopt;
}

}  // namespace e2e
