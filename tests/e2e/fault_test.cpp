// A disk that fails while the game saves its highscores: the save is lost with
// a warning, the old file stays whole and the game plays on.
#include <cstdlib>
#include <string>
#include <vector>

#include "highscore_table.h"
#include "window_game_fixture.h"

namespace e2e {
namespace {

using FaultTest = WindowGameTest;

std::vector<std::string> FaultyRenameEnvironment() {
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  return {
      std::string("LD_PRELOAD=") + VORBEL_FAULT_SHIM,
      "VORBEL_FAULT_RENAME=1",
      // A sanitized game refuses to start when another library is loaded first.
      std::string("ASAN_OPTIONS=") + (asanOptions != nullptr ? std::string(asanOptions) + ":" : "") +
          "verify_asan_link_order=0",
  };
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

TEST_F(FaultTest, FailedRenameKeepsTheOldTableAndTheGameGoesOn) {
  const std::vector<uint8_t> oldBytes = FileBytes(DefaultTable());
  ASSERT_EQ(oldBytes.size(), 108u);
  WriteFileBytes(copy_->HighscoreFile(), oldBytes);

  ASSERT_NO_FATAL_FAILURE(LaunchToMenu(FaultyRenameEnvironment()));
  ASSERT_EQ(game_->Stderr(), "") << "a table that reads back whole needs no save at start-up";

  StartGame();
  ASSERT_NO_FATAL_FAILURE(HitSlowlyUntilResults(11));
  ASSERT_NO_FATAL_FAILURE(EnterHighscoreName("Bot"));
  ASSERT_TRUE(game_->Running());

  const std::string expected =
      "warning: cannot save the highscores to " + copy_->HighscoreFile().string() + ": Input/output error";
  EXPECT_EQ(Lines(game_->Stderr()), std::vector<std::string>{expected});
  EXPECT_EQ(Readable(ReadFileBytes(copy_->HighscoreFile())), Readable(oldBytes));
  std::vector<std::string> leftovers;
  for (const fs::directory_entry& entry : fs::directory_iterator(copy_->Folder())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Highscore.dat.tmp-", 0) == 0) leftovers.push_back(name);
  }
  EXPECT_EQ(leftovers, std::vector<std::string>{});
  EscapeEndsGame();
}

}  // namespace
}  // namespace e2e
