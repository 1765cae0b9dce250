#include "working_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// What the file "marker" in the working folder says; empty when there is none.
std::string MarkerHere() {
  const int file = open("marker", O_RDONLY);
  if (file < 0) return {};
  char text[64];
  const ssize_t length = read(file, text, sizeof text);
  close(file);
  return length > 0 ? std::string(text, size_t(length)) : std::string();
}

void WriteMarker(const std::string& text) {
  const int file = open("marker", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, text.data(), text.size()), ssize_t(text.size()));
  close(file);
}

// A chain of folders whose full path is longer than the system allows in one
// call; it can only be made, entered and removed one step at a time.
class LongPathTest : public testing::Test {
 protected:
  static constexpr int kDepth = 24;
  const std::string step_ = std::string(200, 'd');

  void SetUp() override {
    start_ = fs::current_path();
    base_ = fs::path(testing::TempDir()) / ("working_folder_test_" + std::to_string(getpid()));
    fs::create_directories(base_);
    ASSERT_EQ(chdir(base_.c_str()), 0);
    WriteMarker("base");
    for (int level = 0; level < kDepth; ++level) {
      ASSERT_EQ(mkdir(step_.c_str(), 0755), 0);
      ASSERT_EQ(chdir(step_.c_str()), 0);
    }
    WriteMarker("deep");
    // A file where the chain could go on.
    close(open("file", O_WRONLY | O_CREAT, 0644));
    ASSERT_EQ(chdir(base_.c_str()), 0);
  }

  void TearDown() override {
    if (chdir(base_.c_str()) == 0) {
      int depth = 0;
      while (depth < kDepth && chdir(step_.c_str()) == 0) ++depth;
      unlink("marker");
      unlink("file");
      for (; depth > 0; --depth) {
        if (chdir("..") != 0) break;
        rmdir(step_.c_str());
      }
    }
    fs::current_path(start_);
    fs::remove_all(base_);
  }

  // The chain's path below base, with extra steps appended.
  std::string Chain(const std::string& more = {}) const {
    std::string path;
    for (int level = 0; level < kDepth; ++level) path += (level ? "/" : "") + step_;
    return path + more;
  }

  fs::path start_;
  fs::path base_;
};

TEST_F(LongPathTest, EntersFoldersBeyondTheLimitOrStaysWhereItWas) {
  ASSERT_GT(base_.string().size() + 1 + Chain().size(), size_t(PATH_MAX));
  ASSERT_NE(chdir((base_.string() + "/" + Chain()).c_str()), 0) << "the chain is not too long for the system";
  ASSERT_EQ(errno, ENAMETOOLONG);

  struct Case {
    const char* name;
    std::string path;
    bool entered;
    int error;
    const char* marker;  // what the working folder then holds
  };
  const Case cases[] = {
      {"absolute", base_.string() + "/" + Chain(), true, 0, "deep"},
      {"relative", Chain(), true, 0, "deep"},
      {"with doubled slashes", "./" + Chain("//"), true, 0, "deep"},
      {"short", base_.string(), true, 0, "base"},
      {"missing last step", Chain("/missing"), false, ENOENT, "base"},
      {"through a file", Chain("/file/more"), false, ENOTDIR, "base"},
      {"empty", "", false, ENOENT, "base"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chdir(base_.c_str()), 0);
    int error = 0;
    EXPECT_EQ(EnterFolder(c.path, &error), c.entered) << c.name;
    if (!c.entered) {
      EXPECT_EQ(error, c.error) << c.name << ": " << std::strerror(error);
    }
    EXPECT_EQ(MarkerHere(), c.marker) << c.name;
  }
}

TEST_F(LongPathTest, EntersTheExecutablesFolderOrSaysWhyNot) {
  struct Case {
    const char* name;
    std::string executable;
    std::string failure;  // empty: entered
    const char* marker;
  };
  const Case cases[] = {
      {"deep", base_.string() + "/" + Chain("/vorbel67"), "", "deep"},
      {"bare name", "vorbel67", "", "base"},
      {"relative", "./" + Chain("/vorbel67"), "", "deep"},
      {"missing folder", base_.string() + "/gone/vorbel67",
       "cannot enter the folder " + base_.string() + "/gone: No such file or directory", "base"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chdir(base_.c_str()), 0);
    std::string failure;
    EXPECT_EQ(EnterFolderOf(c.executable, &failure), c.failure.empty()) << c.name;
    EXPECT_EQ(failure, c.failure) << c.name;
    EXPECT_EQ(MarkerHere(), c.marker) << c.name;
  }
}

TEST(ExecutablePathTest, FollowsTheSystemsLinkOrElseTheNameTheProgramWasStartedBy) {
  const fs::path executable = fs::read_symlink("/proc/self/exe");
  int error = 0;
  EXPECT_EQ(ExecutablePath("/proc/self/exe", &error), executable.string());
  // As without /proc: the name given to exec, absolute or relative to the
  // folder the tests started in.
  const std::string started = ExecutablePath("/no/proc/self/exe", &error);
  ASSERT_FALSE(started.empty());
  EXPECT_TRUE(fs::equivalent(started, executable)) << started;
}

TEST(WorkingFolderTest, BecomesTheExecutablesFolder) {
  const fs::path saved = fs::current_path();
  fs::current_path("/");
  std::string failure;
  EXPECT_TRUE(SetWorkingFolderToExecutable(&failure)) << failure;
  EXPECT_EQ(fs::current_path(), fs::read_symlink("/proc/self/exe").parent_path());
  fs::current_path(saved);
}

}  // namespace
