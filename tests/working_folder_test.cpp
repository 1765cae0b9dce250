#include "working_folder.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "game_fixture.h"

namespace {

namespace fs = std::filesystem;

// A chain of folders whose full path is longer than the system allows in one
// call; it can only be made, entered and removed one step at a time.
class LongPathTest : public testing::Test {
 protected:
  static constexpr int kDepth = 24;
  const std::string step_ = std::string(200, 'd');

  // Starts in base, which the folder member has made and entered.
  void SetUp() override {
    WriteFileBytes("marker", "base");
    for (int level = 0; level < kDepth; ++level) {
      ASSERT_EQ(mkdir(step_.c_str(), 0755), 0);
      ASSERT_EQ(chdir(step_.c_str()), 0);
    }
    WriteFileBytes("marker", "deep");
    // A file where the chain could go on.
    WriteFileBytes("file", "");
    ASSERT_EQ(chdir(base_.c_str()), 0);
  }

  // The chain goes step by step, as a removal by full paths would fail; the
  // folder member then removes base and returns to where the test started.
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
  }

  // The chain's path below base, with extra steps appended.
  std::string Chain(const std::string& more = {}) const {
    std::string path;
    for (int level = 0; level < kDepth; ++level) path += (level ? "/" : "") + step_;
    return path + more;
  }

  const TempGameFolder folder_{false};
  const fs::path& base_ = folder_.Path();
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
    EXPECT_EQ(ReadFileBytes("marker"), c.marker) << c.name;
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
    EXPECT_EQ(ReadFileBytes("marker"), c.marker) << c.name;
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
