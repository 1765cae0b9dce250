#include "stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "game_fixture.h"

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

TEST_F(StreamTest, ReadStreamGivesNothingForMissingFileOrFolder) {
  fs::create_directory("folder");
  EXPECT_FALSE(ReadStream("missing.dat"));
  EXPECT_FALSE(ReadStream("folder"));
  EXPECT_EQ(LastStreamError(), std::strerror(EISDIR));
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
      {"rename fails", [] { InjectStreamFault(StreamFault::kRename, EXDEV); }, EXDEV},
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

TEST_F(StreamTest, FolderWithoutWriteAccessRefusesTheTemporaryFile) {
  fs::create_directory("locked");
  fs::permissions("locked", fs::perms(0555));
  // Root writes into any folder, so the open runs as an ordinary user in a child process.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
        const bool refused = !WriteStream("locked/t.dat") && LastStreamError() == std::strerror(EACCES);
        std::_Exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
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
