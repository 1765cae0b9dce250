/*
 * Tests the highscore table screen through ScreenTest and Game::UpdateHighscoreScreen: the
 * heading, nine rows and the BACK button, which turns grey under the pointer and leads to the
 * menu. Each row draws the rank and name at x 10 and the score at x 250. Every click on this
 * screen is consumed, whether or not it lands on BACK.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game.h"
#include "game_fixture.h"

namespace {

constexpr int kOnBackX = 20, kOnBackY = 260;

class HighscoreScreenTest : public ScreenTest {
 protected:
  HighscoreScreenTest() : ScreenTest(STATE_HIGHSCORE, &Game::UpdateHighscoreScreen) {}
};

TEST_F(HighscoreScreenTest, DefaultTableRows) {
  Screen();
  // Rows step by 20, from y 65 for rank 1 to y 225 for rank 9.
  const int rowY[] = {65, 85, 105, 125, 145, 165, 185, 205, 225};
  const char* scores[] = {"50", "45", "40", "35", "30", "25", "20", "15", "10"};
  std::vector<Drawn> expected = {{"HIGHSCORE", -2, 0, Large(), 255, 255, 255}};
  for (int row = 0; row < 9; ++row) {
    expected.push_back({std::to_string(row + 1) + ". NOBODY", 10, float(rowY[row]), Small(), 255, 255, 255});
    expected.push_back({scores[row], 250, float(rowY[row]), Small(), 255, 255, 255});
  }
  expected.push_back({"BACK", 10, 250, Medium(), 255, 255, 255});
  EXPECT_EQ(TextsDrawn(fw), expected);
}

// Names and scores are drawn as stored: an empty name leaves "1. ", a long name is not cut, and
// both int32 limits print in full; texts[0] is the heading, so row r sits at texts 2r+1 and 2r+2.
TEST_F(HighscoreScreenTest, RowsShowNamesAndScoresAsTheyStand) {
  game.HighscoreNames = {"", "A Very Long Name That Runs Past The Score", "J\xF6rg", "x", "x", "x", "x", "x", "last"};
  game.HighscoreScores = {-7, 2147483647, 0, 1, 1, 1, 1, 1, INT32_MIN};
  Screen();
  const std::vector<std::string> texts = fw.Texts();
  ASSERT_EQ(texts.size(), 20u);
  EXPECT_EQ(texts[1], "1. ");
  EXPECT_EQ(texts[2], "-7");
  EXPECT_EQ(texts[3], "2. A Very Long Name That Runs Past The Score");
  EXPECT_EQ(texts[4], "2147483647");
  EXPECT_EQ(texts[5], "3. J\xF6rg");
  EXPECT_EQ(texts[17], "9. last");
  EXPECT_EQ(texts[18], "-2147483648");
}

TEST_F(HighscoreScreenTest, BackIsGreyUnderThePointer) {
  fw.MoveMouse(kOnBackX, kOnBackY);
  Screen();
  const Call* back = fw.FindText("BACK");
  ASSERT_TRUE(back);
  EXPECT_EQ((std::vector<int>{back->red, back->green, back->blue}), (std::vector<int>{128, 128, 128}));
}

// A second click on BACK in the same frame is consumed too; x 74 just misses BACK, and a row does
// not react to clicks.
TEST_F(HighscoreScreenTest, ClicksAreUsedUpWhereverTheyLand) {
  struct Case {
    const char* what;
    int x, y, presses;
    uint8_t state;
  } cases[] = {
      {"on back", kOnBackX, kOnBackY, 1, STATE_MENU},
      {"twice on back", kOnBackX, kOnBackY, 2, STATE_MENU},
      {"just outside back", 74, kOnBackY, 1, STATE_HIGHSCORE},
      {"on a row", 20, 65, 1, STATE_HIGHSCORE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.GameState = STATE_HIGHSCORE;
    for (int press = 0; press < c.presses; ++press) fw.Click(c.x, c.y);
    Screen();
    EXPECT_EQ(game.GameState, c.state);
    EXPECT_EQ(fw.MouseHit(1), 0);
  }
}

// The click's own frame already runs the menu, adding its 2 trail sparks; the following frames
// stay in the menu and keep the loop going.
TEST_F(HighscoreScreenTest, BackLeadsToTheMenuWithoutReachingExit) {
  fw.Click(kOnBackX, kOnBackY);
  ASSERT_TRUE(game.ParticleList.empty());
  EXPECT_TRUE(Frame());
  EXPECT_EQ(game.GameState, STATE_MENU);
  EXPECT_EQ(game.ParticleList.size(), 2u) << "the trail runs in the frame of the click";
  // "EXIT" sits where "BACK" was; the click was used up here.
  EXPECT_TRUE(Frame());
  EXPECT_EQ(game.GameState, STATE_MENU);
  EXPECT_TRUE(Frame());
}

}  // namespace
