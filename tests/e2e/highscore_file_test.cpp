// "Highscore.dat" as players' machines may have it: something that is not a
// file, a link to a table kept elsewhere, a table mounted over the name, or a
// link another user planted in a shared folder.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "highscore_table.h"
#include "ordinary_user.h"
#include "window_game_fixture.h"

namespace e2e {
namespace {

using HighscoreFileTest = WindowGameTest;

// A bind remount sets every per-mount flag anew: these keep what the folder had.
unsigned long MountFlagsOf(const fs::path& folder) {
  struct statvfs mounted {};
  if (statvfs(folder.c_str(), &mounted) != 0) return 0;
  unsigned long flags = 0;
  if (mounted.f_flag & ST_RDONLY) flags |= MS_RDONLY;
  if (mounted.f_flag & ST_NOSUID) flags |= MS_NOSUID;
  if (mounted.f_flag & ST_NODEV) flags |= MS_NODEV;
  if (mounted.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  return flags;
}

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

// Debian's fs.protected_symlinks refuses to follow a link that another user
// planted in a sticky shared folder; a nosymfollow mount of the game's folder
// refuses every link there, so the test does not depend on the machine's setting.
TEST_F(HighscoreFileTest, LinkPlantedInASharedFolderLeavesThePlayersFileAlone) {
  const std::string folder = copy_->Folder().string();
  const std::string table = copy_->HighscoreFile().string();
  // In the game's child, between fork and exec: a mount namespace of its own
  // keeps the mount away from everything else; then the child becomes the player.
  const auto sharedFolderAsPlayer = [folder, flags = MountFlagsOf(copy_->Folder())] {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_NOSYMFOLLOW | flags, nullptr) == 0 &&
           setgroups(0, nullptr) == 0 && setgid(kOrdinaryGroup) == 0 && setuid(kOrdinaryUser) == 0 && chdir("/") == 0;
  };
  {
    GameProcess probe(*copy_, {.executable = "/bin/true", .prepare = sharedFolderAsPlayer});
    const std::optional<ExitStatus> status = probe.WaitForExit(Milliseconds(5000));
    ASSERT_TRUE(status);
    if (!status->exited || status->code != 0)
      GTEST_SKIP() << "cannot mount nosymfollow or become another user here (needs root)";
  }

  // The player's own file in a folder of the player's, away from the game.
  const fs::path home = copy_->WorkRoot() / "home";
  const fs::path report = home / "report";
  const std::string reportBytes = "the player's own report\n";
  fs::create_directory(home);
  WriteFileBytes(report, reportBytes);
  ASSERT_NO_FATAL_FAILURE(GiveToOrdinaryUser(home.c_str()));
  ASSERT_NO_FATAL_FAILURE(GiveToOrdinaryUser(report.c_str()));
  struct stat reportBefore {};
  ASSERT_EQ(lstat(report.c_str(), &reportBefore), 0);
  // The game's folder is shared by everyone, as /tmp is; the table in it is the player's.
  WriteFileBytes(copy_->HighscoreFile(), FileBytes(DefaultTable()));
  ASSERT_NO_FATAL_FAILURE(GiveToOrdinaryUser(table.c_str()));
  ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
  // The player passes through the work root to both folders.
  ASSERT_EQ(chmod(copy_->WorkRoot().c_str(), 0711), 0);

  ASSERT_NO_FATAL_FAILURE(LaunchToMenu({.prepare = sharedFolderAsPlayer}));
  const std::string process = "/proc/" + std::to_string(game_->Pid());
  struct stat player {};
  ASSERT_EQ(stat(process.c_str(), &player), 0);
  ASSERT_EQ(player.st_uid, kOrdinaryUser) << "the game does not run as the player";

  // After the game has read its table, another user puts a link to the
  // player's file in its place.
  ASSERT_TRUE(fs::remove(copy_->HighscoreFile()));
  fs::create_symlink(report, copy_->HighscoreFile());
  struct stat linkBefore {};
  ASSERT_EQ(lstat(table.c_str(), &linkBefore), 0);
  // Seen through the game's own mounts, the system itself refuses the link.
  const int opened = open((process + "/root" + table).c_str(), O_RDONLY | O_CLOEXEC);
  const int openError = errno;
  if (opened >= 0) close(opened);
  ASSERT_EQ(opened, -1) << "the game's folder follows links";
  ASSERT_EQ(openError, ELOOP) << std::strerror(openError);

  StartGame();
  const int hits = 11;
  ASSERT_NO_FATAL_FAILURE(HitSlowlyUntilResults(hits));
  ASSERT_NO_FATAL_FAILURE(EnterHighscoreName("Bot"));
  EscapeEndsGame();

  EXPECT_EQ(game_->Stderr(),
            "warning: cannot save the highscores to " + table + ": Too many levels of symbolic links\n");
  EXPECT_EQ(OnDisk(report), "file " + reportBytes);
  struct stat reportAfter {};
  ASSERT_EQ(lstat(report.c_str(), &reportAfter), 0);
  EXPECT_EQ(reportAfter.st_ino, reportBefore.st_ino) << "the player's file was replaced";
  EXPECT_EQ(OnDisk(copy_->HighscoreFile()), "link -> " + report.string());
  struct stat linkAfter {};
  ASSERT_EQ(lstat(table.c_str(), &linkAfter), 0);
  EXPECT_EQ(linkAfter.st_ino, linkBefore.st_ino) << "the link was replaced";
  EXPECT_EQ(FolderEntries(copy_->Folder()), (std::vector<std::string>{"Highscore.dat", "font", "gfx", "vorbel67"}));
  EXPECT_EQ(FolderEntries(home), std::vector<std::string>{"report"});
}

}  // namespace
}  // namespace e2e
