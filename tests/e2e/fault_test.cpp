// A disk that fails while the game saves its highscores: the save is lost with
// a warning, the old file stays whole and the game plays on. A system that
// refuses the frame timer's thread: the game ends at start-up with one line.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "highscore_table.h"
#include "window_game_fixture.h"

namespace e2e {
namespace {

using FaultTest = WindowGameTest;

GameStart Preloaded(const std::string& shim) {
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  return {.extraEnvironment = {
              "LD_PRELOAD=" + shim,
              // A sanitized game refuses to start when another library is loaded first.
              std::string("ASAN_OPTIONS=") + (asanOptions != nullptr ? std::string(asanOptions) + ":" : "") +
                  "verify_asan_link_order=0",
          }};
}

TEST_F(FaultTest, FailedRenameKeepsTheOldTableAndTheGameGoesOn) {
  const std::vector<uint8_t> oldBytes = FileBytes(DefaultTable());
  ASSERT_EQ(oldBytes.size(), 108u);
  WriteFileBytes(copy_->HighscoreFile(), oldBytes);

  ASSERT_NO_FATAL_FAILURE(LaunchToMenu(Preloaded(VORBEL_FAULT_SHIM)));
  ASSERT_EQ(game_->Stderr(), "") << "a table that reads back whole needs no save at start-up";

  StartGame();
  ASSERT_NO_FATAL_FAILURE(HitSlowlyUntilResults(11));
  ASSERT_NO_FATAL_FAILURE(EnterHighscoreName("Bot"));
  ASSERT_TRUE(game_->Running());

  const std::string expected =
      "warning: cannot save the highscores to " + copy_->HighscoreFile().string() + ": Input/output error";
  EXPECT_EQ(game_->Stderr(), expected + "\n");
  EXPECT_EQ(Readable(ReadFileBytes(copy_->HighscoreFile())), Readable(oldBytes));
  // No temporary file left behind.
  EXPECT_EQ(FolderEntries(copy_->Folder()), (std::vector<std::string>{"Highscore.dat", "font", "gfx", "vorbel67"}));
  EscapeEndsGame();
}

TEST_F(FaultTest, RefusedTimerThreadEndsWithCodeOneAndOneLine) {
  game_ = std::make_unique<GameProcess>(*copy_, Preloaded(VORBEL_THREAD_SHIM));
  const std::optional<ExitStatus> status = game_->WaitForExit(Milliseconds(5000));
  ASSERT_TRUE(status) << "the game still runs 5 s after its timer's thread was refused";
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  EXPECT_EQ(game_->Stderr(), "Vorbel#67: cannot start the frame timer: the timer's thread did not start\n");
}

}  // namespace
}  // namespace e2e
