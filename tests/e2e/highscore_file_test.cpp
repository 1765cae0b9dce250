// "Highscore.dat" as players' machines may have it: something that is not a
// file, a link to a table kept elsewhere, or a table mounted over the name.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "highscore_table.h"
#include "window_game_fixture.h"

namespace e2e {
namespace {

using HighscoreFileTest = WindowGameTest;

TEST_F(HighscoreFileTest, FifoInPlaceOfTheTableNeitherBlocksNorIsReplaced) {
  const std::string fifo = copy_->HighscoreFile().string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(lstat(fifo.c_str(), &before), 0);

  // Launch gives the window 10 s; a FIFO opened for reading would hold it back for ever.
  const Clock::time_point started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  EXPECT_LT(Since(started).count(), 5000) << "ms to the menu";
  EXPECT_EQ(game_->Stderr(),
            "warning: cannot read the highscores from " + fifo + ": not a regular file; the default table is used\n");

  // The table screen shows the default table, read from memory.
  x_->Click(CentreX(kHighscoreBox), CentreY(kHighscoreBox));
  ASSERT_TRUE(WaitFor(ShowsTable, Milliseconds(2000))) << "no table after HIGHSCORE";
  EscapeEndsGame();

  struct stat after {};
  ASSERT_EQ(lstat(fifo.c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(FolderEntries(copy_->Folder()), (std::vector<std::string>{"Highscore.dat", "font", "gfx", "vorbel67"}));
}

TEST_F(HighscoreFileTest, NewHighscoreLandsInALinkedTable) {
  const fs::path shared = copy_->WorkRoot() / "shared";
  fs::create_directory(shared);
  WriteFileBytes(shared / "table.dat", FileBytes(DefaultTable()));
  fs::create_symlink("../shared/table.dat", copy_->HighscoreFile());

  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  StartGame();
  const int hits = 11;
  ASSERT_NO_FATAL_FAILURE(HitSlowlyUntilResults(hits));
  ASSERT_NO_FATAL_FAILURE(EnterHighscoreName("Bot"));
  EscapeEndsGame();

  EXPECT_EQ(OnDisk(copy_->HighscoreFile()), "link -> ../shared/table.dat");
  EXPECT_EQ(Readable(ReadFileBytes(shared / "table.dat")),
            Readable(FileBytes(WithEntry(DefaultTable(), {"Bot", hits}))))
      << "after " << hits << " hits";
  EXPECT_EQ(FolderEntries(shared), std::vector<std::string>{"table.dat"});
  EXPECT_EQ(game_->Stderr(), "");
}

// A container mounts the table kept outside over "Highscore.dat": the name
// cannot be renamed over, but the file itself takes the new table.
TEST_F(HighscoreFileTest, TableMountedOverTheNameTakesANewHighscore) {
  const fs::path kept = copy_->WorkRoot() / "kept.dat";
  WriteFileBytes(kept, FileBytes(DefaultTable()));
  WriteFileBytes(copy_->HighscoreFile(), "beneath the mount");
  // In the game's child, between fork and exec: a mount namespace of its own
  // keeps the mount away from everything else on the machine.
  const auto mountTable = [source = kept.string(), table = copy_->HighscoreFile().string()] {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(source.c_str(), table.c_str(), nullptr, MS_BIND, nullptr) == 0 && chdir("/") == 0;
  };
  {
    GameProcess probe(*copy_, {.executable = "/bin/true", .prepare = mountTable});
    const std::optional<ExitStatus> status = probe.WaitForExit(Milliseconds(5000));
    ASSERT_TRUE(status);
    if (!status->exited || status->code != 0) GTEST_SKIP() << "cannot mount a file here (needs root)";
  }

  ASSERT_NO_FATAL_FAILURE(LaunchToMenu({.prepare = mountTable}));
  StartGame();
  const int hits = 11;
  ASSERT_NO_FATAL_FAILURE(HitSlowlyUntilResults(hits));
  ASSERT_NO_FATAL_FAILURE(EnterHighscoreName("Bot"));
  EscapeEndsGame();

  EXPECT_EQ(Readable(ReadFileBytes(kept)), Readable(FileBytes(WithEntry(DefaultTable(), {"Bot", hits}))))
      << "after " << hits << " hits";
  EXPECT_EQ(ReadFileBytes(copy_->HighscoreFile()), "beneath the mount");
  EXPECT_EQ(FolderEntries(copy_->Folder()), (std::vector<std::string>{"Highscore.dat", "font", "gfx", "vorbel67"}));
  EXPECT_EQ(game_->Stderr(), "");
}

}  // namespace
}  // namespace e2e
