// Start-up with files that are not what they seem, and in places the system
// makes awkward: the game opens its window or says in one line why it cannot.
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>

#include "claimed_size_png.h"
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

// A font that opens and inks some characters but not all the menu needs.
TEST_F(LoadTest, FontInkingOnlyThePeriodStartsInTheBuiltInFont) {
  fs::copy_file(fs::path(PARTIAL_FONTS_DIR) / "only_period.ttf", copy_->Folder() / "font" / "comic.ttf",
                fs::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  EXPECT_TRUE(WaitFor(MenuInBuiltInFont, Milliseconds(1000))) << "the menu is not in the built-in font";
  EXPECT_EQ(game_->Stderr(), "") << "a font that draws too little is no failure";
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
    EXPECT_EQ(message, "Vorbel#67: cannot load the picture " + picture.string() + ": not a regular file\n");
    EXPECT_TRUE(IsFifo(picture));

    fs::remove(picture);
    fs::rename(saved, picture);
  }
}

TEST_F(LoadTest, PictureTooLargeEndsWithCodeOneSayingWhy) {
  struct Case {
    const char* name;
    uint32_t width, height;
    const char* why;
  };
  const Case cases[] = {
      {"Particle.png", 9000, 10, "too large at 9000 by 10 pixels, above 8192 a side"},
      {"Arrow2.png", 4097, 4096, "too large at 4097 by 4096 pixels, above 64 MB of pixels"},
  };
  for (const Case& c : cases) {
    const fs::path picture = copy_->Folder() / "gfx" / c.name;
    const std::string original = ReadFileBytes(picture);
    WriteFileBytes(picture, WithClaimedSize(original, c.width, c.height));

    game_ = std::make_unique<GameProcess>(*copy_);
    const std::optional<ExitStatus> status = game_->WaitForExit(Milliseconds(5000));
    ASSERT_TRUE(status) << "the game still runs 5 s after starting with " << c.width << " by " << c.height;
    EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
    EXPECT_EQ(game_->Stderr(), "Vorbel#67: cannot load the picture " + picture.string() + ": " + c.why + "\n");

    WriteFileBytes(picture, original);
  }
}

// A table whose first name never ends: reading it takes more memory than the
// game may have, and it ends saying so, leaving the table as it was.
TEST_F(LoadTest, OutOfMemoryReadingTheTableEndsWithOneLine) {
  // Holes read as zero bytes, which end a name: the name's bytes must be written.
  constexpr size_t kChunk = size_t(1) << 20, kChunks = 128;
  constexpr rlim_t kLimit = rlim_t(kChunk) * kChunks;
  const fs::path table = copy_->HighscoreFile();
  {
    const std::string chunk(kChunk, 'A');
    std::ofstream out(table, std::ios::binary);
    for (size_t i = 0; i < kChunks; ++i) out << chunk;
    ASSERT_TRUE(out.good());
  }
  const auto limited = [] {
    const rlimit limit{kLimit, kLimit};
    return setrlimit(RLIMIT_AS, &limit) == 0 && chdir("/") == 0;
  };
  game_ = std::make_unique<GameProcess>(*copy_, GameStart{.prepare = limited});
  const std::optional<ExitStatus> status = game_->WaitForExit(Milliseconds(60000));
  ASSERT_TRUE(status) << "the game still runs a minute after starting";
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  EXPECT_EQ(game_->Stderr(), "Vorbel#67: out of memory\n");
  EXPECT_EQ(fs::file_size(table), kChunk * kChunks);
}

class AwkwardPlaceTest : public WindowGameTest {
 protected:
  // Window up and the menu drawn in the game's font, then Escape ends the game with code 0.
  void RunsToTheMenu(const GameStart& start) {
    ASSERT_NO_FATAL_FAILURE(LaunchToMenu(start));
    EXPECT_FALSE(MenuInBuiltInFont(Grab())) << "the font was not found";
    EscapeEndsGame(Milliseconds(2000));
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

  ASSERT_NO_FATAL_FAILURE(RunsToTheMenu({.executable = "./vorbel67", .prepare = [&root] {
                                           if (chdir(root.c_str()) != 0) return false;
                                           for (int step = 0; step < kDeepSteps; ++step)
                                             if (chdir(kDeepStep.c_str()) != 0) return false;
                                           return true;
                                         }}));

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
    GameProcess probe(*copy_, {.executable = "/bin/true", .prepare = HideProc});
    const std::optional<ExitStatus> status = probe.WaitForExit(Milliseconds(5000));
    ASSERT_TRUE(status);
    if (!status->exited || status->code != 0) GTEST_SKIP() << "cannot hide /proc here (needs root)";
  }
  ASSERT_NO_FATAL_FAILURE(RunsToTheMenu({.prepare = [] { return HideProc() && chdir("/") == 0; }}));
}

}  // namespace
}  // namespace e2e
