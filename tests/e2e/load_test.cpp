// Start-up with files that are not what they seem, and in places the system
// makes awkward: the game opens its window or says in one line why it cannot.
#include <X11/keysym.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "window_game_fixture.h"

namespace e2e {
namespace {

bool IsLabel(Rgb c) {
  return IsWhite(c) || IsHoverGrey(c);
}

// The menu's texts and where they start.
struct Label {
  std::string text;
  int x, y;
};
const Label kMenuLabels[] = {
    {"Vandro", 10, 10}, {"SINGLEPLAYER", 10, 100}, {"MULTIPLAYER", 10, 150}, {"HIGHSCORE", 10, 200}, {"EXIT", 10, 250},
};

// Every menu text inked, and only within the 8 by 16 cells of the built-in
// font: the game's own font draws each of them far wider and taller.
bool MenuInBuiltInFont(const Picture& picture) {
  for (const Label& label : kMenuLabels) {
    const Rect cells{label.x, label.y, label.x + 8 * int(label.text.size()), label.y + 16};
    const Rect row{0, std::max(0, label.y - 10), 300, label.y + 45};
    const int inCells = picture.Count(cells, IsLabel);
    if (inCells < 20 || picture.Count(row, IsLabel) != inCells) return false;
  }
  return true;
}

bool IsFifo(const fs::path& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A FIFO that no process holds open for reading refuses a writer that will not wait.
bool NobodyReads(const fs::path& fifo) {
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
  return writer < 0 && errno == ENXIO;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

using LoadTest = WindowGameTest;

TEST_F(LoadTest, FifoAsTheFontStartsInTheBuiltInFontAndIsLeftAlone) {
  const fs::path font = copy_->Folder() / "font" / "comic.ttf";
  fs::remove(font);
  ASSERT_EQ(mkfifo(font.c_str(), 0644), 0);

  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  EXPECT_TRUE(WaitFor(MenuInBuiltInFont, Milliseconds(1000))) << "the menu is not in the built-in font";
  EXPECT_TRUE(IsFifo(font));
  EXPECT_TRUE(NobodyReads(font)) << "the game holds the FIFO open";
  EXPECT_EQ(game_->Stderr(), "") << "a font that is not there is no failure";
  EscapeEndsGame();
  EXPECT_TRUE(IsFifo(font));
}

TEST_F(LoadTest, FontCutToAThirdStartsInTheBuiltInFont) {
  const fs::path font = copy_->Folder() / "font" / "comic.ttf";
  std::string bytes = ReadFileBytes(font);
  ASSERT_GT(bytes.size(), 10000u);
  bytes.resize(bytes.size() / 3);
  WriteFileBytes(font, bytes);

  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  EXPECT_TRUE(WaitFor(MenuInBuiltInFont, Milliseconds(1000))) << "the menu is not in the built-in font";
  // The buttons keep the built-in font's hit boxes: the far end of SINGLEPLAYER's box starts a game.
  x_->Click(kSingleplayerBox.right - 2, kSingleplayerBox.bottom - 2);
  EXPECT_TRUE(WaitFor([](const Picture& p) { return !ShowsMenu(p); }, Milliseconds(1000))) << "no game started";
  EscapeEndsGame();
}

TEST_F(LoadTest, WholeFontIsNotTheBuiltInFont) {
  // The check above tells the fonts apart.
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  EXPECT_FALSE(MenuInBuiltInFont(Grab()));
  EscapeEndsGame();
}

TEST_F(LoadTest, FifoAsAPictureEndsWithCodeOneNamingIt) {
  for (const char* name : {"Particle.png", "Arrow2.png"}) {
    const fs::path picture = copy_->Folder() / "gfx" / name;
    const fs::path saved = copy_->WorkRoot() / name;
    fs::rename(picture, saved);
    ASSERT_EQ(mkfifo(picture.c_str(), 0644), 0);

    game_ = std::make_unique<GameProcess>(*copy_);
    const std::optional<ExitStatus> status = game_->WaitForExit(Milliseconds(5000));
    ASSERT_TRUE(status) << "the game still runs 5 s after starting with a FIFO as " << picture;
    EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
    const std::string message = game_->Stderr();
    EXPECT_EQ(Lines(message), std::vector<std::string>{"Vorbel#67: cannot load the picture " + picture.string()});
    EXPECT_TRUE(!message.empty() && message.back() == '\n') << message;
    EXPECT_TRUE(IsFifo(picture));

    fs::remove(picture);
    fs::rename(saved, picture);
  }
}

// The game started from a folder the test names, without the help of
// GameProcess: as a player's shell would run it from a deep folder, or in a
// system without /proc.
class StartedGame {
 public:
  // Run in the child between fork and exec; false ends the child with code 125.
  using Prepare = std::function<bool()>;
  StartedGame(const fs::path& workRoot, const std::string& executable, const Prepare& prepare) {
    stderrPath_ = workRoot / "stderr.txt";
    const std::string stderrPath = stderrPath_.string();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, STDERR_FILENO);
      if (!prepare()) _exit(125);
      char* const argv[] = {const_cast<char*>(executable.c_str()), nullptr};
      execv(executable.c_str(), argv);
      _exit(127);
    }
  }
  ~StartedGame() {
    if (!status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  StartedGame(const StartedGame&) = delete;
  StartedGame& operator=(const StartedGame&) = delete;

  pid_t Pid() const { return pid_; }
  std::optional<ExitStatus> WaitForExit(Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? ExitStatus{true, WEXITSTATUS(status)} : ExitStatus{false, WTERMSIG(status)};
      } else if (Clock::now() >= deadline) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(Milliseconds(5));
      }
    }
    return status_;
  }
  std::string Stderr() const { return ReadFileBytes(stderrPath_); }

 private:
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  fs::path stderrPath_;
};

class AwkwardPlaceTest : public WindowGameTest {
 protected:
  // Window up and the menu drawn, then Escape ends the game with code 0.
  void RunsToTheMenu(StartedGame& game) {
    ASSERT_TRUE(x_->WaitForWindow("Vorbel#67", game.Pid(), Milliseconds(10000)))
        << "no window within 10 s; " << (game.WaitForExit(Milliseconds(0)) ? "the game ended" : "the game runs")
        << ", stderr: " << game.Stderr();
    x_->Focus();
    x_->MovePointer(kRestX, kRestY);
    EXPECT_TRUE(WaitFor(ShowsMenu, Milliseconds(3000))) << "no menu";
    EXPECT_FALSE(MenuInBuiltInFont(Grab())) << "the font was not found";
    Pause(Milliseconds(200));
    x_->PressKey(XK_Escape);
    const std::optional<ExitStatus> status = game.WaitForExit(Milliseconds(2000));
    ASSERT_TRUE(status) << "the game still runs after Escape";
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << ", stderr: " << game.Stderr();
  }
};

// Enough steps of 200 bytes to pass the system's path limit.
constexpr int kDeepSteps = 24;
const std::string kDeepStep(200, 'd');

TEST_F(AwkwardPlaceTest, InstalledDeeperThanThePathLimitStarts) {
  // Made, filled and removed one step at a time: no single call takes the whole path.
  const fs::path root = copy_->WorkRoot();
  ASSERT_EQ(chdir(root.c_str()), 0);
  for (int step = 0; step < kDeepSteps; ++step) {
    ASSERT_EQ(mkdir(kDeepStep.c_str(), 0755), 0);
    ASSERT_EQ(chdir(kDeepStep.c_str()), 0);
  }
  ASSERT_GT(root.string().size() + kDeepSteps * (kDeepStep.size() + 1), size_t(PATH_MAX));
  for (const char* part : {"vorbel67", "gfx", "font"})
    fs::copy(copy_->Folder() / part, part, fs::copy_options::recursive);
  ASSERT_EQ(chdir("/"), 0);

  {
    StartedGame game(root, "./vorbel67", [&root] {
      if (chdir(root.c_str()) != 0) return false;
      for (int step = 0; step < kDeepSteps; ++step)
        if (chdir(kDeepStep.c_str()) != 0) return false;
      return true;
    });
    ASSERT_NO_FATAL_FAILURE(RunsToTheMenu(game));
  }

  ASSERT_EQ(chdir(root.c_str()), 0);
  for (int step = 0; step < kDeepSteps; ++step) ASSERT_EQ(chdir(kDeepStep.c_str()), 0);
  std::error_code ignored;
  for (const char* part : {"vorbel67", "gfx", "font", "Highscore.dat"}) fs::remove_all(part, ignored);
  for (int step = 0; step < kDeepSteps; ++step) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(kDeepStep.c_str()), 0);
  }
  ASSERT_EQ(chdir("/"), 0);
}

// In a mount namespace of its own, so /proc goes for this process alone.
bool HideProc() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         umount2("/proc", MNT_DETACH) == 0 && access("/proc/self/exe", F_OK) != 0;
}

TEST_F(AwkwardPlaceTest, StartsWithoutProc) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers read their options and check for leaks through /proc";
#endif
  {
    StartedGame probe(copy_->WorkRoot(), "/bin/true", HideProc);
    const std::optional<ExitStatus> status = probe.WaitForExit(Milliseconds(5000));
    ASSERT_TRUE(status);
    if (!status->exited || status->code != 0) GTEST_SKIP() << "cannot hide /proc here (needs root)";
  }
  StartedGame game(copy_->WorkRoot(), copy_->Executable().string(), [] { return HideProc() && chdir("/") == 0; });
  ASSERT_NO_FATAL_FAILURE(RunsToTheMenu(game));
}

}  // namespace
}  // namespace e2e
