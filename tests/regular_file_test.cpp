/*
 * Tests ReadRegularFile, OpenRegularFile and RegularFileError on a folder holding regular files,
 * an empty one, files at and over a 100-byte cap, a FIFO and a subfolder. The folder also holds
 * links to several of these, a link to /dev/zero, and a dangling link. Each path is first called
 * only to show the call returns, then called again for its result. The shared kCases table gives
 * each path's outcome for both reading and opening.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "game_fixture.h"
#include "returns_in_child.h"

namespace {

namespace fs = std::filesystem;

// Read cap in bytes: "at the cap" must read, and one byte more must fail with EFBIG.
constexpr size_t kCap = 100;

// A folder holding one of each kind of thing a path can name, and links to them.
class RegularFileTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_ / "folder");
    WriteFileBytes(root_ / "text", "twelve bytes");
    WriteFileBytes(root_ / "empty", "");
    WriteFileBytes(root_ / "at the cap", std::string(kCap, 'x'));
    WriteFileBytes(root_ / "over the cap", std::string(kCap + 1, 'x'));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    for (const char* target : {"text", "empty", "fifo", "folder"})
      fs::create_symlink(root_ / target, root_ / ("link to " + std::string(target)));
    fs::create_symlink("/dev/zero", root_ / "link to zero");
    fs::create_symlink(root_ / "nothing", root_ / "dangling link");
  }

  // Absolute names such as /dev/zero pass through as they are. Others resolve inside the test's
  // folder.
  std::string Path(const std::string& name) const { return name[0] == '/' ? name : (root_ / name).string(); }

  const TempGameFolder folder_{false};
  // Declared after folder_, so the folder exists before the reference binds to its path.
  const fs::path& root_ = folder_.Path();
};

struct Case {
  const char* path;  // inside the test's folder unless absolute
  bool read;
  // Holds an errno value, or kNotRegularFile for anything that is neither missing, a directory nor
  // a regular file.
  int error;  // when not read
  std::string bytes;
};

const Case kCases[] = {
    {"text", true, 0, "twelve bytes"},
    {"empty", true, 0, ""},
    {"at the cap", true, 0, std::string(kCap, 'x')},
    {"over the cap", false, EFBIG, ""},
    {"fifo", false, kNotRegularFile, ""},
    {"folder", false, EISDIR, ""},
    {"/dev/zero", false, kNotRegularFile, ""},
    {"/dev/null", false, kNotRegularFile, ""},
    {"nothing", false, ENOENT, ""},
    {"link to text", true, 0, "twelve bytes"},
    {"link to empty", true, 0, ""},
    {"link to fifo", false, kNotRegularFile, ""},
    {"link to folder", false, EISDIR, ""},
    {"link to zero", false, kNotRegularFile, ""},
    {"dangling link", false, ENOENT, ""},
    // Says 0 bytes and holds more than the cap: the cap holds while reading.
    {"/proc/self/status", false, EFBIG, ""},
};

TEST_F(RegularFileTest, ReadsRegularFilesAndRefusesAllElse) {
  for (const Case& c : kCases) {
    const std::string path = Path(c.path);
    // A FIFO or a device must be refused at once, not block or read for ever.
    ASSERT_TRUE(ReturnsInChild([&] {
      std::vector<uint8_t> bytes;
      int error = 0;
      ReadRegularFile(path, kCap, &bytes, &error);
    })) << c.path
        << ": the read did not return";
    // The preset contents show that a read replaces them and that a refused read leaves the vector
    // empty.
    std::vector<uint8_t> bytes = {1, 2, 3};
    int error = 0;
    EXPECT_EQ(ReadRegularFile(path, kCap, &bytes, &error), c.read) << c.path;
    if (c.read) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.path;
    } else {
      EXPECT_EQ(error, c.error) << c.path << ": " << RegularFileError(error);
      EXPECT_TRUE(bytes.empty()) << c.path;
    }
  }
}

TEST_F(RegularFileTest, OpenGivesABlockingDescriptorOrNone) {
  for (const Case& c : kCases) {
    const std::string path = Path(c.path);
    ASSERT_TRUE(ReturnsInChild([&] {
      int error = 0;
      const int descriptor = OpenRegularFile(path, &error);
      if (descriptor >= 0) close(descriptor);
    })) << c.path
        << ": the open did not return";
    int error = 0;
    const int descriptor = OpenRegularFile(path, &error);
    // The cap belongs to reading; any regular file opens.
    const bool regular = c.read || c.error == EFBIG;
    ASSERT_EQ(descriptor >= 0, regular) << c.path << ": " << RegularFileError(error);
    if (!regular) {
      EXPECT_EQ(error, c.error) << c.path;
      continue;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    // A descriptor that opens must be blocking, read-only and close-on-exec.
    EXPECT_EQ(flags & O_NONBLOCK, 0) << c.path;
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << c.path;
    EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0) << c.path;
    close(descriptor);
  }
}

TEST_F(RegularFileTest, ErrorsReadAsWords) {
  EXPECT_EQ(RegularFileError(kNotRegularFile), "not a regular file");
  // Errno codes read as the system's strerror text, while kNotRegularFile has wording of its own.
  EXPECT_EQ(RegularFileError(ENOENT), "No such file or directory");
  EXPECT_EQ(RegularFileError(EISDIR), "Is a directory");
}

TEST_F(RegularFileTest, FifoIsLeftUnread) {
  // A writer waits on the FIFO: a refused read must take none of its bytes.
  const int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int writer = open(Path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "abc", 3), 3);
  std::vector<uint8_t> bytes;
  int error = 0;
  EXPECT_FALSE(ReadRegularFile(Path("fifo"), kCap, &bytes, &error));
  char left[8];
  // All three bytes still waiting show the refused read took none of them.
  EXPECT_EQ(read(reader, left, sizeof left), 3);
  close(writer);
  close(reader);
}

}  // namespace
