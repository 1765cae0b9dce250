// The menu under a real pointer: labels, hover, sparks, clicks, the table screen.
#include "highscore_table.h"
#include "window_game_fixture.h"

namespace e2e {
namespace {

using MenuTest = WindowGameTest;

// The trail's sparks are tinted red 201 to 255, green 1 to 100, blue 0.
bool IsSpark(Rgb c) {
  return c.r >= 120 && c.b == 0 && c.r > c.g;
}

Rect Around(int x, int y, int reach) {
  return {x - reach, y - reach, x + reach + 1, y + reach + 1};
}

// A label's full-coverage pixels carry its colour; its smoothed edges can hit
// (128, 128, 128) by chance, so a white label may show a few of those.
bool LabelIsWhite(const Picture& picture, const Rect& area) {
  const int white = picture.Count(area, IsWhite);
  return white >= 20 && picture.Count(area, IsHoverGrey) * 20 < white;
}

bool LabelIsGrey(const Picture& picture, const Rect& area) {
  return picture.Count(area, IsHoverGrey) >= 20 && picture.Count(area, IsWhite) == 0;
}

TEST_F(MenuTest, TitleAndLabelsAreWhite) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  const Picture picture = Grab();
  EXPECT_TRUE(LabelIsWhite(picture, kTitleText)) << "title";
  EXPECT_TRUE(LabelIsWhite(picture, kSingleplayerText)) << "SINGLEPLAYER";
  EXPECT_TRUE(LabelIsWhite(picture, kMultiplayerText)) << "MULTIPLAYER";
  EXPECT_TRUE(LabelIsWhite(picture, kHighscoreText)) << "HIGHSCORE";
  EXPECT_TRUE(LabelIsWhite(picture, kExitText)) << "EXIT";
  EscapeEndsGame();
}

TEST_F(MenuTest, HoveredExitTurnsGreyAloneAndBackToWhite) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  x_->MovePointer(CentreX(kExitBox), CentreY(kExitBox));
  const std::optional<Picture> hovered =
      WaitFor([](const Picture& p) { return LabelIsGrey(p, kExitText); }, Milliseconds(1000));
  ASSERT_TRUE(hovered) << "EXIT did not turn grey (128, 128, 128) under the pointer";
  for (const Rect& other : {kTitleText, kSingleplayerText, kMultiplayerText, kHighscoreText}) {
    EXPECT_TRUE(LabelIsWhite(*hovered, other)) << "row at y " << other.top << " not white while EXIT is hovered";
  }

  x_->MovePointer(kRestX, kRestY);
  EXPECT_TRUE(WaitFor([](const Picture& p) { return LabelIsWhite(p, kExitText); }, Milliseconds(1000)))
      << "EXIT stayed grey after the pointer left it";
  EscapeEndsGame();
}

TEST_F(MenuTest, SparksTrailThePointer) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  // Two spots over no text, far enough apart that no spark flies from one to the other.
  const int x = 250, firstY = 178, secondY = 90;
  x_->MovePointer(x, firstY);
  Pause(Milliseconds(300));
  Picture picture = Grab();
  EXPECT_GE(picture.Count(Around(x, firstY, 35), IsSpark), 5) << "no sparks around the pointer";
  EXPECT_EQ(picture.Count(Around(x, secondY, 35), IsSpark), 0) << "sparks where the pointer is not";

  x_->MovePointer(x, secondY);
  // A trail spark lives at most 10 frames, so the old spot is dark again by now.
  Pause(Milliseconds(400));
  picture = Grab();
  EXPECT_GE(picture.Count(Around(x, secondY, 35), IsSpark), 5) << "no sparks around the moved pointer";
  EXPECT_EQ(picture.Count(Around(x, firstY, 35), IsSpark), 0) << "sparks stayed where the pointer was";
  EscapeEndsGame();
}

TEST_F(MenuTest, ClickOnExitEndsWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  x_->Click(CentreX(kExitBox), CentreY(kExitBox));
  const std::optional<ExitStatus> status = game_->WaitForExit(Milliseconds(1000));
  ASSERT_TRUE(status) << "the game still runs 1 s after a click on EXIT";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

TEST_F(MenuTest, ClickBesideTheButtonsDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  // Just outside EXIT's box, which starts right of x = 10.
  x_->Click(10, CentreY(kExitBox));
  x_->Click(250, 270);
  Pause(Milliseconds(300));
  EXPECT_TRUE(game_->Running()) << "a click beside the buttons ended the game";
  EXPECT_TRUE(WaitFor(ShowsMenu, Milliseconds(1000))) << "a click beside the buttons left the menu";
  EscapeEndsGame();
}

TEST_F(MenuTest, HighscoreScreenAndBackToMenu) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  x_->Click(CentreX(kHighscoreBox), CentreY(kHighscoreBox));
  ASSERT_TRUE(WaitFor(ShowsTable, Milliseconds(2000))) << "no table screen after a click on HIGHSCORE";

  // BACK stands where EXIT does; the click must be used up by the table screen.
  x_->Click(CentreX(kBackBox), CentreY(kBackBox));
  ASSERT_TRUE(WaitFor(ShowsMenu, Milliseconds(2000))) << "no menu after a click on BACK";
  Pause(Milliseconds(300));
  ASSERT_TRUE(game_->Running()) << "the click on BACK also acted on EXIT";

  x_->Click(CentreX(kExitBox), CentreY(kExitBox));
  const std::optional<ExitStatus> status = game_->WaitForExit(Milliseconds(1000));
  ASSERT_TRUE(status) << "the game still runs 1 s after a click on EXIT";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

TEST_F(MenuTest, FreshFolderGetsTheDefaultHighscoreFile) {
  ASSERT_FALSE(fs::exists(copy_->HighscoreFile()));
  ASSERT_NO_FATAL_FAILURE(Launch());
  // Written before the window opens.
  ASSERT_TRUE(fs::exists(copy_->HighscoreFile())) << "no Highscore.dat once the window is open";
  EXPECT_EQ(Readable(ReadFileBytes(copy_->HighscoreFile())), Readable(FileBytes(DefaultTable())));
  EXPECT_EQ(fs::file_size(copy_->HighscoreFile()), 108u);
  EscapeEndsGame();
}

}  // namespace
}  // namespace e2e
