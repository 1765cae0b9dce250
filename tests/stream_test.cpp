#include "stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "file_bytes.h"
#include "game_fixture.h"
#include "ordinary_user.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

class StreamTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearStreamFaults(); }
  TempGameFolder folder{false};
};

TEST_F(StreamTest, ReadIntTakesFourBytesLeastSignificantFirst) {
  struct Case {
    std::string bytes;
    int32_t value;
  } cases[] = {
      {"\x0A\x00\x00\x00"s, 10},        {"\x0D\x0A\x0D\x0A"s, 0x0A0D0A0D}, {"\xFF\xFF\xFF\xFF"s, -1},
      {"\x00\x00\x00\x80"s, INT32_MIN}, {"\xFF\xFF\xFF\x7F"s, INT32_MAX},  {"\x78\x56\x34\x12"s, 0x12345678},
  };
  for (const Case& c : cases) {
    WriteFileBytes("int.dat", c.bytes);
    const TStream stream = ReadStream("int.dat");
    ASSERT_TRUE(stream);
    EXPECT_EQ(ReadInt(stream), c.value) << testing::PrintToString(c.bytes);
    EXPECT_FALSE(StreamFailed(stream));
  }
}

TEST_F(StreamTest, WriteIntAndWriteLineGiveTheRecordBytes) {
  const TStream stream = WriteStream("out.dat");
  ASSERT_TRUE(stream);
  EXPECT_TRUE(WriteLine(stream, "A\xE4\r"s));
  EXPECT_TRUE(WriteInt(stream, -2));
  EXPECT_TRUE(WriteLine(stream, ""));
  EXPECT_TRUE(WriteInt(stream, 0x0A0D0102));
  EXPECT_TRUE(CloseStream(stream));
  EXPECT_EQ(ReadFileBytes("out.dat"), "A\xE4\r\r\n\xFE\xFF\xFF\xFF\r\n\x02\x01\x0D\x0A"s);
}

TEST_F(StreamTest, ReadLineEndsAtLineFeedNulOrEndOfFileAndDropsCarriageReturns) {
  // One file, read line after line: each read starts where the last one stopped.
  WriteFileBytes("lines.dat", "A\rB\r\nC\nD\0E\r\n\r\n\x80\xFF\rtail"s);
  const TStream stream = ReadStream("lines.dat");
  ASSERT_TRUE(stream);
  for (const std::string& expected : {"AB"s, "C"s, "D"s, "E"s, ""s, "\x80\xFFtail"s, ""s})
    EXPECT_EQ(ReadLine(stream), expected);
  EXPECT_FALSE(StreamFailed(stream));
}

TEST_F(StreamTest, ShortReadIsReportedOnTheStream) {
  for (const std::string& bytes : {""s, "\x01"s, "\x01\x02\x03"s}) {
    WriteFileBytes("short.dat", bytes);
    const TStream stream = ReadStream("short.dat");
    ASSERT_TRUE(stream);
    EXPECT_EQ(ReadInt(stream), 0);
    EXPECT_TRUE(StreamFailed(stream)) << bytes.size() << " bytes";
  }
}

// What stands at "t.dat" and what reading it gives; nothing at the path changes.
TEST_F(StreamTest, ReadStreamOpensOnlyRegularFiles) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string refusal;  // empty: it opens and reads as the number 7
  } cases[] = {
      {"a regular file", [] { WriteFileBytes("t.dat", "\x07\x00\x00\x00"s); }, ""},
      {"a link to a regular file",
       [] {
         fs::create_directory("real");
         WriteFileBytes("real/table.dat", "\x07\x00\x00\x00"s);
         fs::create_symlink("real/table.dat", "t.dat");
       },
       ""},
      {"nothing", [] {}, std::strerror(ENOENT)},
      {"a dangling link", [] { fs::create_symlink("gone.dat", "t.dat"); }, std::strerror(ENOENT)},
      {"a folder", [] { fs::create_directory("t.dat"); }, std::strerror(EISDIR)},
      {"a FIFO without a writer", [] { ASSERT_EQ(mkfifo("t.dat", 0644), 0); }, "not a regular file"},
      {"a link to an endless device", [] { fs::create_symlink("/dev/zero", "t.dat"); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempGameFolder caseFolder(false);
    c.prepare();
    const std::string before = OnDisk("t.dat");
    const TStream stream = ReadStream("t.dat");
    if (c.refusal.empty()) {
      ASSERT_TRUE(stream);
      EXPECT_EQ(ReadInt(stream), 7);
    } else {
      EXPECT_FALSE(stream);
      EXPECT_EQ(LastStreamError(), c.refusal);
    }
    EXPECT_EQ(OnDisk("t.dat"), before);
  }
}

TEST_F(StreamTest, BackslashesInPathsAreFolderSeparators) {
  fs::create_directory("sub");
  const TStream out = WriteStream("sub\\data.dat");
  ASSERT_TRUE(out);
  WriteInt(out, 7);
  ASSERT_TRUE(CloseStream(out));
  EXPECT_EQ(ReadFileBytes("sub/data.dat"), "\x07\x00\x00\x00"s);
  const TStream in = ReadStream("sub\\data.dat");
  ASSERT_TRUE(in);
  EXPECT_EQ(ReadInt(in), 7);
}

TEST_F(StreamTest, TargetIsReplacedOnlyAtCloseAndKeepsItsPermissions) {
  WriteFileBytes("t.dat", "old");
  fs::permissions("t.dat", fs::perms(0640));
  const TStream stream = WriteStream("t.dat");
  ASSERT_TRUE(stream);
  WriteLine(stream, "new");
  EXPECT_EQ(ReadFileBytes("t.dat"), "old");
  ASSERT_TRUE(CloseStream(stream));
  EXPECT_EQ(ReadFileBytes("t.dat"), "new\r\n");
  EXPECT_EQ(fs::status("t.dat").permissions(), fs::perms(0640));
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"t.dat"});
  EXPECT_TRUE(CloseStream(stream)) << "a second close gives the first one's result";
}

TEST_F(StreamTest, WriteStreamLetGoWithoutCloseLeavesTheOldFile) {
  WriteFileBytes("t.dat", "old");
  {
    const TStream stream = WriteStream("t.dat");
    ASSERT_TRUE(stream);
    WriteLine(stream, "half");
  }
  EXPECT_EQ(ReadFileBytes("t.dat"), "old");
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"t.dat"});
}

TEST_F(StreamTest, FailedSavesLeaveTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* name;
    std::function<void()> before;  // after WriteStream, before the writes
    int error;
  } cases[] = {
      {"write fails", [] { InjectStreamFault(StreamFault::kWrite, ENOSPC); }, ENOSPC},
      {"flush to disk fails", [] { InjectStreamFault(StreamFault::kSync, EIO); }, EIO},
      {"rename fails on a failing disk", [] { InjectStreamFault(StreamFault::kRename, EIO); }, EIO},
      {"made read-only meanwhile", [] { fs::permissions("t.dat", fs::perms(0444)); }, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (fs::exists("t.dat")) fs::permissions("t.dat", fs::perms(0644));
    WriteFileBytes("t.dat", "old");
    const TStream stream = WriteStream("t.dat");
    ASSERT_TRUE(stream);
    c.before();
    WriteLine(stream, "new");
    WriteInt(stream, 1);
    EXPECT_FALSE(CloseStream(stream));
    EXPECT_EQ(LastStreamError(), std::strerror(c.error));
    EXPECT_EQ(ReadFileBytes("t.dat"), "old");
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"t.dat"});
    EXPECT_FALSE(CloseStream(stream));
  }
}

TEST_F(StreamTest, WriteFailureIsSeenAtTheWriteAndAtClose) {
  const TStream stream = WriteStream("t.dat");
  ASSERT_TRUE(stream);
  InjectStreamFault(StreamFault::kWrite, ENOSPC);
  EXPECT_FALSE(WriteInt(stream, 1));
  EXPECT_TRUE(StreamFailed(stream));
  EXPECT_FALSE(CloseStream(stream));
  EXPECT_FALSE(fs::exists("t.dat"));
}

TEST_F(StreamTest, WriteStreamRefusesWhatItMayNotReplace) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int error;
  } cases[] = {
      {"a folder of that name", [] { fs::create_directory("t.dat"); }, EISDIR},
      {"a file without its owner's write bit",
       [] {
         WriteFileBytes("t.dat", "old");
         fs::permissions("t.dat", fs::perms(0444));
       },
       EACCES},
      {"the folder refuses a new file", [] { InjectStreamFault(StreamFault::kOpenForWriting, EACCES); }, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = "t.dat";
    if (fs::exists(path)) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(path);
    c.prepare();
    const auto before = FolderEntries(".");
    EXPECT_FALSE(WriteStream("t.dat"));
    EXPECT_EQ(LastStreamError(), std::strerror(c.error));
    EXPECT_EQ(FolderEntries("."), before);
  }
}

// Everything under the working folder, as OnDisk shows it, with the folder's
// own path in link targets written as "<here>".
using Tree = std::vector<std::pair<std::string, std::string>>;

Tree TreeHere() {
  const std::string here = fs::current_path().string();
  Tree tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(".")) {
    std::string shown = OnDisk(entry.path());
    if (const size_t at = shown.find(here); at != std::string::npos) shown.replace(at, here.size(), "<here>");
    tree.emplace_back(entry.path().lexically_relative(".").string(), shown);
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

// Saves one line, "new", to the path: "" when the save went through, else the
// reason the stream layer gives, after "at close: " when WriteStream took the
// path and only CloseStream failed.
std::string SaveNew(const std::string& path = "t.dat") {
  const TStream stream = WriteStream(path);
  if (!stream) return LastStreamError();
  WriteLine(stream, "new");
  return CloseStream(stream) ? "" : "at close: " + LastStreamError();
}

// A process that has ended and been reaped: its id names no process now. -1
// when no process could be made.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) std::_Exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A process that runs until the object goes.
class RunningProcess {
 public:
  RunningProcess() : pid_(fork()) {
    if (pid_ == 0) {
      pause();
      std::_Exit(0);
    }
  }
  ~RunningProcess() {
    // A failed fork gave -1, and kill(-1) would reach every process.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_;
};

// Each case sets up "t.dat" in a folder of its own, saves "new" to it and
// lists every file of the folder afterwards, temporary files included.
TEST_F(StreamTest, SavesDoWhatAPlainWriteWouldAndLeaveNoOtherFile) {
  const pid_t endedPid = EndedProcess();
  ASSERT_GT(endedPid, 0);
  const std::string ended = std::to_string(endedPid);
  const RunningProcess running;
  ASSERT_GT(running.Pid(), 0);
  const std::string runningChild = std::to_string(running.Pid());
  const std::string parent = std::to_string(getppid());
  // Each case folder gets its own device node, when root.
  const std::string zero = geteuid() == 0 ? "zero-device" : "/dev/zero";
  Tree zeroTree = {{"t.dat", "link -> " + zero}};
  if (zero != "/dev/zero") zeroTree.push_back({zero, "device"});
  struct Case {
    std::string what;
    std::function<void()> prepare;
    bool asOrdinaryUser;
    std::string refusal;  // empty: the save goes through
    Tree after;
  } cases[] = {
      {"a plain file", [] { WriteFileBytes("t.dat", "old"); }, false, "", {{"t.dat", "file new\r\n"}}},
      {"a link to a file in another folder",
       [] {
         fs::create_directory("real");
         WriteFileBytes("real/table.dat", "old");
         fs::create_symlink(fs::absolute("real/table.dat"), "t.dat");
       },
       false,
       "",
       {{"real", "folder"}, {"real/table.dat", "file new\r\n"}, {"t.dat", "link -> <here>/real/table.dat"}}},
      {"a dangling link",
       [] {
         fs::create_directory("real");
         fs::create_symlink("real/new.dat", "t.dat");
       },
       false,
       "",
       {{"real", "folder"}, {"real/new.dat", "file new\r\n"}, {"t.dat", "link -> real/new.dat"}}},
      {"a chain of relative links, each from its own folder",
       [&] {
         fs::create_directory("a");
         fs::create_directory("b");
         WriteFileBytes("b/table.dat", "old");
         WriteFileBytes("b/table.dat.tmp-" + ended, "half");
         fs::create_symlink("../b/table.dat", "a/hop");
         fs::create_symlink("a/hop", "t.dat");
       },
       false,
       "",
       {{"a", "folder"},
        {"a/hop", "link -> ../b/table.dat"},
        {"b", "folder"},
        {"b/table.dat", "file new\r\n"},
        {"t.dat", "link -> a/hop"}}},
      {"a link to itself",
       [] { fs::create_symlink("t.dat", "t.dat"); },
       false,
       std::strerror(ELOOP),
       {{"t.dat", "link -> t.dat"}}},
      {"a folder", [] { fs::create_directory("t.dat"); }, false, std::strerror(EISDIR), {{"t.dat", "folder"}}},
      {"a link to a folder",
       [] {
         fs::create_directory("real");
         fs::create_symlink("real", "t.dat");
       },
       false,
       std::strerror(EISDIR),
       {{"real", "folder"}, {"t.dat", "link -> real"}}},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("t.dat", 0644), 0); }, false, "not a regular file", {{"t.dat", "fifo"}}},
      {"a link to a device",
       [&] {
         ASSERT_EQ(ZeroDevice(zero), zero) << "root may not make a device node here";
         fs::create_symlink(zero, "t.dat");
       },
       false, "not a regular file", zeroTree},
      {"temporary files of ended and of running saves",
       [&] {
         WriteFileBytes("t.dat", "old");
         WriteFileBytes("t.dat.tmp-" + ended, "half");
         WriteFileBytes("t.dat.tmp-" + runningChild, "busy");
         WriteFileBytes("t.dat.tmp-" + parent, "busy");
         WriteFileBytes("t.dat.tmp-" + ended + "x", "not ours");
         WriteFileBytes("other.dat.tmp-" + ended, "not ours");
       },
       false,
       "",
       {{"other.dat.tmp-" + ended, "file not ours"},
        {"t.dat", "file new\r\n"},
        {"t.dat.tmp-" + ended + "x", "file not ours"},
        {"t.dat.tmp-" + parent, "file busy"},
        {"t.dat.tmp-" + runningChild, "file busy"}}},
      {"a writable file in a folder that takes no new file",
       [] {
         WriteFileBytes("t.dat", "old and longer");
         GiveToOrdinaryUser("t.dat");
         fs::permissions(".", fs::perms(0555));
       },
       true,
       "",
       {{"t.dat", "file new\r\n"}}},
      {"a read-only file in a folder that takes no new file",
       [] {
         WriteFileBytes("t.dat", "old");
         GiveToOrdinaryUser("t.dat");
         fs::permissions("t.dat", fs::perms(0444));
         fs::permissions(".", fs::perms(0555));
       },
       true,
       std::strerror(EACCES),
       {{"t.dat", "file old"}}},
      {"no file in a folder that takes no new file",
       [] { fs::permissions(".", fs::perms(0555)); },
       true,
       std::strerror(EACCES),
       {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempGameFolder caseFolder(false);
    c.prepare();
    EXPECT_EQ(c.asOrdinaryUser ? AsOrdinaryUser([] { return SaveNew(); }) : SaveNew(), c.refusal);
    std::sort(c.after.begin(), c.after.end());
    EXPECT_EQ(TreeHere(), c.after);
  }
}

// Where no temporary file can be made the file itself is written, at CloseStream.
TEST_F(StreamTest, SaveInPlaceWhereTheFolderTakesNoNewFile) {
  struct Case {
    const char* what;
    int folderError;  // why the temporary file is not made
    bool fileThere;
    std::string refusal;
    std::string after;
  } cases[] = {
      {"no permission", EACCES, true, "", "file new\r\n"},
      {"not permitted", EPERM, true, "", "file new\r\n"},
      {"a read-only file system", EROFS, true, "", "file new\r\n"},
      {"no file to write", EACCES, false, std::strerror(EACCES), "missing"},
      {"a full disk is no reason", ENOSPC, true, std::strerror(ENOSPC), "file old contents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempGameFolder caseFolder(false);
    if (c.fileThere) WriteFileBytes("t.dat", "old contents");
    struct stat before {};
    stat("t.dat", &before);
    InjectStreamFault(StreamFault::kOpenForWriting, c.folderError);
    EXPECT_EQ(SaveNew(), c.refusal);
    EXPECT_EQ(OnDisk("t.dat"), c.after);
    EXPECT_EQ(FolderEntries("."), c.fileThere ? std::vector<std::string>{"t.dat"} : std::vector<std::string>{});
    struct stat after {};
    if (c.fileThere) {
      ASSERT_EQ(stat("t.dat", &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino) << "written in place, not replaced";
    }
  }
}

// In place, the bytes wait until CloseStream: a save that ends early leaves the old file.
TEST_F(StreamTest, SaveInPlaceLeavesTheOldFileUntilClose) {
  WriteFileBytes("t.dat", "old");
  {
    InjectStreamFault(StreamFault::kOpenForWriting, EACCES);
    const TStream stream = WriteStream("t.dat");
    ASSERT_TRUE(stream);
    WriteLine(stream, "half");
    EXPECT_EQ(ReadFileBytes("t.dat"), "old");
  }
  EXPECT_EQ(ReadFileBytes("t.dat"), "old") << "let go without CloseStream";

  InjectStreamFault(StreamFault::kOpenForWriting, EACCES);
  const TStream stream = WriteStream("t.dat");
  ASSERT_TRUE(stream);
  InjectStreamFault(StreamFault::kWrite, ENOSPC);
  WriteLine(stream, "new");
  EXPECT_FALSE(CloseStream(stream));
  EXPECT_EQ(LastStreamError(), std::strerror(ENOSPC));
  EXPECT_EQ(ReadFileBytes("t.dat"), "old") << "a failed write";
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"t.dat"});
}

TEST_F(StreamTest, OwnerGroupAndModeOfTheReplacedFileAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  fs::create_directory("real");
  WriteFileBytes("real/table.dat", "old");
  ASSERT_EQ(chown("real/table.dat", kOrdinaryUser, kOrdinaryGroup), 0);
  fs::permissions("real/table.dat", fs::perms(0600));
  fs::create_symlink("real/table.dat", "t.dat");
  for (const char* path : {"real/table.dat", "t.dat"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(SaveNew(path), "");
    struct stat info {};
    ASSERT_EQ(stat("real/table.dat", &info), 0);
    EXPECT_EQ(info.st_uid, kOrdinaryUser);
    EXPECT_EQ(info.st_gid, kOrdinaryGroup);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(OnDisk("real/table.dat"), "file new\r\n");
    EXPECT_EQ(OnDisk("t.dat"), "link -> real/table.dat");
  }
}

TEST_F(StreamTest, OperationsOnNoStreamDoNothing) {
  const TStream none;
  EXPECT_EQ(ReadLine(none), "");
  EXPECT_EQ(ReadInt(none), 0);
  EXPECT_FALSE(WriteLine(none, "x"));
  EXPECT_FALSE(WriteInt(none, 1));
  EXPECT_FALSE(CloseStream(none));
  EXPECT_TRUE(StreamFailed(none));
}

}  // namespace
