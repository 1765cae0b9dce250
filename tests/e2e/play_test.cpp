// Games played by a bot that watches the window and answers with real keys.
#include <X11/keysym.h>

#include <algorithm>
#include <iostream>

#include "highscore_table.h"
#include "window_game_fixture.h"

namespace e2e {
namespace {

using PlayTest = WindowGameTest;
using std::chrono::duration_cast;

// Width of the white text in the banner area, 0 when there is none.
int BannerWidth(const Picture& picture) {
  // The starting values make right stay -1 when nothing is white. For example, white at x 100 and
  // 139 gives a width of 40.
  int left = picture.Width(), right = -1;
  for (int y = kBannerArea.top; y < kBannerArea.bottom; ++y) {
    for (int x = kBannerArea.left; x < kBannerArea.right; ++x) {
      if (IsWhite(picture.At(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  return right < 0 ? 0 : right - left + 1;
}

TEST_F(PlayTest, FastAnswerEarnsBonusThenMissesEndTheGame) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  const Clock::time_point clicked = StartGame();

  // "Ready?" for the first two seconds, then the narrower "GO!" up to the third.
  PauseUntil(clicked + Milliseconds(800));
  const Picture ready = Grab();
  PauseUntil(clicked + Milliseconds(2500));
  const Picture go = Grab();
  EXPECT_EQ(Recognize(ready), Arrow::NoArrow);
  EXPECT_EQ(Recognize(go), Arrow::NoArrow);
  const int readyWidth = BannerWidth(ready), goWidth = BannerWidth(go);
  EXPECT_GT(readyWidth, 40) << "no countdown banner 0.8 s into the game";
  EXPECT_GT(goWidth, 20) << "no countdown banner 2.5 s into the game";
  EXPECT_LT(goWidth, readyWidth) << "the banner did not change from the first to the second";

  const std::optional<Sighting> sighting = WaitForArrow(Milliseconds(8000));
  ASSERT_TRUE(sighting) << "no arrow within 8 s of the click";
  // The key goes right after the sighting, so the answer is fast and should earn the bonus.
  x_->PressKey(ArrowKeysym(sighting->arrow));
  const Milliseconds answeredAfter = Since(sighting->when);
  const Milliseconds cameAfter = duration_cast<Milliseconds>(sighting->when - clicked);
  // The countdown takes 3 s and the first arrow follows 1 to 3000 ms later.
  EXPECT_GE(cameAfter.count(), 2950);
  // 6200 is the latest arrival at 6000 ms plus 200 ms for grabbing and recognising.
  EXPECT_LE(cameAfter.count(), 6200);

  // Polled every 5 ms for up to 400 ms. At least 20 strong green pixels in the bonus area count as
  // the line.
  const std::optional<Picture> bonus = WaitFor(
      [](const Picture& p) { return p.Count(kBonusText, IsStrongGreen) >= 20; }, Milliseconds(400), Milliseconds(5));
  EXPECT_TRUE(bonus) << "no green bonus line after the " << ArrowName(sighting->arrow) << " key, sent "
                     << answeredAfter.count() << " ms after the arrow was seen";
  if (bonus) {
    EXPECT_EQ(Recognize(*bonus), Arrow::NoArrow) << "the arrow stayed after the right key";
    EXPECT_EQ(bonus->Count(kMissFlash, IsStrongRed), 0) << "the right key flashed a miss";
  }

  // The arrow was just answered, so no arrow is on show and any arrow key should flash a miss.
  x_->PressKey(XK_Left);
  EXPECT_TRUE(WaitFor(ShowsMissFlash, Milliseconds(300), Milliseconds(5)))
      << "no red miss flash after an arrow key with no arrow on show";
  ASSERT_TRUE(MissUntilResults(40)) << "no results screen after 40 wrong keys";
  const Picture results = Grab();
  EXPECT_EQ(Recognize(results), Arrow::NoArrow) << "the results screen still shows an arrow";
  // One point beats no score of the default table.
  EXPECT_FALSE(ShowsNewHighscore(results));

  x_->Click(CentreX(kBackBox), CentreY(kBackBox));
  ASSERT_TRUE(WaitFor(ShowsMenu, Milliseconds(2000))) << "no menu after BACK";
  EscapeEndsGame();
  // Read after the game has ended, so the file is final. A score of one must leave the default
  // table unchanged.
  EXPECT_EQ(Readable(ReadFileBytes(copy_->HighscoreFile())), Readable(FileBytes(DefaultTable())));
}

TEST_F(PlayTest, SlowAnswersEnterTheTableUnderATypedName) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  StartGame();
  // 11 beats the default's last score of 10, so Bot goes between 15 and 10, and 10 drops off.
  const int hits = 11;
  ASSERT_NO_FATAL_FAILURE(HitSlowlyUntilResults(hits));
  ASSERT_NO_FATAL_FAILURE(EnterHighscoreName("Bot"));

  // Readable on both sides makes a difference show line by line in the failure message.
  EXPECT_EQ(Readable(ReadFileBytes(copy_->HighscoreFile())),
            Readable(FileBytes(WithEntry(DefaultTable(), {"Bot", hits}))))
      << "after " << hits << " hits";
  EscapeEndsGame();
}

TEST_F(PlayTest, UnansweredArrowStaysUntilTenSecondsHaveDrained) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  StartGame();
  const std::optional<Sighting> sighting = WaitForArrow(Milliseconds(8000));
  ASSERT_TRUE(sighting) << "no arrow within 8 s of the click";

  std::optional<Milliseconds> drained;
  // 13 s bounds the wait well past the expected 10 s drain.
  while (Since(sighting->when) < Milliseconds(13000)) {
    const Picture picture = Grab();
    if (ShowsResults(picture)) {
      drained = Since(sighting->when);
      break;
    }
    // Every frame before the results screen must show the same arrow, because an unanswered arrow
    // neither changes nor goes away.
    const Arrow shown = Recognize(picture);
    ASSERT_EQ(shown, sighting->arrow) << "the " << ArrowName(sighting->arrow) << " arrow became " << ArrowName(shown)
                                      << " after " << Since(sighting->when).count() << " ms";
    Pause(Milliseconds(10));
  }
  ASSERT_TRUE(drained) << "no results screen 13 s after the arrow came";
  std::cout << "results screen " << drained->count() << " ms after the arrow came\n";
  // The drain time also goes into the test's recorded properties, besides stdout.
  RecordProperty("drained_ms", int(drained->count()));
  EXPECT_GE(drained->count(), 9500);
  EXPECT_LE(drained->count(), 10800);
  EXPECT_FALSE(ShowsNewHighscore(last_));
  EscapeEndsGame();
}

}  // namespace
}  // namespace e2e
