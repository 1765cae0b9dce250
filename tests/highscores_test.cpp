/*
 * Tests loading, checking, inserting and saving the nine-entry highscore table in Highscore.dat.
 * Each record is a name line followed by a 4-byte score, and each default record takes 12 bytes.
 * LoadHighscores reads the file, or writes the default table when the file is missing or empty.
 * InsertHighscore places the entry and saves at once. Each HighscoresTest helper captures stderr
 * so a warning can be compared exactly, and TearDown clears any injected stream faults. The cases
 * cover short and trailing data, unwritable files and folders, links, and tables that cannot be
 * read, which are then never overwritten.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "game.h"
#include "game_fixture.h"
#include "highscore_records.h"
#include "ordinary_user.h"
#include "own_mounts.h"
#include "stream.h"
#include "stream_faults.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The file a start without "Highscore.dat" writes, as the format lays it out.
const std::string kDefaultFile =
    "\x4E\x4F\x42\x4F\x44\x59\x0D\x0A\x32\x00\x00\x00"
    "\x4E\x4F\x42\x4F\x44\x59\x0D\x0A\x2D\x00\x00\x00"
    "\x4E\x4F\x42\x4F\x44\x59\x0D\x0A\x28\x00\x00\x00"
    "\x4E\x4F\x42\x4F\x44\x59\x0D\x0A\x23\x00\x00\x00"
    "\x4E\x4F\x42\x4F\x44\x59\x0D\x0A\x1E\x00\x00\x00"
    "\x4E\x4F\x42\x4F\x44\x59\x0D\x0A\x19\x00\x00\x00"
    "\x4E\x4F\x42\x4F\x44\x59\x0D\x0A\x14\x00\x00\x00"
    "\x4E\x4F\x42\x4F\x44\x59\x0D\x0A\x0F\x00\x00\x00"
    "\x4E\x4F\x42\x4F\x44\x59\x0D\x0A\x0A\x00\x00\x00"s;

// The default file's records from entry `first` on, `count` of them.
std::string DefaultRecords(int first, int count) {
  // Record i starts at byte 12 * i, so DefaultRecords(1, 8) is bytes 12 to 107: every default
  // entry but the first.
  return kDefaultFile.substr(first * 12, count * 12);
}

// Counts newline characters, used to require that a warning is exactly one line.
int Lines(const std::string& text) {
  return int(std::count(text.begin(), text.end(), '\n'));
}

const std::array<std::string, 9> kNobody = {"NOBODY", "NOBODY", "NOBODY", "NOBODY", "NOBODY",
                                            "NOBODY", "NOBODY", "NOBODY", "NOBODY"};
const std::array<int32_t, 9> kDefaultScores = {50, 45, 40, 35, 30, 25, 20, 15, 10};

class HighscoresTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearStreamFaults(); }

  // Each returns what the operation printed on stderr.
  std::string Load() {
    testing::internal::CaptureStderr();
    game.LoadHighscores();
    return testing::internal::GetCapturedStderr();
  }
  std::string Insert(const std::string& name, int32_t points) {
    testing::internal::CaptureStderr();
    game.InsertHighscore(name, points);
    return testing::internal::GetCapturedStderr();
  }
  std::string Save() {
    testing::internal::CaptureStderr();
    game.SaveHighscores();
    return testing::internal::GetCapturedStderr();
  }

  void SetTable(const std::array<std::string, 9>& names, const std::array<int32_t, 9>& scores) {
    game.HighscoreNames = names;
    game.HighscoreScores = scores;
  }

  TempGameFolder folder{false};
  ScriptedFramework fw;
  Game game{fw};
};

// Loading in an empty folder prints nothing, writes the default file, fills the table from it and
// leaves no other entry in the folder.
TEST_F(HighscoresTest, StartWithoutFileWritesTheDefaultFile) {
  EXPECT_EQ(Load(), "");
  EXPECT_EQ(ReadFileBytes("Highscore.dat"), kDefaultFile);
  EXPECT_EQ(game.HighscoreNames, kNobody);
  EXPECT_EQ(game.HighscoreScores, kDefaultScores);
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"Highscore.dat"});
}

// The file's time is set back a day so any rewrite would show in last_write_time; loading a valid
// file must only read it.
TEST_F(HighscoresTest, DefaultFileReadsBackAndIsLeftAlone) {
  WriteFileBytes("Highscore.dat", kDefaultFile);
  fs::last_write_time("Highscore.dat", fs::last_write_time("Highscore.dat") - std::chrono::hours(24));
  const auto written = fs::last_write_time("Highscore.dat");
  EXPECT_EQ(Load(), "");
  EXPECT_EQ(game.HighscoreNames, kNobody);
  EXPECT_EQ(game.HighscoreScores, kDefaultScores);
  EXPECT_EQ(game.HighscoreScores[8], 10) << "score bytes 0A 00 00 00 are a number, not a line end";
  EXPECT_EQ(fs::last_write_time("Highscore.dat"), written);
}

// Entries are used in file order even when unsorted or negative; nothing re-sorts them on load.
TEST_F(HighscoresTest, TableIsUsedInTheFileOrder) {
  std::string file = HighscoreRecord("low", 10) + HighscoreRecord("neg", -3) + HighscoreRecord("high", 99);
  for (int i = 3; i < 9; ++i) file += HighscoreRecord("x", 1000 + i);
  WriteFileBytes("Highscore.dat", file);
  Load();
  EXPECT_EQ(game.HighscoreNames[0], "low");
  EXPECT_EQ(game.HighscoreNames[2], "high");
  EXPECT_EQ(game.HighscoreScores, (std::array<int32_t, 9>{10, -3, 99, 1003, 1004, 1005, 1006, 1007, 1008}));
}

// Entry 0's name line as it stands in a file, the name it reads as, and the
// record the next save writes for it.
TEST_F(HighscoresTest, NameLinesReadAndSaveBack) {
  // Each case writes entry 0 with score 77 in front of default entries 1 to 8; the line shows that
  // LF ends a name, CR is dropped anywhere, NUL cuts the name, and bytes 0x80 to 0xFF and blanks
  // are kept, and Save writes the name back as read.
  std::string highBytes;
  for (int code = 0x80; code <= 0xFF; ++code) highBytes.push_back(char(code));
  struct Case {
    const char* what;
    std::string line;
    std::string name;
  } cases[] = {
      {"CR LF", "ANNA\r\n", "ANNA"},     {"LF alone", "ANNA\n", "ANNA"},
      {"CR inside", "A\rB\r\n", "AB"},   {"NUL ends the name", "AB\0"s, "AB"},
      {"empty name", "\r\n", ""},        {"bytes 80 to FF", highBytes + "\r\n", highBytes},
      {"blanks only", "   \r\n", "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("Highscore.dat", c.line + ScoreBytes(77) + DefaultRecords(1, 8));
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(game.HighscoreNames[0], c.name);
    EXPECT_EQ(game.HighscoreScores[0], 77);
    EXPECT_EQ(game.HighscoreNames[1], "NOBODY");
    EXPECT_EQ(game.HighscoreScores[1], 45);
    EXPECT_EQ(Save(), "");
    EXPECT_EQ(ReadFileBytes("Highscore.dat"), HighscoreRecord(c.name, 77) + DefaultRecords(1, 8));
  }
}

// Only nine records are read; whatever follows them is ignored and is gone after the next save.
TEST_F(HighscoresTest, BytesAfterTheNinthRecordAreIgnoredAndDroppedAtTheNextSave) {
  WriteFileBytes("Highscore.dat", kDefaultFile + "EXTRA\r\n\x63\x00\x00\x00junk"s);
  EXPECT_EQ(Load(), "");
  EXPECT_EQ(game.HighscoreNames, kNobody);
  EXPECT_EQ(game.HighscoreScores, kDefaultScores);
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadFileBytes("Highscore.dat"), kDefaultFile);
}

// An entry counts only when its score is complete, so a name without line end or a partial score
// leaves that entry and all later ones empty with score 0; there is one warning naming the file,
// and the file is left untouched.
TEST_F(HighscoresTest, ShortFileKeepsItsWholeEntriesAndStaysUntouched) {
  struct Case {
    const char* what;
    std::string bytes;
    int wholeEntries;
  } cases[] = {
      {"ends inside the first name", "NOB", 0},
      {"ends inside the third name", DefaultRecords(0, 2) + "NOB", 2},
      {"ends after a name without its line end", DefaultRecords(0, 3) + "NOBODY", 3},
      {"ends inside the fifth score", DefaultRecords(0, 4) + "NOBODY\r\n\x1E\x00"s, 4},
      {"ends after the eighth record", DefaultRecords(0, 8), 8},
      {"ends inside the ninth score", DefaultRecords(0, 8) + "NOBODY\r\n\x0A\x00\x00"s, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("Highscore.dat", c.bytes);
    const std::string warning = Load();
    EXPECT_EQ(Lines(warning), 1) << warning;
    EXPECT_NE(warning.find("Highscore.dat"), std::string::npos) << warning;
    for (int i = 0; i < 9; ++i) {
      const bool whole = i < c.wholeEntries;
      EXPECT_EQ(game.HighscoreNames[i], whole ? "NOBODY" : "") << "entry " << i;
      EXPECT_EQ(game.HighscoreScores[i], whole ? 50 - 5 * i : 0) << "entry " << i;
    }
    EXPECT_EQ(ReadFileBytes("Highscore.dat"), c.bytes);
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"Highscore.dat"});
  }
}

// ANNA's 5 beats the empty entries' 0, so she lands at entry 2, and the save writes all nine
// records, the last six empty with score 0.
TEST_F(HighscoresTest, ShortFileIsReplacedWholeByTheNextSave) {
  WriteFileBytes("Highscore.dat", DefaultRecords(0, 2) + "NOB");
  Load();
  EXPECT_EQ(Insert("ANNA", 5), "");
  std::string expected = DefaultRecords(0, 2) + HighscoreRecord("ANNA", 5);
  for (int i = 3; i < 9; ++i) expected += HighscoreRecord("", 0);
  EXPECT_EQ(ReadFileBytes("Highscore.dat"), expected);
}

// What makes the file unwritable, and how the next save is let through again.
struct Unwritable {
  const char* what;
  std::function<void()> block;
  std::function<void()> unblock;
  // The errno whose strerror text the warning has to contain.
  int error;
  bool blocksAFileThere;  // false: a file already there is still saved
};

// The three blocks are a folder at the name, a failing write and a failing rename; only the folder
// needs removing afterwards, since fault injection is cleared separately.
std::vector<Unwritable> UnwritableCases() {
  return {
      {"a folder named Highscore.dat",
       [] {
         fs::remove("Highscore.dat");
         fs::create_directory("Highscore.dat");
       },
       [] { fs::remove("Highscore.dat"); }, EISDIR, true},
      {"a write fails", [] { InjectStreamFault(StreamFault::kWrite, ENOSPC); }, [] {}, ENOSPC, true},
      {"the rename fails", [] { InjectStreamFault(StreamFault::kRename, EIO); }, [] {}, EIO, true},
  };
}

// A warning passes when it is one line that names Highscore.dat and quotes strerror for the
// expected errno.
void ExpectWarning(const std::string& warning, int error) {
  EXPECT_EQ(Lines(warning), 1) << warning;
  EXPECT_NE(warning.find("Highscore.dat"), std::string::npos) << warning;
  EXPECT_NE(warning.find(std::strerror(error)), std::string::npos) << warning;
}

TEST_F(HighscoresTest, UnwritableFileAtStartUpStillGivesTheDefaultTable) {
  for (const Unwritable& c : UnwritableCases()) {
    SCOPED_TRACE(c.what);
    fs::remove_all("Highscore.dat");
    c.block();
    // Records whether this case left a folder, since the write and rename cases leave a plain file
    // at the name instead.
    const bool folder = fs::is_directory("Highscore.dat");
    ExpectWarning(Load(), c.error);
    EXPECT_EQ(game.HighscoreNames, kNobody);
    EXPECT_EQ(game.HighscoreScores, kDefaultScores);
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"Highscore.dat"}) << "no temporary file left behind";
    // The save's open made the file, as a plain write would, and an empty
    // file counts as none at the next start.
    EXPECT_EQ(OnDisk("Highscore.dat"), folder ? "folder" : "file ");
    ClearStreamFaults();
    c.unblock();
  }
}

// A blocked save warns once, keeps ANNA at entry 0 in memory with NewHighscore cleared, and leaves
// the folder and the old file as they were; a write-protected file joins the cases that block an
// existing file.
TEST_F(HighscoresTest, UnwritableFileAtSaveKeepsTheOldFileAndTheNewTable) {
  std::vector<Unwritable> cases;
  for (const Unwritable& c : UnwritableCases())
    if (c.blocksAFileThere) cases.push_back(c);
  cases.push_back({"a file without its owner's write bit", [] { fs::permissions("Highscore.dat", fs::perms(0444)); },
                   [] { fs::permissions("Highscore.dat", fs::perms(0644)); }, EACCES, true});
  for (const Unwritable& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("Highscore.dat");
    WriteFileBytes("Highscore.dat", kDefaultFile);
    Load();
    c.block();
    const bool wasFolder = fs::is_directory("Highscore.dat");
    const auto before = FolderEntries(".");
    ExpectWarning(Insert("ANNA", 60), c.error);
    EXPECT_EQ(game.HighscoreNames[0], "ANNA");
    EXPECT_EQ(game.HighscoreScores[0], 60);
    EXPECT_EQ(game.NewHighscore, 0);
    EXPECT_EQ(FolderEntries("."), before);
    if (wasFolder)
      EXPECT_TRUE(fs::is_directory("Highscore.dat"));
    else
      EXPECT_EQ(ReadFileBytes("Highscore.dat"), kDefaultFile);

    // The next save tries again.
    ClearStreamFaults();
    c.unblock();
    // Once unblocked, a plain Save writes the table held in memory, ANNA first.
    EXPECT_EQ(Save(), "");
    EXPECT_EQ(ReadFileBytes("Highscore.dat"), HighscoreRecord("ANNA", 60) + DefaultRecords(0, 8));
  }
}

// The folder becomes read-only and the load runs as an ordinary user, so the permission check
// applies; the warning quotes the absolute path with EACCES, the table is the default one, and no
// file appears.
TEST_F(HighscoresTest, FolderWithoutWriteAccessIsAnUnwritableFile) {
  fs::permissions(".", fs::perms(0555));
  const std::string warning = AsOrdinaryUser([this] {
    const std::string warning = Load();
    return game.HighscoreScores == kDefaultScores ? warning : "not the default table";
  });
  EXPECT_NE(warning.find("cannot save the highscores to " + fs::absolute("Highscore.dat").string() + ": " +
                         std::strerror(EACCES)),
            std::string::npos)
      << warning;
  EXPECT_FALSE(fs::exists("Highscore.dat"));
}

// A file the player owns is rewritten in place even though the folder takes no new file, with no
// warning and no temporary file left.
TEST_F(HighscoresTest, WritableFileInAFolderThatTakesNoNewFileIsSavedInPlace) {
  WriteFileBytes("Highscore.dat", kDefaultFile);
  ASSERT_NO_FATAL_FAILURE(GiveToOrdinaryUser("Highscore.dat"));
  fs::permissions(".", fs::perms(0555));
  const std::string warnings = AsOrdinaryUser([this] {
    const std::string loadWarning = Load();
    return loadWarning + Insert("ANNA", 60);
  });
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(ReadFileBytes("Highscore.dat"), HighscoreRecord("ANNA", 60) + DefaultRecords(0, 8));
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"Highscore.dat"});
}

// A rename the folder refuses leaves the save to a write in place; a
// temporary file that then stays is named, and the next save removes it.
TEST_F(HighscoresTest, SaveThatLeavesItsTemporaryFileNamesIt) {
  WriteFileBytes("Highscore.dat", kDefaultFile);
  Load();
  InjectStreamFault(StreamFault::kRename, EBUSY);
  InjectStreamFault(StreamFault::kRemove, EPERM);
  // The temporary file's name is the table's name, a fixed tag and the process id.
  const std::string temporary = "Highscore.dat.vorbel67-save-" + std::to_string(getpid());
  EXPECT_EQ(Insert("ANNA", 60), "warning: cannot remove the temporary file " + fs::absolute(temporary).string() + ": " +
                                    std::strerror(EPERM) + "\n");
  EXPECT_EQ(ReadFileBytes("Highscore.dat"), HighscoreRecord("ANNA", 60) + DefaultRecords(0, 8));
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"Highscore.dat", temporary}));

  // The next successful save also removes the temporary file the earlier one left behind.
  EXPECT_EQ(Insert("BEN", 70), "");
  EXPECT_EQ(ReadFileBytes("Highscore.dat"),
            HighscoreRecord("BEN", 70) + HighscoreRecord("ANNA", 60) + DefaultRecords(0, 7));
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"Highscore.dat"});
}

// An empty file draws one warning and is then handled like a missing one: the default table is
// loaded and written to it.
TEST_F(HighscoresTest, EmptyFileCountsAsMissing) {
  WriteFileBytes("Highscore.dat", "");
  const std::string warning = Load();
  EXPECT_EQ(Lines(warning), 1) << warning;
  EXPECT_NE(warning.find("Highscore.dat is empty"), std::string::npos) << warning;
  EXPECT_EQ(game.HighscoreNames, kNobody);
  EXPECT_EQ(game.HighscoreScores, kDefaultScores);
  EXPECT_EQ(ReadFileBytes("Highscore.dat"), kDefaultFile);
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"Highscore.dat"});
}

// Whatever stands at the name but cannot be read is left exactly as it is for
// the whole run: at start-up, one warning and the default table in memory; at
// every save, one warning that the file was kept.
TEST_F(HighscoresTest, TableThatCannotBeReadIsNeverReplaced) {
  using Run = std::function<std::string(const std::function<std::string()>&)>;
  // "here" runs the steps directly, and "withoutLinks" runs them inside InOwnMounts with
  // NoLinksFollowedHere, where the system refuses to follow the link.
  const Run here = [](const std::function<std::string()>& call) { return call(); };
  const Run withoutLinks = [](const std::function<std::string()>& call) {
    return InOwnMounts(NoLinksFollowedHere, call);
  };
  struct Case {
    const char* what;
    std::function<void()> prepare;
    Run run;
    std::string reason;
    bool needsRoot = false;
  } cases[] = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("Highscore.dat", 0644), 0); }, here, "not a regular file"},
      {"a link to an endless device",
       [] {
         const std::string zero = ZeroDevice("zero-device");
         ASSERT_FALSE(zero.empty()) << "root may not make a device node here";
         fs::create_symlink(zero, "Highscore.dat");
       },
       here, "not a regular file"},
      {"a folder", [] { fs::create_directory("Highscore.dat"); }, here, std::strerror(EISDIR)},
      {"a link to a folder",
       [] {
         fs::create_directory("tables");
         fs::create_symlink("tables", "Highscore.dat");
       },
       here, std::strerror(EISDIR)},
      {"the player's table, writable but not readable",
       [] {
         fs::permissions(".", fs::perms(0755));
         WriteFileBytes("Highscore.dat", HighscoreRecord("MINE", 99) + DefaultRecords(1, 8));
         GiveToOrdinaryUser("Highscore.dat");
         fs::permissions("Highscore.dat", fs::perms(0200));
       },
       AsOrdinaryUser, std::strerror(EACCES)},
      {"a link the system will not follow",
       [] {
         WriteFileBytes("table.dat", HighscoreRecord("MINE", 99) + DefaultRecords(1, 8));
         fs::create_symlink("table.dat", "Highscore.dat");
       },
       withoutLinks, std::strerror(ELOOP), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases that need root are skipped without failing when the effective user is not root.
    if (c.needsRoot && geteuid() != 0) continue;
    TempGameFolder caseFolder(false);
    c.prepare();
    // The disk state and folder listing taken here must be unchanged at the end, showing the save
    // wrote nothing.
    const std::string before = OnDisk("Highscore.dat");
    const std::vector<std::string> entries = FolderEntries(".");
    const std::string path = fs::absolute("Highscore.dat").string();

    const std::string got = c.run([this] {
      const std::string loadWarning = Load();
      const bool defaults = game.HighscoreNames == kNobody && game.HighscoreScores == kDefaultScores;
      const std::string saveWarning = Insert("ANNA", 60);
      return loadWarning + (defaults ? "(the default table)\n" : "(not the default table)\n") + saveWarning +
             "(entry 0: " + game.HighscoreNames[0] + ")";
    });
    // The load warning names the absolute path and the reason, and the save warning repeats that
    // same reason; the table in memory still takes ANNA at entry 0.
    EXPECT_EQ(got, "warning: cannot read the highscores from " + path + ": " + c.reason +
                       "; the default table is used\n(the default table)\n"
                       "warning: the highscores are not saved to " +
                       path + ": it could not be read at start-up (" + c.reason +
                       "), so it is kept as it is\n(entry 0: ANNA)");
    EXPECT_EQ(OnDisk("Highscore.dat"), before);
    EXPECT_EQ(FolderEntries("."), entries);
  }
}

// The link is followed both for reading and for saving: it stays a link, its target receives the
// new table, and no temporary file remains beside the target.
TEST_F(HighscoresTest, LinkedTableIsReadAndSavedThroughTheLink) {
  fs::create_directory("shared");
  WriteFileBytes("shared/table.dat", HighscoreRecord("LENA", 70) + DefaultRecords(1, 8));
  fs::create_symlink("shared/table.dat", "Highscore.dat");
  EXPECT_EQ(Load(), "");
  EXPECT_EQ(game.HighscoreNames[0], "LENA");
  EXPECT_EQ(Insert("ANNA", 60), "");
  EXPECT_EQ(OnDisk("Highscore.dat"), "link -> shared/table.dat");
  EXPECT_EQ(ReadFileBytes("shared/table.dat"),
            HighscoreRecord("LENA", 70) + HighscoreRecord("ANNA", 60) + DefaultRecords(1, 7));
  EXPECT_EQ(FolderEntries("shared"), std::vector<std::string>{"table.dat"});
}

// Entries named after their place, so every move shows.
const std::array<std::string, 9> kPlaces = {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"};

// A score qualifies only above the table's lowest score and goes in before the first entry with a
// lower one, which pushes the last entry out; so 50 lands under the existing 50, and in the
// unsorted table 20 lands at entry 0 because 10 is lower.
TEST_F(HighscoresTest, CheckAndInsertPlaceTheNewEntryBelowEqualScores) {
  struct Case {
    const char* what;
    std::array<int32_t, 9> scores;
    int32_t points;
    bool qualifies;
    std::array<std::string, 9> namesAfter;
  } cases[] = {
      {"equal to the lowest", kDefaultScores, 10, false, kPlaces},
      {"beats nothing", kDefaultScores, -5, false, kPlaces},
      {"one above the lowest", kDefaultScores, 11, true, {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "NEW"}},
      {"above the top", kDefaultScores, 51, true, {"NEW", "E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7"}},
      {"equal to the top", kDefaultScores, 50, true, {"E0", "NEW", "E1", "E2", "E3", "E4", "E5", "E6", "E7"}},
      {"equal to a middle score", kDefaultScores, 40, true, {"E0", "E1", "E2", "NEW", "E3", "E4", "E5", "E6", "E7"}},
      {"equal to a run of scores",
       {50, 40, 40, 40, 30, 20, 10, 5, 1},
       40,
       true,
       {"E0", "E1", "E2", "E3", "NEW", "E4", "E5", "E6", "E7"}},
      {"unsorted table",
       {10, 50, 50, 45, 40, 35, 30, 25, 20},
       20,
       true,
       {"NEW", "E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7"}},
      {"negative scores",
       {0, -1, -2, -3, -4, -5, -6, -7, -8},
       -7,
       true,
       {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "NEW"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("Highscore.dat");
    SetTable(kPlaces, c.scores);
    game.NewHighscore = 0;
    game.CheckHighscore(c.points);
    EXPECT_EQ(game.NewHighscore, c.qualifies ? 1 : 0);
    EXPECT_EQ(game.HighscoreNames, kPlaces) << "CheckHighscore leaves the table alone";

    EXPECT_EQ(Insert("NEW", c.points), "");
    EXPECT_EQ(game.NewHighscore, 0);
    EXPECT_EQ(game.HighscoreNames, c.namesAfter);
    for (int i = 0; i < 9; ++i) {
      const auto from = std::find(kPlaces.begin(), kPlaces.end(), c.namesAfter[i]);
      // A kPlaces name maps back to its old score, and NEW maps to the inserted points.
      const int32_t expected = from == kPlaces.end() ? c.points : c.scores[from - kPlaces.begin()];
      EXPECT_EQ(game.HighscoreScores[i], expected) << "entry " << i;
    }

    // Saved every time, qualifying or not.
    Game reloaded(fw);
    testing::internal::CaptureStderr();
    reloaded.LoadHighscores();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(reloaded.HighscoreNames, game.HighscoreNames);
    EXPECT_EQ(reloaded.HighscoreScores, game.HighscoreScores);
  }
}

// CheckHighscore only ever sets the flag, so a score that does not qualify leaves an earlier 1 in
// place.
TEST_F(HighscoresTest, CheckHighscoreNeverClearsTheFlag) {
  SetTable(kPlaces, kDefaultScores);
  for (int32_t points : {INT32_MIN, 10, 51}) {
    game.NewHighscore = 1;
    game.CheckHighscore(points);
    EXPECT_EQ(game.NewHighscore, 1) << points;
  }
}

// Score 40 ties with entry 2 and goes below it at entry 3, pushing the last default record out: 8
// records of 12 bytes, plus 4 name bytes, CR LF and 4 score bytes, make 106.
TEST_F(HighscoresTest, InsertedEntryIsSavedInItsPlace) {
  Load();
  EXPECT_EQ(Insert("ANNA", 40), "");
  const std::string expected = DefaultRecords(0, 3) + "ANNA\r\n\x28\x00\x00\x00"s + DefaultRecords(3, 5);
  EXPECT_EQ(ReadFileBytes("Highscore.dat"), expected);
  EXPECT_EQ(expected.size(), 96u + 4 + 6);
}

// The table keeps its own text for the entry, so later changes to PlayerName do not reach entry 0.
TEST_F(HighscoresTest, EntryKeepsItsTextWhenPlayerNameChanges) {
  Load();
  game.PlayerName = "ANNA";
  Insert(game.PlayerName, 60);
  game.PlayerName += "LENA";
  EXPECT_EQ(game.HighscoreNames[0], "ANNA");
}

// Names in memory keep every character, but the file drops LF and NUL, which on load would end or
// cut the name, and keeps CR, which the next load drops.
TEST_F(HighscoresTest, SavedNamesReadBackAsOneRecordEach) {
  struct Case {
    const char* what;
    std::string name;
    std::string written;
    std::string readBack;
  } cases[] = {
      {"carriage return is saved and dropped at the next load", "A\rB", "A\rB", "AB"},
      {"Enter typed into the name", "ANNA\r", "ANNA\r", "ANNA"},
      {"line feed and NUL are left out when saving", "A\nB\0C"s, "ABC", "ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("Highscore.dat");
    Load();
    Insert(c.name, 60);
    EXPECT_EQ(game.HighscoreNames[0], c.name) << "the table in memory keeps the name as given";
    EXPECT_EQ(ReadFileBytes("Highscore.dat"), HighscoreRecord(c.written, 60) + DefaultRecords(0, 8));
    Game reloaded(fw);
    reloaded.LoadHighscores();
    EXPECT_EQ(reloaded.HighscoreNames[0], c.readBack);
    EXPECT_EQ(reloaded.HighscoreScores[0], 60);
    EXPECT_EQ(reloaded.HighscoreNames[1], "NOBODY");
    EXPECT_EQ(reloaded.HighscoreScores[8], 15);
  }
}

}  // namespace
