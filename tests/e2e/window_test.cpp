// The window, the ways out of the game, and start-up with broken files.
#include <X11/keysym.h>

#include <algorithm>
#include <random>

#include "highscore_table.h"
#include "window_game_fixture.h"

namespace e2e {
namespace {

using WindowTest = WindowGameTest;

TEST_F(WindowTest, CaptionAndClientArea) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  EXPECT_EQ(x_->Caption(), "Vorbel#67");
  // The X window attributes and the grabbed picture must both be 300 by 300.
  const Size size = x_->ClientSize();
  EXPECT_EQ(size.width, 300);
  EXPECT_EQ(size.height, 300);
  const Picture picture = Grab();
  EXPECT_EQ(picture.Width(), 300);
  EXPECT_EQ(picture.Height(), 300);
  EscapeEndsGame();
}

TEST_F(WindowTest, EscapeEndsWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  EscapeEndsGame();
}

TEST_F(WindowTest, EscapeDuringTheCountdownEndsWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  StartGame();
  // One second after the click the menu must be gone, so Escape reaches a started game.
  Pause(Milliseconds(1000));
  ASSERT_FALSE(ShowsMenu(Grab())) << "no game started";
  EscapeEndsGame();
}

TEST_F(WindowTest, CloseRequestEndsWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  // Sends the close message straight to the game window, then waits for the process with no Escape
  // pressed.
  x_->RequestClose();
  const std::optional<ExitStatus> status = game_->WaitForExit(Milliseconds(1000));
  ASSERT_TRUE(status) << "the game still runs 1 s after the close request";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

TEST_F(WindowTest, MissingArrowSheetEndsWithCodeOneNamingTheFile) {
  const fs::path sheet = copy_->Folder() / "gfx" / "Arrow2.png";
  fs::remove(sheet);
  // Started without Launch, so no window is awaited; the game is expected to exit before showing
  // one.
  game_ = std::make_unique<GameProcess>(*copy_);
  const std::optional<ExitStatus> status = game_->WaitForExit(Milliseconds(5000));
  ASSERT_TRUE(status) << "the game still runs 5 s after starting without " << sheet;
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  const std::string message = game_->Stderr();
  ASSERT_FALSE(message.empty()) << "nothing on stderr";
  EXPECT_NE(message.find(sheet.string()), std::string::npos) << "stderr: " << message;
  // Exactly one line on stderr, ending with its newline.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << "stderr: " << message;
  EXPECT_EQ(message.back(), '\n') << "stderr: " << message;
}

TEST_F(WindowTest, DamagedHighscoreFileStillStarts) {
  // A fixed seed makes the five damaged bytes the same in every run.
  std::mt19937 generator(67);
  std::vector<uint8_t> damaged(5);
  for (uint8_t& byte : damaged) byte = uint8_t(generator());
  WriteFileBytes(copy_->HighscoreFile(), damaged);

  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  EscapeEndsGame();
  // Nothing was saved, so the file stays as it was found.
  EXPECT_EQ(Readable(ReadFileBytes(copy_->HighscoreFile())), Readable(damaged));
}

}  // namespace
}  // namespace e2e
