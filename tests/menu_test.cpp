/*
 * Checks Game::UpdateMenu through the GameTest fixture's scripted framework. It covers which
 * button a left click picks, what each choice does to the game state and the mouse, and what the
 * menu draws. A click is judged where the pointer is when the menu runs, and the press count is
 * used up either way. The menu also leaves a trail of sparks at the pointer; the tests script its
 * random draws and pointer readings.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"

TEST_F(GameTest, MenuClicksByButton) {
  const struct {
    const char* name;
    int x, y;
    uint8_t state;
    int flushes;
  } cases[] = {
      {"SINGLEPLAYER", 11, 101, STATE_PLAYING, 0},  {"MULTIPLAYER", 100, 160, STATE_MENU, 0},
      {"HIGHSCORE", 153, 231, STATE_HIGHSCORE, 0},  {"EXIT", 73, 281, STATE_EXIT, 0},
      {"left edge", 10, 110, STATE_MENU, 1},        {"beside", 250, 20, STATE_MENU, 1},
      {"EXIT bottom edge", 30, 282, STATE_MENU, 1},
  };
  // Each row starts in the menu with no recorded calls, clicks once and runs one update. A click
  // off every button flushes the mouse once, while MULTIPLAYER stays in the menu without a flush.
  // The click at (10, 110) lands just left of SINGLEPLAYER, which (11, 101) still hits. EXIT takes
  // y 281 but not y 282.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.GameState = STATE_MENU;
    fw.ClearCalls();
    fw.Click(c.x, c.y);
    game.UpdateMenu();
    EXPECT_EQ(game.GameState, c.state);
    EXPECT_EQ(fw.CountCalls(Call::kFlushMouse), c.flushes);
    EXPECT_EQ(fw.Input().MouseHit(1), 0) << "the press is used up";
  }
}

// Starting from 5 and 7 shows that choosing SINGLEPLAYER resets the game, setting TimeLeft to
// 10999 and Points to 0.
TEST_F(GameTest, SingleplayerStartsAFreshGameAfterSettingTheState) {
  game.TimeLeft = 5;
  game.Points = 7;
  fw.Click(50, 120);
  game.UpdateMenu();
  EXPECT_EQ(game.GameState, STATE_PLAYING);
  EXPECT_EQ(game.TimeLeft, 10999);
  EXPECT_EQ(game.Points, 0);
}

TEST_F(GameTest, MultiplayerLeavesTheMouseStateAlone) {
  fw.Input().MouseMove(100, 160);
  fw.Input().MouseDown(1);  // held down over the button
  game.UpdateMenu();
  EXPECT_EQ(fw.CountCalls(Call::kFlushMouse), 0);
  // Still held: a second press without release does not count.
  fw.Input().MouseDown(1);
  EXPECT_EQ(fw.Input().MouseHit(1), 0);
}

// Three clicks add up to three presses, and the menu reads the count once, which clears it.
TEST_F(GameTest, SeveralPressesActOnce) {
  for (int i = 0; i < 3; ++i) fw.Click(100, 160);
  game.UpdateMenu();
  EXPECT_EQ(fw.Input().MouseHit(1), 0);
}

TEST_F(GameTest, ClickIsJudgedWhereThePointerIsWhenTested) {
  fw.Click(30, 260);      // pressed on EXIT...
  fw.MoveMouse(30, 210);  // ...but the pointer is over HIGHSCORE when the menu looks
  game.UpdateMenu();
  EXPECT_EQ(game.GameState, STATE_HIGHSCORE);
}

TEST_F(GameTest, MenuDrawsTitleAndButtonsThenTrailsThePointer) {
  fw.MoveMouse(30, 260);  // over EXIT
  fw.randValues = {40, 10, 2};
  game.UpdateMenu();
  const Call* title = fw.FindText("Vandro");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->font, game.FontLarge.get());
  EXPECT_EQ((std::array{title->x, title->y}), (std::array{10.0f, 10.0f}));
  EXPECT_EQ(title->red, 255);
  const struct {
    const char* text;
    float y;
    int grey;
  } labels[] = {{"SINGLEPLAYER", 100, 255}, {"MULTIPLAYER", 150, 255}, {"HIGHSCORE", 200, 255}, {"EXIT", 250, 128}};
  for (const auto& label : labels) {
    const Call* call = fw.FindText(label.text);
    ASSERT_NE(call, nullptr) << label.text;
    EXPECT_EQ(call->font, game.FontMedium.get());
    EXPECT_EQ(call->y, label.y);
    EXPECT_EQ(call->green, label.grey) << label.text;
  }
  // The trail: green, red, speed, then four draws per spark.
  ASSERT_EQ(fw.randCalls.size(), 11u);
  EXPECT_EQ((std::pair{fw.randCalls[0].min, fw.randCalls[0].max}), (std::pair{1, 100}));
  EXPECT_EQ((std::pair{fw.randCalls[1].min, fw.randCalls[1].max}), (std::pair{1, 55}));
  EXPECT_EQ((std::pair{fw.randCalls[2].min, fw.randCalls[2].max}), (std::pair{1, 2}));
  EXPECT_EQ((std::pair{fw.randCalls[4].min, fw.randCalls[4].max}), (std::pair{2, 1}));
  EXPECT_EQ((std::pair{fw.randCalls[6].min, fw.randCalls[6].max}), (std::pair{10, 1}));
  ASSERT_EQ(game.ParticleList.size(), 2u);
  for (const auto& spark : game.ParticleList) {
    EXPECT_EQ(spark->x, 30);
    EXPECT_EQ(spark->y, 260);
    EXPECT_EQ(spark->red, 210);
    EXPECT_EQ(spark->green, 40);
    EXPECT_EQ(spark->blue, 0);
  }
}

TEST_F(GameTest, TrailReadsThePointerYThenX) {
  // Left of every box, the buttons read only x; the one scripted y reading is the trail's.
  fw.MoveMouse(5, 5);
  fw.mouseYReadings = {77};
  game.UpdateMenu();
  EXPECT_EQ(game.ParticleList.back()->y, 77);
  EXPECT_EQ(game.ParticleList.back()->x, 5);
}

// Clicking EXIT makes Frame return false, yet that frame still spawns the two-spark trail and
// flips the screen once.
TEST_F(GameTest, ExitClickStillSpawnsTheTrailAndEndsWithThatFrame) {
  fw.Click(20, 260);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(game.ParticleList.size(), 2u);
  EXPECT_EQ(fw.flips, 1);
}
