#include "stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "file_bytes.h"
#include "game_fixture.h"
#include "ordinary_user.h"
#include "own_mounts.h"
#include "stream_faults.h"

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
      // Only a missing file is one that a save may make; the rest stays as it is.
      EXPECT_EQ(LastStreamFoundNoFile(), c.refusal == std::strerror(ENOENT));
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
  EXPECT_EQ(OnDisk("t.dat"), "file ") << "made by the open, as a plain write makes it, and left empty";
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
         // Not this game's form beside the file the links lead to: the player's.
         WriteFileBytes("b/table.dat.tmp-" + ended, "the player's");
         fs::create_symlink("../b/table.dat", "a/hop");
         fs::create_symlink("a/hop", "t.dat");
       },
       false,
       "",
       {{"a", "folder"},
        {"a/hop", "link -> ../b/table.dat"},
        {"b", "folder"},
        {"b/table.dat", "file new\r\n"},
        {"b/table.dat.tmp-" + ended, "file the player's"},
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
      {"no file there yet: the open makes it", EACCES, false, "", "file new\r\n"},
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
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"t.dat"});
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

// Root may give the new file every look of the old one, so root's save of
// another user's file is still a rename, never a write in place.
TEST_F(StreamTest, OwnerGroupAndModeOfTheReplacedFileAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  fs::create_directory("real");
  WriteFileBytes("real/table.dat", "old");
  ASSERT_EQ(chown("real/table.dat", kOrdinaryUser, kOrdinaryGroup), 0);
  fs::permissions("real/table.dat", fs::perms(0600));
  fs::create_symlink("real/table.dat", "t.dat");
  for (const char* path : {"real/table.dat", "t.dat"}) {
    SCOPED_TRACE(path);
    struct stat before {};
    ASSERT_EQ(stat("real/table.dat", &before), 0);
    EXPECT_EQ(SaveNew(path), "");
    struct stat info {};
    ASSERT_EQ(stat("real/table.dat", &info), 0);
    EXPECT_NE(info.st_ino, before.st_ino) << "replaced by a rename";
    EXPECT_EQ(info.st_uid, kOrdinaryUser);
    EXPECT_EQ(info.st_gid, kOrdinaryGroup);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(OnDisk("real/table.dat"), "file new\r\n");
    EXPECT_EQ(OnDisk("t.dat"), "link -> real/table.dat");
  }
}

// The file's own flags as lsattr names them, links followed; those the file
// system sets by itself (extents) left out.
std::string FlagsOf(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int flags = 0;
  if (descriptor < 0 || ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
  if (descriptor >= 0) close(descriptor);
  const std::pair<int, char> named[] = {{FS_SECRM_FL, 's'},  {FS_UNRM_FL, 'u'},         {FS_SYNC_FL, 'S'},
                                        {FS_NODUMP_FL, 'd'}, {FS_NOATIME_FL, 'A'},      {FS_NOCOW_FL, 'C'},
                                        {FS_COMPR_FL, 'c'},  {FS_JOURNAL_DATA_FL, 'j'}, {FS_NOTAIL_FL, 't'}};
  std::string shown;
  for (const auto& [flag, letter] : named)
    if (flags & flag) shown += letter;
  return shown.empty() ? "-" : shown;
}

// Turns flags of a file or folder (chattr's) on and off; the errno value, or 0.
int ChangeFlags(const char* path, int on, int off) {
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  int flags = 0;
  int error = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
  flags = (flags | on) & ~off;
  if (error == 0 && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) != 0) error = errno;
  close(descriptor);
  return error;
}

// What other users see of a file besides its bytes, links followed: owner,
// group, permissions, flags and every extended attribute, the ACL among them.
std::string LooksOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "missing";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", unsigned(info.st_mode & 07777));
  std::string looks =
      std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " + mode + " flags " + FlagsOf(path);
  std::string names(65536, '\0');
  const ssize_t size = listxattr(path.c_str(), names.data(), names.size());
  if (size < 0) return looks + " (attributes unreadable)";
  std::vector<std::string> sorted;
  for (size_t at = 0; at < size_t(size); at += sorted.back().size() + 1) sorted.emplace_back(names.c_str() + at);
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& name : sorted) {
    std::string value(65536, '\0');
    const ssize_t length = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    looks += " " + name + "=" + testing::PrintToString(value.substr(0, size_t(std::max<ssize_t>(length, 0))));
  }
  return looks;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// An access ACL as the kernel stores it: owner rw-, user nobody rw-, group
// r--, mask rw-, others r--.
std::string AclGivingNobodyReadAndWrite() {
  std::string acl;
  const auto put = [&acl](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl.push_back(char(value >> (8 * i)));
  };
  put(2, 4);  // version
  const struct {
    uint16_t tag, permissions;
    uint32_t id;
  } entries[] = {{0x01, 6, uint32_t(-1)},
                 {0x02, 6, kOrdinaryUser},
                 {0x04, 4, uint32_t(-1)},
                 {0x10, 6, uint32_t(-1)},
                 {0x20, 4, uint32_t(-1)}};
  for (const auto& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return acl;
}

void SetAttribute(const char* path, const char* name, const std::string& value) {
  ASSERT_EQ(setxattr(path, name, value.data(), value.size(), 0), 0) << name << ": " << std::strerror(errno);
}

// Turns a folder's append-only flag on or off; the errno value, or 0.
int SetAppendOnly(const char* folder, bool on) {
  return on ? ChangeFlags(folder, FS_APPEND_FL, 0) : ChangeFlags(folder, 0, FS_APPEND_FL);
}

// Each case sets up a folder where the rename of a temporary file would
// either fail or leave other users with a different file, saves "new" to
// "t.dat", and looks at what every user sees afterwards.
TEST_F(StreamTest, SavesRenameOnlyWhereTheNewFileLooksTheSameToEveryone) {
  if (geteuid() != 0) GTEST_SKIP() << "the set-ups give files to other users";
  using Run = std::function<std::string(const std::function<std::string()>&)>;
  const Run here = [](const std::function<std::string()>& call) { return call(); };
  const std::string acl = AclGivingNobodyReadAndWrite();
  struct Case {
    std::string what;
    std::function<void()> prepare;  // in the case's folder, as root
    Run run;                        // how the save runs
    std::string refusal;            // empty: the save goes through
    bool replaced;                  // a new file took the name, rather than the old one written in place
    Tree after;                     // every file of the folder, temporary files included
    std::string file = "t.dat";     // whose looks must stay, links followed
  } cases[] = {
      {"a plain file", [] { WriteFileBytes("t.dat", "old"); }, here, "", true, {{"t.dat", "file new\r\n"}}},
      {"another user's file, saved by root",
       [] {
         WriteFileBytes("t.dat", "old");
         GiveToOrdinaryUser("t.dat");
         fs::permissions("t.dat", fs::perms(0640));
       },
       here,
       "",
       true,
       {{"t.dat", "file new\r\n"}}},
      {"the player's file with flags of its own (no atime, no dump, sync, undeletable, secure deletion)",
       [] {
         fs::permissions(".", fs::perms(0777));
         WriteFileBytes("t.dat", "old");
         GiveToOrdinaryUser("t.dat");
         ASSERT_EQ(ChangeFlags("t.dat", FS_NOATIME_FL | FS_NODUMP_FL | FS_SYNC_FL | FS_UNRM_FL | FS_SECRM_FL, 0), 0);
       },
       AsOrdinaryUser,
       "",
       true,
       {{"t.dat", "file new\r\n"}}},
      {"an append-only folder the player may write and enter but not list",
       [] {
         fs::permissions(".", fs::perms(0733));
         WriteFileBytes("t.dat", "old and longer");
         GiveToOrdinaryUser("t.dat");
         ASSERT_EQ(SetAppendOnly(".", true), 0);
       },
       AsOrdinaryUser,
       "",
       false,
       {{"t.dat", "file new\r\n"}}},
      {"a file with a second name",
       [] {
         WriteFileBytes("t.dat", "old");
         fs::create_hard_link("t.dat", "other.dat");
       },
       here,
       "",
       false,
       {{"other.dat", "file new\r\n"}, {"t.dat", "file new\r\n"}}},
      {"a file with an attribute of its own",
       [] {
         WriteFileBytes("t.dat", "old");
         SetAttribute("t.dat", "user.origin", "the player's");
       },
       here,
       "",
       true,
       {{"t.dat", "file new\r\n"}}},
      {"a file with an ACL entry for another user",
       [&] {
         WriteFileBytes("t.dat", "old");
         SetAttribute("t.dat", "system.posix_acl_access", acl);
       },
       here,
       "",
       true,
       {{"t.dat", "file new\r\n"}}},
      {"a folder whose default ACL the old file does not have",
       [&] {
         WriteFileBytes("t.dat", "old");
         SetAttribute(".", "system.posix_acl_default", acl);
       },
       here,
       "",
       true,
       {{"t.dat", "file new\r\n"}}},
      {"a file with an attribute the player may not set",
       [] {
         fs::permissions(".", fs::perms(0777));
         WriteFileBytes("t.dat", "old");
         GiveToOrdinaryUser("t.dat");
         SetAttribute("t.dat", "security.vorbel", "root's");
       },
       AsOrdinaryUser,
       "",
       false,
       {{"t.dat", "file new\r\n"}}},
      {"the player's own file in a shared sticky folder",
       [] {
         fs::permissions(".", fs::perms(01777));
         WriteFileBytes("t.dat", "old");
         GiveToOrdinaryUser("t.dat");
       },
       AsOrdinaryUser,
       "",
       true,
       {{"t.dat", "file new\r\n"}}},
      {"another user's file, writable by all, in a shared sticky folder",
       [] {
         fs::permissions(".", fs::perms(01777));
         WriteFileBytes("t.dat", "old");
         fs::permissions("t.dat", fs::perms(0666));
       },
       AsOrdinaryUser,
       "",
       false,
       {{"t.dat", "file new\r\n"}}},
      {"root's table in the player's group",
       [] {
         fs::permissions(".", fs::perms(0777));
         WriteFileBytes("t.dat", "old");
         ASSERT_EQ(chown("t.dat", 0, kOrdinaryGroup), 0);
         fs::permissions("t.dat", fs::perms(0664));
       },
       AsOrdinaryUser,
       "",
       false,
       {{"t.dat", "file new\r\n"}}},
      {"the player's file in a group the player is not in",
       [] {
         fs::permissions(".", fs::perms(0777));
         WriteFileBytes("t.dat", "old");
         ASSERT_EQ(chown("t.dat", kOrdinaryUser, 0), 0);
       },
       AsOrdinaryUser,
       "",
       false,
       {{"t.dat", "file new\r\n"}}},
      {"rename refused: a mounted file (EBUSY)",
       [] {
         WriteFileBytes("t.dat", "old");
         InjectStreamFault(StreamFault::kRename, EBUSY);
       },
       here,
       "",
       false,
       {{"t.dat", "file new\r\n"}}},
      {"rename refused: a sticky folder (EPERM)",
       [] {
         WriteFileBytes("t.dat", "old");
         InjectStreamFault(StreamFault::kRename, EPERM);
       },
       here,
       "",
       false,
       {{"t.dat", "file new\r\n"}}},
      {"rename refused: another file system (EXDEV)",
       [] {
         WriteFileBytes("t.dat", "old");
         InjectStreamFault(StreamFault::kRename, EXDEV);
       },
       here,
       "",
       false,
       {{"t.dat", "file new\r\n"}}},
      {"rename refused and no file there yet",
       [] { InjectStreamFault(StreamFault::kRename, EPERM); },
       here,
       "",
       true,
       {{"t.dat", "file new\r\n"}}},
      {"a file mounted over the name",
       [] {
         WriteFileBytes("t.dat", "beneath the mount");
         fs::create_directory("kept");
         WriteFileBytes("kept/table.dat", "old");
       },
       [](const std::function<std::string()>& call) {
         return InOwnMounts([] { return BindMount("kept/table.dat", "t.dat"); }, call);
       },
       "",
       false,
       {{"kept", "folder"}, {"kept/table.dat", "file new\r\n"}, {"t.dat", "file beneath the mount"}},
       "kept/table.dat"},
      {"an append-only folder",
       [] {
         WriteFileBytes("t.dat", "old and longer");
         ASSERT_EQ(SetAppendOnly(".", true), 0) << std::strerror(SetAppendOnly(".", true));
       },
       here,
       "",
       false,
       {{"t.dat", "file new\r\n"}}},
      {"no file in an append-only folder",
       [] { ASSERT_EQ(SetAppendOnly(".", true), 0); },
       here,
       "",
       true,
       {{"t.dat", "file new\r\n"}}},
      {"a read-only file system",
       [] { WriteFileBytes("t.dat", "old"); },
       [](const std::function<std::string()>& call) { return InOwnMounts(ReadOnlyHere, call); },
       std::strerror(EROFS),
       false,
       {{"t.dat", "file old"}}},
      {"the player's file on a read-only file system",
       [] {
         WriteFileBytes("t.dat", "old");
         GiveToOrdinaryUser("t.dat");
       },
       [](const std::function<std::string()>& call) {
         return InOwnMounts(ReadOnlyHere, [&call] { return AsOrdinaryUser(call); });
       },
       std::strerror(EROFS),
       false,
       {{"t.dat", "file old"}}},
      {"no file on a read-only file system",
       [] {},
       [](const std::function<std::string()>& call) { return InOwnMounts(ReadOnlyHere, call); },
       std::strerror(EROFS),
       false,
       {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempGameFolder caseFolder(false);
    c.prepare();
    const std::string looks = LooksOf(c.file);
    const ino_t inode = InodeOf(c.file);
    EXPECT_EQ(c.run([] { return SaveNew(); }), c.refusal);
    ClearStreamFaults();
    SetAppendOnly(".", false);
    if (inode != 0) {
      EXPECT_EQ(InodeOf(c.file) != inode, c.replaced) << "a new file took the name";
      EXPECT_EQ(LooksOf(c.file), looks);
    }
    std::sort(c.after.begin(), c.after.end());
    EXPECT_EQ(TreeHere(), c.after);
  }
}

TEST_F(StreamTest, SavesFollowAsManyLinksAsTheSystemsOpen) {
  for (const int links : {1, 40, 41}) {
    SCOPED_TRACE(std::to_string(links) + " links");
    TempGameFolder caseFolder(false);
    WriteFileBytes("table.dat", "old");
    std::string next = "table.dat";
    for (int i = links; i >= 1; --i) {
      const std::string name = i == 1 ? "t.dat" : "link" + std::to_string(i);
      fs::create_symlink(next, name);
      next = name;
    }
    const int opened = open("t.dat", O_RDONLY | O_CLOEXEC);
    const std::string systemSays = opened < 0 ? std::strerror(errno) : "";
    if (opened >= 0) close(opened);
    EXPECT_EQ(systemSays, links <= 40 ? "" : std::strerror(ELOOP));

    EXPECT_EQ(SaveNew(), systemSays);
    EXPECT_EQ(OnDisk("table.dat"), systemSays.empty() ? "file new\r\n" : "file old");
    EXPECT_EQ(FolderEntries(".").size(), size_t(links + 1)) << "no temporary file";
  }
}

// A folder that lets no name go once the temporary file is there: the save
// goes through in place and names the file it could not remove; the next
// save of the same process takes that name over and removes it.
TEST_F(StreamTest, TemporaryFileThatCannotBeRemovedIsNamed) {
  WriteFileBytes("t.dat", "old");
  const ino_t inode = InodeOf("t.dat");
  const TStream stream = WriteStream("t.dat");
  ASSERT_TRUE(stream);
  if (const int error = SetAppendOnly(".", true); error != 0)
    GTEST_SKIP() << "no append-only folder here: " << std::strerror(error);
  WriteLine(stream, "new");
  const bool saved = CloseStream(stream);
  SetAppendOnly(".", false);
  EXPECT_TRUE(saved) << LastStreamError();
  const std::string temporary = "t.dat.vorbel67-save-" + std::to_string(getpid());
  const std::vector<StreamLeftover> leftovers = LeftoverTemporaryFiles(stream);
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(leftovers[0].path, fs::absolute(temporary).string());
  EXPECT_EQ(leftovers[0].reason, std::strerror(EPERM));
  EXPECT_EQ(OnDisk("t.dat"), "file new\r\n");
  EXPECT_EQ(InodeOf("t.dat"), inode) << "written in place";

  EXPECT_EQ(SaveNew(), "");
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"t.dat"});
}

// Where the system follows no link (a folder mounted nosymfollow stands in for
// Debian's protection of shared sticky folders), a link another user planted
// at the name is refused by the save's own open, for root and for the player:
// nothing is written, made or removed anywhere.
TEST_F(StreamTest, LinksTheSystemWillNotFollowRefuseTheSave) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  using Run = std::function<std::string(const std::function<std::string()>&)>;
  const Run asRoot = [](const std::function<std::string()>& call) { return call(); };
  struct Case {
    std::string what;
    std::function<void()> prepare;  // "player" is the player's folder beside the mounted one
    std::string refusal;
    Tree after;
  } cases[] = {
      {"a link to a file of the player's",
       [] {
         WriteFileBytes("player/report", "the player's own");
         GiveToOrdinaryUser("player/report");
         fs::create_symlink(fs::absolute("player/report"), "shared/t.dat");
       },
       std::strerror(ELOOP),
       {{"player/report", "file the player's own"}, {"shared/t.dat", "link -> <here>/player/report"}}},
      {"a dangling link",
       [] { fs::create_symlink(fs::absolute("player/new.dat"), "shared/t.dat"); },
       std::strerror(ELOOP),
       {{"shared/t.dat", "link -> <here>/player/new.dat"}}},
      {"a plain file is still saved",
       [] {
         WriteFileBytes("shared/t.dat", "old");
         GiveToOrdinaryUser("shared/t.dat");
       },
       "",
       {{"shared/t.dat", "file new\r\n"}}},
  };
  for (Case& c : cases) {
    for (const Run& run : {asRoot, Run(AsOrdinaryUser)}) {
      SCOPED_TRACE(c.what + (&run == &asRoot ? ", as root" : ", as the player"));
      TempGameFolder caseFolder(false);
      fs::create_directory("player");
      fs::create_directory("shared");
      GiveToOrdinaryUser("player");
      fs::permissions("shared", fs::perms(01777));
      c.prepare();
      const ino_t inode = InodeOf("player/report");
      const std::string saved =
          InOwnMounts([] { return chdir("shared") == 0 ? NoLinksFollowedHere() : std::string("cannot enter shared"); },
                      [&run] { return run([] { return SaveNew(); }); });
      EXPECT_EQ(saved, c.refusal);
      Tree after = c.after;
      after.insert(after.end(), {{"player", "folder"}, {"shared", "folder"}});
      std::sort(after.begin(), after.end());
      EXPECT_EQ(TreeHere(), after);
      EXPECT_EQ(InodeOf("player/report"), inode);
    }
  }
}

// Whatever another process puts at the name during a save (a FIFO, a link to
// another file) keeps the name: the save writes the file it opened, as a
// plain write would, and says that the name was taken. Where the file system
// cannot swap two names in one step, the name is looked at right before the
// rename instead.
TEST_F(StreamTest, NameTakenDuringTheSaveIsLeftAlone) {
  struct Case {
    std::string what;
    std::function<void()> take;  // after WriteStream; the opened file has moved to "moved.dat"
    std::string atTheName;
  } cases[] = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("t.dat", 0644), 0); }, "fifo"},
      {"a link to another file",
       [] {
         WriteFileBytes("victim.dat", "someone's");
         fs::create_symlink("victim.dat", "t.dat");
       },
       "link -> victim.dat"},
      {"nothing", [] {}, "missing"},
  };
  for (const bool swaps : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what + (swaps ? "" : ", without a swap of names"));
      TempGameFolder caseFolder(false);
      WriteFileBytes("t.dat", "old");
      const TStream stream = WriteStream("t.dat");
      ASSERT_TRUE(stream);
      fs::rename("t.dat", "moved.dat");
      c.take();
      WriteLine(stream, "new");
      if (!swaps) InjectStreamFault(StreamFault::kRename, EINVAL);
      EXPECT_FALSE(CloseStream(stream));
      EXPECT_EQ(LastStreamError(), "another file took its name during the save, and was left as it is");
      EXPECT_EQ(OnDisk("t.dat"), c.atTheName);
      EXPECT_EQ(OnDisk("moved.dat"), "file new\r\n");
      if (fs::exists("victim.dat")) {
        EXPECT_EQ(ReadFileBytes("victim.dat"), "someone's");
      }
      EXPECT_EQ(FolderEntries(".").size(), c.atTheName == "missing" ? 1u
                                           : c.what == "a FIFO"     ? 2u
                                                                    : 3u)
          << "no temporary file";
    }
  }
  // The fallback still renames while the name holds the opened file.
  WriteFileBytes("t.dat", "old");
  const ino_t inode = InodeOf("t.dat");
  const TStream stream = WriteStream("t.dat");
  ASSERT_TRUE(stream);
  WriteLine(stream, "new");
  InjectStreamFault(StreamFault::kRename, EINVAL);
  EXPECT_TRUE(CloseStream(stream)) << LastStreamError();
  EXPECT_EQ(OnDisk("t.dat"), "file new\r\n");
  EXPECT_NE(InodeOf("t.dat"), inode);
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"t.dat"});
}

// In place the new bytes go over the old ones before the cut to length: a
// save cut short between the two leaves the new records followed by old
// bytes, never an empty or shortened file.
TEST_F(StreamTest, SaveInPlaceCutShortLeavesTheNewBytesThenTheOld) {
  WriteFileBytes("t.dat", "old table, longer than the new one");
  fs::create_hard_link("t.dat", "other.dat");
  const TStream stream = WriteStream("t.dat");
  ASSERT_TRUE(stream);
  WriteLine(stream, "new");
  InjectStreamFault(StreamFault::kCut, EIO);
  EXPECT_FALSE(CloseStream(stream));
  EXPECT_EQ(LastStreamError(), std::strerror(EIO));
  EXPECT_EQ(ReadFileBytes("t.dat"), "new\r\nable, longer than the new one");
  EXPECT_EQ(ReadFileBytes("other.dat"), ReadFileBytes("t.dat"));
}

// Whether a process waits for a lock on the file with this inode, as the
// system's list of locks shows it.
bool SomeoneWaitsForALockOn(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string marker = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(marker) != std::string::npos) return true;
  return false;
}

// Two games saving at once into one table written in place (here a table
// with a second name): the second waits until the first has cut and synced
// its table, so neither cuts the other's.
TEST_F(StreamTest, TwoSavesInPlaceNeverCutEachOther) {
  const std::string old = "old table, longer than both new ones";
  WriteFileBytes("t.dat", old);
  fs::create_hard_link("t.dat", "other.dat");
  const ino_t inode = InodeOf("t.dat");
  int inTheMiddle[2];
  int goOn[2];
  ASSERT_EQ(pipe(inTheMiddle), 0);
  ASSERT_EQ(pipe(goOn), 0);
  const auto save = [](const std::string& text) {
    const TStream stream = WriteStream("t.dat");
    if (!stream) std::_Exit(2);
    WriteLine(stream, text);
    std::_Exit(CloseStream(stream) ? 0 : 3);
  };
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    PauseNextSaveInPlace([&] {
      char byte = 0;
      if (write(inTheMiddle[1], "m", 1) != 1 || read(goOn[0], &byte, 1) != 1) std::_Exit(4);
    });
    save("first");
  }
  char byte = 0;
  ASSERT_EQ(read(inTheMiddle[0], &byte, 1), 1);
  const std::string firstNotCut = "first\r\n" + old.substr(7);
  EXPECT_EQ(ReadFileBytes("t.dat"), firstNotCut) << "the first save, not yet cut";

  const pid_t second = fork();
  ASSERT_GE(second, 0);
  if (second == 0) save("second, longer");
  // Bounded: the second save reaches the lock at once, or the test fails.
  bool waits = false;
  for (int i = 0; i < 10000 && !(waits = SomeoneWaitsForALockOn(inode)); ++i) usleep(1000);
  EXPECT_TRUE(waits) << "the second save does not wait for the lock";
  EXPECT_EQ(ReadFileBytes("t.dat"), firstNotCut) << "the second save went ahead";

  ASSERT_EQ(write(goOn[1], "g", 1), 1);
  for (const pid_t child : {first, second}) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  for (const int end : {inTheMiddle[0], inTheMiddle[1], goOn[0], goOn[1]}) close(end);
  EXPECT_EQ(ReadFileBytes("t.dat"), "second, longer\r\n");
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"other.dat", "t.dat"}));
}

// The clean-up removes only what a save of this game left: files of its
// temporary name, of a process that no longer runs, that the saver owns and
// that have no other name, beside the file the save opened.
TEST_F(StreamTest, CleanUpRemovesOnlyLeftoversOfThisGamesSaves) {
  const pid_t endedPid = EndedProcess();
  ASSERT_GT(endedPid, 0);
  const std::string ended = std::to_string(endedPid);
  const RunningProcess running;
  ASSERT_GT(running.Pid(), 0);
  const std::string mark = ".vorbel67-save-";
  struct Case {
    std::string what;
    std::string entry;  // beside the file the save opens: "real/table.dat", which "t.dat" links to
    bool othersFile;    // owned by another user (root only)
    bool secondName;    // with a hard link "keep" beside it
    bool removed;
  } cases[] = {
      {"a leftover of an ended save", "real/table.dat" + mark + ended, false, false, true},
      {"a save that still runs", "real/table.dat" + mark + std::to_string(running.Pid()), false, false, false},
      {"another user's leftover", "real/table.dat" + mark + ended, true, false, false},
      {"a leftover with a second name", "real/table.dat" + mark + ended, false, true, false},
      {"the old form beside a file a link leads to", "real/table.dat.tmp-" + ended, false, false, false},
      {"this game's form beside the name, not the file", "t.dat" + mark + ended, false, false, false},
      {"another name's leftover", "real/other.dat" + mark + ended, false, false, false},
      {"a name that only starts like one", "real/table.dat" + mark + ended + "x", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.othersFile && geteuid() != 0) continue;
    TempGameFolder caseFolder(false);
    fs::create_directory("real");
    WriteFileBytes("real/table.dat", "old");
    fs::create_symlink("real/table.dat", "t.dat");
    WriteFileBytes(c.entry, "half");
    if (c.othersFile) GiveToOrdinaryUser(c.entry.c_str());
    if (c.secondName) fs::create_hard_link(c.entry, "real/keep");
    EXPECT_EQ(SaveNew(), "");
    EXPECT_EQ(OnDisk(c.entry), c.removed ? "missing" : "file half");
    EXPECT_EQ(OnDisk("real/table.dat"), "file new\r\n");
  }
}

// A temporary file that stays (its folder turned append-only during the
// save) is named by every later save, until one can remove it.
TEST_F(StreamTest, LeftoverIsNamedOnEverySaveUntilRemoved) {
  WriteFileBytes("t.dat", "old");
  const TStream stream = WriteStream("t.dat");
  ASSERT_TRUE(stream);
  if (const int error = SetAppendOnly(".", true); error != 0)
    GTEST_SKIP() << "no append-only folder here: " << std::strerror(error);
  WriteLine(stream, "new");
  EXPECT_TRUE(CloseStream(stream)) << LastStreamError();
  const std::string leftover = fs::absolute("t.dat.vorbel67-save-" + std::to_string(getpid())).string();
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE("later save " + std::to_string(save + 1));
    const TStream later = WriteStream("t.dat");
    ASSERT_TRUE(later);
    WriteLine(later, "later");
    EXPECT_TRUE(CloseStream(later)) << LastStreamError();
    const std::vector<StreamLeftover> named = LeftoverTemporaryFiles(later);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].path, leftover);
    EXPECT_EQ(named[0].reason, std::strerror(EPERM));
  }
  SetAppendOnly(".", false);
  EXPECT_EQ(SaveNew(), "");
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"t.dat"});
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
