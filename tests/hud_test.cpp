/*
 * Checks the playing-screen status display that DrawPlayingHud draws, using the text calls the
 * scripted framework records: the clock at (0, 0), the reaction or bonus line at (0, 25), the miss
 * flash at (0, 50) and the centred countdown banner. Each test sets game fields and runs Hud() to
 * clear the record and draw once. It then finds the call by position or text and compares its
 * string, font and colour. The fake clock, its step per reading and the scripted random values
 * feed the pulse, the countdown and the first arrow's delay. The last test runs a full Frame() to
 * see which colour the status display inherits.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game_fixture.h"

namespace {

// Fixture that starts each test inside a round whose countdown is already over.
class HudTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game.GameState = STATE_PLAYING;
    game.ResetGame();
    // Set after ResetGame, so tests begin past the countdown whatever the reset leaves here; the
    // countdown tests set it back to 0 themselves.
    game.PlayStarted = 1;
  }
  // The status display alone, as it runs after DrawArrow left the colour white.
  void Hud() {
    // Clearing first leaves only this frame's calls for At and FindText to search.
    fw.ClearCalls();
    fw.SetColor(255, 255, 255);
    game.DrawPlayingHud();
  }
  // Returns the first text call drawn exactly at (x, y), or null when nothing was drawn there;
  // exact float comparison works because the status lines sit at whole coordinates such as 0, 25
  // and 50.
  const Call* At(float x, float y) const {
    for (const Call& call : fw.calls)
      if (call.kind == Call::kText && call.x == x && call.y == y) return &call;
    return nullptr;
  }
};

}  // namespace

TEST_F(HudTest, ClockShowsWholeSecondsBehindTheFixedPrefix) {
  // Seconds are TimeLeft / 1000 cut toward zero: 10999 and 10000 both give 10, and 999 and -999
  // both give 0. The clock pulses below 6000, so 5999 is the first pulsing case.
  const struct {
    int timeLeft;
    const char* text;
    bool pulsing;
  } cases[] = {
      {10999, "00:10", false}, {10000, "00:10", false}, {9999, "00:09", false},  {6000, "00:06", false},
      {5999, "00:05", true},   {1000, "00:01", true},   {999, "00:00", true},    {-999, "00:00", true},
      {-1000, "00:0-1", true}, {-1500, "00:0-1", true}, {60000, "00:60", false}, {125000, "00:125", false},
  };
  fw.clock = 270;  // sine -1: the pulse is at pure red
  for (const auto& c : cases) {
    game.TimeLeft = c.timeLeft;
    Hud();
    const Call* clock = At(0, 0);
    ASSERT_NE(clock, nullptr) << c.timeLeft;
    EXPECT_EQ(clock->text, c.text) << c.timeLeft;
    EXPECT_EQ(clock->font, game.FontMedium.get());
    // Pulsing green and blue are 255 times the sine of the clock reading, so at 270 degrees both
    // come out -255 while red stays 255.
    if (c.pulsing)
      EXPECT_EQ((std::array{clock->red, clock->green, clock->blue}), (std::array{255, -255, -255})) << c.timeLeft;
    else
      EXPECT_EQ((std::array{clock->red, clock->green, clock->blue}), (std::array{255, 255, 255})) << c.timeLeft;
  }
}

TEST_F(HudTest, PulseTakesBlueThenGreenFromTheSineOfTheClock) {
  game.TimeLeft = 3000;
  fw.clock = 30;  // blue reads 30 degrees, green the next reading
  // With a step of 60 the second reading is 30 + 60 = 90 degrees, which is what gives green its
  // full 255.
  fw.clockStep = 60;
  Hud();
  const Call* clock = At(0, 0);
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->blue, 127);   // 255 * sin 30 = 127.5, truncated
  EXPECT_EQ(clock->green, 255);  // sin 90
}

TEST_F(HudTest, CountdownBannerByTimeToGo) {
  // More than 4000 ms before the first arrow shows "Ready?", and 4000 down to 3001 shows "GO!";
  // the 4001 and 4000 cases pin the switch.
  const struct {
    int toGo;
    const char* banner;
  } cases[] = {{6000, "Ready?"}, {4001, "Ready?"}, {4000, "GO!"}, {3001, "GO!"}};
  for (const auto& c : cases) {
    game.PlayStarted = 0;
    game.NextArrowTime = fw.clock + c.toGo;
    Hud();
    const Call* banner = fw.FindText(c.banner);
    ASSERT_NE(banner, nullptr) << c.toGo;
    EXPECT_EQ(banner->font, game.FontLarge.get());
    EXPECT_EQ(fw.CurrentImageFont(), game.FontMedium) << "restored after the banner";
    // The large font is set only after the restore check, so TextWidth and TextHeight measure the
    // banner in the font it was drawn with; its box is centred on (150, 150), with the half sizes
    // cut by integer division.
    fw.SetImageFont(game.FontLarge);
    EXPECT_EQ(banner->x, float(150 - fw.TextWidth(c.banner) / 2));
    EXPECT_EQ(banner->y, float(150 - fw.TextHeight(c.banner) / 2));
    EXPECT_EQ(banner->red, 255);
    EXPECT_EQ(game.PlayStarted, 0);
  }
}

TEST_F(HudTest, CountdownEndsAt3000WithoutBannerAndRestoresTheFont) {
  game.PlayStarted = 0;
  fw.clock = 50000;
  game.NextArrowTime = 53000;
  fw.randValues = {1234};
  Hud();
  // A countdown that failed to end leaves no draw behind: stop here rather than read one.
  ASSERT_EQ(game.PlayStarted, 1);
  ASSERT_EQ(fw.randCalls.size(), 1u) << "one draw: the first arrow's delay";
  // The draw asks for 3000 and 1 in that order, and the scripted 1234 comes back as the delay, so
  // NextArrowTime becomes 50000 + 1234 = 51234.
  EXPECT_EQ((std::pair{fw.randCalls[0].min, fw.randCalls[0].max}), (std::pair{3000, 1}));
  EXPECT_EQ(game.NextArrowTime, 50000 + 1234);
  // Keys buffered during the countdown are flushed exactly once, as it ends at 3000 ms to go.
  EXPECT_EQ(fw.CountCalls(Call::kFlushKeys), 1);
  EXPECT_EQ(fw.FindText("Ready?"), nullptr);
  EXPECT_EQ(fw.FindText("GO!"), nullptr);
  EXPECT_EQ(fw.CurrentImageFont(), game.FontMedium);
}

// While an arrow is up (any direction but -1), the line shows the reaction time negated, in red.
// The frame also raises ResultFade to full strength from whatever it was, here 40.
TEST_F(HudTest, ReactionLineWhileAnArrowIsShown) {
  game.ArrowDirection = 2;
  game.ReactionTime = 237;
  game.ResultFade = 40;
  Hud();
  const Call* line = At(0, 25);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text, "-237ms");
  EXPECT_EQ((std::array{line->red, line->green, line->blue}), (std::array{255, 0, 0}));
  EXPECT_EQ(game.ResultFade, 255);
}

TEST_F(HudTest, BonusLineWithItsRating) {
  const struct {
    int bonus;
    const char* text;
  } cases[] = {{500, "+500 (<350ms)"},       {1000, "+1000 (GUT <300ms)"}, {2000, "+2000 (WOW <250ms)"},
               {3000, "+3000 (OMG <200ms)"}, {5000, "+5000 (WTF <150ms)"}, {10000, "+10000 (GODLIKE <100ms)"}};
  for (const auto& c : cases) {
    // Waiting with a bonus shows the bonus and the rating its size picks, in green; the green is
    // 250 rather than 255 because the fade steps down by 5 before the line is drawn.
    game.ArrowDirection = -1;
    game.HitBonus = c.bonus;
    game.ResultFade = 255;
    Hud();
    const Call* line = At(0, 25);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, c.text);
    EXPECT_EQ((std::array{line->red, line->green, line->blue}), (std::array{0, 250, 0}));
  }
}

TEST_F(HudTest, JudgementFadesOverFiftyOneFramesThenStaysBlack) {
  game.ArrowDirection = 1;
  game.ReactionTime = 220;
  game.TimeLeft = 8000;
  Hud();  // the arrow frame sets full strength
  fw.PressKey(KEY_RIGHT);
  game.PollArrowKeys();
  // A right press against direction 1 at 220 ms scores 2000, the "WOW <250ms" rating.
  ASSERT_EQ(game.HitBonus, 2000);
  std::vector<int> greens;
  for (int frame = 0; frame < 53; ++frame) {
    Hud();
    const Call* line = At(0, 25);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, "+2000 (WOW <250ms)");
    greens.push_back(line->green);
  }
  // The fade loses 5 per frame before drawing: 250, 245, and so on down to 5 at frame 49 and 0 at
  // frame 50 (255 / 5 - 1). It then stays at 0 and never goes negative.
  EXPECT_EQ(greens[0], 250);
  EXPECT_EQ(greens[1], 245);
  EXPECT_EQ(greens[49], 5);
  EXPECT_EQ(greens[50], 0);
  EXPECT_EQ(greens[52], 0);
}

TEST_F(HudTest, MissWhileWaitingKeepsFadingAndTurnsTheLineRed) {
  game.ArrowDirection = -1;
  game.ReactionTime = 180;
  game.HitBonus = 3000;
  game.ResultFade = 100;
  // A key pressed while no arrow is shown counts as a miss. The line turns into the red reaction
  // time while the fade keeps going (100 - 5 = 95), and the flash at (0, 50) starts, showing
  // -00:01.
  fw.PressKey(KEY_UP);
  game.PollArrowKeys();
  Hud();
  const Call* line = At(0, 25);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text, "-180ms");
  EXPECT_EQ((std::array{line->red, line->green}), (std::array{95, 0}));
  const Call* flash = At(0, 50);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->text, "-00:01");
  EXPECT_EQ(flash->red, 250);
}

TEST_F(HudTest, MissFlashIsDrawnFiftyOneTimesThenNoMore) {
  game.PenaltyFade = 255;
  std::vector<int> reds;
  // The flash fades 5 per frame from 255, so it is drawn in 51 frames (250 down to 0) and in none
  // of the other 9.
  for (int frame = 0; frame < 60; ++frame) {
    Hud();
    if (const Call* flash = At(0, 50)) reds.push_back(flash->red);
  }
  ASSERT_EQ(reds.size(), 51u);
  EXPECT_EQ(reds.front(), 250);
  EXPECT_EQ(reds.back(), 0);
  EXPECT_EQ(game.PenaltyFade, 0);
}

TEST_F(HudTest, FirstGameShowsAZeroLineInBlackUntilTheFirstArrow) {
  // Right after ResetGame nothing has been judged, so the line reads a zero reaction time and is
  // drawn black.
  Hud();
  const Call* line = At(0, 25);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text, "-0ms");
  EXPECT_EQ((std::array{line->red, line->green, line->blue}), (std::array{0, 0, 0}));
}

// The banner and the clock set no colour of their own: they come out white
// because the arrow's drawing set white after the sparks set their tint.
TEST_F(HudTest, BannerAndClockTakeTheArrowsWhiteOverATintedSpark) {
  const struct {
    const char* what;
    uint8_t playStarted;
    int32_t toGo, arrow, timeLeft;
    const char* banner;  // null: none
    const char* clock;
  } cases[] = {
      {"Ready?", 0, 5000, -1, 10999, "Ready?", "00:10"},
      {"GO!", 0, 3500, -1, 10999, "GO!", "00:10"},
      {"waiting", 1, 2000, -1, 6000, nullptr, "00:06"},
      {"arrow shown", 1, 2000, 0, 9999, nullptr, "00:09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto spark = std::make_shared<TParticle>();
    spark->life = 100;
    spark->red = 10;
    spark->green = 200;
    spark->blue = 30;
    game.ParticleList = {spark};
    game.PlayStarted = c.playStarted;
    // toGo picks the phase: 5000 is the Ready? banner, 3500 the GO! banner, and with PlayStarted 1
    // there is no banner.
    game.NextArrowTime = fw.clock + c.toGo;
    game.ArrowDirection = c.arrow;
    game.TimeLeft = c.timeLeft;
    // Charging no time keeps TimeLeft, and so the expected clock text, unchanged through Frame().
    game.LastClockTick = fw.clock;  // nothing charged
    fw.ClearCalls();
    // Frame() is used rather than Hud(), because here the colour has to come from what the full
    // frame draws first, not from the white that Hud() sets.
    Frame();
    std::vector<const char*> texts = {c.clock};
    if (c.banner) texts.push_back(c.banner);
    for (const char* text : texts) {
      const Call* call = fw.FindText(text);
      ASSERT_NE(call, nullptr) << text;
      EXPECT_EQ((std::array{call->red, call->green, call->blue}), (std::array{255, 255, 255})) << text;
    }
  }
}
