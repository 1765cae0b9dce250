/*
 * Tests the game-over screen through ScreenTest and Game::UpdateGameOver, along with the step over
 * from the last play frame into it. The checks cover the statistics and how they are formatted,
 * and the new-highscore prompt, whose red level ResultFade lowers by 5 each frame. They also cover
 * name editing, where EditName applies one typed code per frame. Clicks are checked last: BACK
 * returns to the menu, and the HIGHSCORE button saves the name and opens the table, with a refused
 * empty name restarting the prompt. The point kOverButtonX, kOverButtonY hits whichever of the two
 * buttons is shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "game.h"
#include "game_fixture.h"

using namespace std::string_literals;

namespace {

// The red level of the name prompt in the calls recorded, or -1 when it was not drawn.
int PromptLevel(const ScriptedFramework& fw) {
  // Returns the red component recorded with the prompt's text and requires green and blue to be 0,
  // so a prompt drawn in any other hue fails here.
  const Call* prompt = fw.FindText("Namen eingeben!");
  if (!prompt) return -1;
  EXPECT_EQ(prompt->green, 0);
  EXPECT_EQ(prompt->blue, 0);
  return prompt->red;
}

constexpr int kOverButtonX = 20, kOverButtonY = 260;  // inside both "HIGHSCORE" and "BACK"
class GameOverTest : public ScreenTest {
 protected:
  GameOverTest() : ScreenTest(STATE_GAMEOVER, &Game::UpdateGameOver) {}
  void SetUp() override {
    ScreenTest::SetUp();
    game.MissClicks = 3;
    game.BonusTimeTotal = 1500;
    game.FastestHit = 123;
    game.Points = 60;
  }

  // The game as the clock leaves it in the frame that ends it, with or without an arrow shown.
  void EndGameNextFrame(bool arrowShown) {
    // ArrowDirection 0 puts an arrow on screen and -1 none, NextArrowTime 100000 ahead keeps a new
    // arrow from appearing, and clockPerFrame 0 stops the clock moving between frames.
    game.ResetGame();
    game.GameState = STATE_PLAYING;
    game.PlayStarted = 1;
    game.TimeLeft = 500;
    game.ArrowDirection = arrowShown ? 0 : -1;
    game.NextArrowTime = fw.clock + 100000;
    game.LastClockTick = fw.clock;
    fw.clockPerFrame = 0;
  }
};

// Labels sit at x 10 and values at x 150, all in the small font, with one white line from 10, 135
// to 210, 135 between the timing rows and Points, drawn with its last pixel.
TEST_F(GameOverTest, PlainResultsShowTheStatisticsAndBack) {
  Screen();
  const std::vector<Drawn> expected = {
      {"GAMEOVER", 10, 10, Large(), 255, 255, 255},    {"MissClicks:", 10, 75, Small(), 255, 255, 255},
      {"Bonus Time:", 10, 95, Small(), 255, 255, 255}, {"Fastest Hit:", 10, 115, Small(), 255, 255, 255},
      {"Points:", 10, 150, Small(), 255, 255, 255},    {"3", 150, 75, Small(), 255, 255, 255},
      {"1500ms", 150, 95, Small(), 255, 255, 255},     {"123ms", 150, 115, Small(), 255, 255, 255},
      {"60", 150, 150, Small(), 255, 255, 255},        {"BACK", 10, 250, Medium(), 255, 255, 255},
  };
  EXPECT_EQ(TextsDrawn(fw), expected);

  std::vector<const Call*> lines;
  for (const Call& call : fw.calls)
    if (call.kind == Call::kLine) lines.push_back(&call);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ((std::vector<float>{lines[0]->x, lines[0]->y, lines[0]->x2, lines[0]->y2}),
            (std::vector<float>{10, 135, 210, 135}));
  EXPECT_TRUE(lines[0]->drawLastPixel);
  EXPECT_EQ(lines[0]->font, Small());
  EXPECT_EQ((std::vector<int>{lines[0]->red, lines[0]->green, lines[0]->blue}), (std::vector<int>{255, 255, 255}));
}

// FastestHit values of 999999 and above show as "---", while lower ones, even 999998 or 0, show as
// the number with "ms"; texts 5 to 8 are the values in drawing order: misses, bonus, fastest,
// points.
TEST_F(GameOverTest, NumbersAsText) {
  struct Case {
    int32_t fastestHit, bonusTotal, missClicks, points;
    std::string fastestText, bonusText, missText, pointsText;
  } cases[] = {
      {999999, 0, 0, 0, "---", "0ms", "0", "0"},
      {999998, 10000, 12, 1, "999998ms", "10000ms", "12", "1"},
      {0, 500, 1, 477, "0ms", "500ms", "1", "477"},
      {1000000, 0, 0, 0, "---", "0ms", "0", "0"},
  };
  for (const Case& c : cases) {
    game.FastestHit = c.fastestHit;
    game.BonusTimeTotal = c.bonusTotal;
    game.MissClicks = c.missClicks;
    game.Points = c.points;
    Screen();
    const std::vector<std::string> texts = fw.Texts();
    ASSERT_GE(texts.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 5, texts.begin() + 9),
              (std::vector<std::string>{c.missText, c.bonusText, c.fastestText, c.pointsText}))
        << "FastestHit " << c.fastestHit;
  }
}

// A new highscore adds three texts after the nine statistics texts and swaps BACK for HIGHSCORE,
// 13 in all; a ResultFade of 255 draws the prompt at red 250, so the fade drops before drawing.
TEST_F(GameOverTest, NewHighscoreAsksForTheName) {
  game.NewHighscore = 1;
  game.PlayerName = "ANNA";
  game.ResultFade = 255;
  Screen();
  const std::vector<Drawn> texts = TextsDrawn(fw);
  ASSERT_EQ(texts.size(), 13u);
  const std::vector<Drawn> expected = {
      {"New Highscore!", 10, 170, Small(), 255, 0, 0},
      {"Name: ANNA", 10, 190, Small(), 255, 255, 255},
      {"Namen eingeben!", 10, 210, Small(), 250, 0, 0},
      {"HIGHSCORE", 10, 250, Medium(), 255, 255, 255},
  };
  EXPECT_EQ(std::vector<Drawn>(texts.begin() + 9, texts.end()), expected);
  // The colour goes back to white after the prompt.
  const auto prompt =
      std::find_if(fw.calls.begin(), fw.calls.end(), [](const Call& call) { return call.text == "Namen eingeben!"; });
  ASSERT_NE(prompt + 1, fw.calls.end());
  EXPECT_EQ(prompt[1].kind, Call::kSetColor);
  EXPECT_EQ((std::vector<int>{prompt[1].red, prompt[1].green, prompt[1].blue}), (std::vector<int>{255, 255, 255}));
}

// From 255 the fade falls by 5 before each draw, giving red 250, 245 and so on down to 0 over 255
// / 5 = 51 frames; once at 0 the prompt is no longer drawn and the fade stays 0.
TEST_F(GameOverTest, PromptFadesOutOnceIn51Frames) {
  game.NewHighscore = 1;
  game.ResultFade = 255;
  for (int level = 250; level >= 0; level -= 5) {
    Screen();
    EXPECT_EQ(PromptLevel(fw), level);
  }
  for (int frame = 0; frame < 3; ++frame) {
    Screen();
    EXPECT_EQ(PromptLevel(fw), -1);
  }
  EXPECT_EQ(game.ResultFade, 0);
}

// The last play frame leaves the fade at 255 with an arrow on screen and at 250 without.
TEST_F(GameOverTest, PromptStartsWhereThePlayScreenLeftTheFade) {
  // With an arrow the prompt starts at 250 and runs 51 frames; without one it starts at 245 and
  // runs 50, one step fewer because the last play frame already lowered the fade.
  struct Case {
    bool arrowShown;
    int firstLevel;
    int frames;
  } cases[] = {{true, 250, 51}, {false, 245, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrowShown ? "arrow shown" : "no arrow");
    EndGameNextFrame(c.arrowShown);
    game.Points = 11;
    Frame();
    ASSERT_EQ(game.GameState, STATE_GAMEOVER);
    ASSERT_EQ(game.NewHighscore, 1);
    std::vector<int> levels;
    for (int frame = 0; frame < 60; ++frame) {
      fw.ClearCalls();
      Frame();
      const int level = PromptLevel(fw);
      if (level >= 0) levels.push_back(level);
    }
    ASSERT_EQ(int(levels.size()), c.frames);
    EXPECT_EQ(levels.front(), c.firstLevel);
    EXPECT_EQ(levels.back(), 0);
  }
}

// The fade starts at 0, so the prompt has already faded out; the refused save leaves the table
// alone and sets the fade back to 255, and from the next frame the prompt again runs from 250 over
// 51 frames.
TEST_F(GameOverTest, EmptyNameIsRefusedAndThePromptRestarts) {
  game.NewHighscore = 1;
  game.PlayerName = "";
  game.ResultFade = 0;
  const auto table = game.HighscoreNames;
  fw.Click(kOverButtonX, kOverButtonY);
  Screen();
  EXPECT_EQ(PromptLevel(fw), -1) << "the restarted prompt shows from the next frame";
  EXPECT_EQ(game.ResultFade, 255);
  EXPECT_EQ(game.GameState, STATE_GAMEOVER);
  EXPECT_EQ(game.NewHighscore, 1);
  EXPECT_EQ(game.HighscoreNames, table);
  std::vector<int> levels;
  for (int frame = 0; frame < 60; ++frame) {
    Screen();
    const int level = PromptLevel(fw);
    if (level >= 0) levels.push_back(level);
  }
  ASSERT_EQ(levels.size(), 51u);
  EXPECT_EQ(levels.front(), 250);
}

// Score 47 falls between the default top scores 50 and 45, so ANNA becomes entry 1, shown as "2.
// ANNA"; a fresh Game reading the file gets the same table, which shows the save reached disk.
TEST_F(GameOverTest, SaveEntersTheNameAndOpensTheTable) {
  game.NewHighscore = 1;
  game.PlayerName = "ANNA";
  game.Points = 47;
  fw.Click(kOverButtonX, kOverButtonY);
  const size_t sparks = game.ParticleList.size();
  Screen();
  EXPECT_EQ(game.GameState, STATE_HIGHSCORE);
  EXPECT_EQ(game.NewHighscore, 0);
  EXPECT_EQ(game.HighscoreNames[1], "ANNA");
  EXPECT_EQ(game.HighscoreScores[1], 47);
  EXPECT_EQ(game.PlayerName, "ANNA") << "the name is offered again next time";
  EXPECT_EQ(game.ParticleList.size(), sparks + 2) << "the trail runs in the frame that saves";

  Game reloaded(fw);
  reloaded.LoadHighscores();
  EXPECT_EQ(reloaded.HighscoreNames, game.HighscoreNames);
  EXPECT_EQ(reloaded.HighscoreScores, game.HighscoreScores);

  fw.ClearCalls();
  Frame();
  EXPECT_TRUE(fw.FindText("2. ANNA")) << "the table screen follows in the next frame";
}

// x 100 lies beside BACK but inside where a wider label would reach, x 160 lies past HIGHSCORE,
// and x 150 is still within it; every click is consumed whether or not it does anything.
TEST_F(GameOverTest, ClicksAndWhereTheyLead) {
  struct Case {
    const char* what;
    uint8_t newHighscore;
    std::string name;
    int x, y;
    uint8_t state;
  } cases[] = {
      {"back", 0, "", kOverButtonX, kOverButtonY, STATE_MENU},
      {"beside back, inside where a wider label would be", 0, "", 100, kOverButtonY, STATE_GAMEOVER},
      {"nowhere near a button", 0, "", kPointerAwayX, kPointerAwayY, STATE_GAMEOVER},
      {"beside highscore", 1, "ANNA", 160, kOverButtonY, STATE_GAMEOVER},
      {"highscore near its right edge", 1, "ANNA", 150, kOverButtonY, STATE_HIGHSCORE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.GameState = STATE_GAMEOVER;
    game.NewHighscore = c.newHighscore;
    game.PlayerName = c.name;
    fw.Click(c.x, c.y);
    Screen();
    EXPECT_EQ(game.GameState, c.state);
    EXPECT_EQ(fw.MouseHit(1), 0) << "the click is used up";
  }
}

// All three codes are queued at once, and one is applied per frame; each frame draws the name as
// it stood before that frame's edit, and the fourth frame shows the whole name and changes
// nothing.
TEST_F(GameOverTest, TypedCharactersApplyOnePerFrameAndShowTheFrameAfter) {
  game.NewHighscore = 1;
  game.PlayerName = "";
  fw.Type("Jo\xEB");
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Name: ", "J"}, {"Name: J", "Jo"}, {"Name: Jo", "Jo\xEB"}, {"Name: Jo\xEB", "Jo\xEB"}};
  for (const auto& [shown, after] : frames) {
    Screen();
    EXPECT_TRUE(fw.FindText(shown)) << shown;
    EXPECT_EQ(game.PlayerName, after);
  }
}

// Without a new highscore the queue is left untouched, with both codes still pending, and neither
// the heading nor the name line is drawn.
TEST_F(GameOverTest, WithoutNewHighscoreNoCharacterIsTaken) {
  game.NewHighscore = 0;
  game.PlayerName = "ANNA";
  fw.Type("X\b");
  Screen();
  EXPECT_EQ(game.PlayerName, "ANNA");
  EXPECT_EQ(fw.Input().PendingChars(), 2u);
  EXPECT_FALSE(fw.FindText("New Highscore!"));
  EXPECT_FALSE(fw.FindText("Name: ANNA"));
}

// EditName takes exactly one queued code and uses its low 8 bits, so 0x141 adds 0x41, 0x108 acts
// as Backspace, and 0x100 and 0x10A are ignored like 0 and line feed; other control codes such as
// 1, 9 and 13 go into the name.
TEST_F(GameOverTest, EditNameAppliesOneCodeByItsLowEightBits) {
  struct Case {
    const char* what;
    std::string name;
    std::vector<int> typed;
    std::string result;
  } cases[] = {
      {"letter", "AN", {'X'}, "ANX"},
      {"Latin-1 letter", "AN", {0xE4}, "AN\xE4"},
      {"Backspace", "ANNA", {8}, "ANN"},
      {"Backspace on an empty name", "", {8}, ""},
      {"nothing typed", "AN", {}, "AN"},
      {"code 0", "AN", {0}, "AN"},
      {"code above 255 adds its low byte", "AN", {0x141}, "ANA"},
      {"code above 255 whose low byte is Backspace", "AN", {0x108}, "A"},
      {"code above 255 whose low byte is 0", "AN", {0x100}, "AN"},
      {"Enter is added", "AN", {13}, "AN\r"},
      {"Tab is added", "AN", {9}, "AN\t"},
      {"Ctrl+A is added", "AN", {1}, "AN\x01"},
      {"line feed is ignored", "AN", {10}, "AN"},
      {"code above 255 whose low byte is a line feed", "AN", {0x10A}, "AN"},
      {"only the first of two codes", "AN", {'X', 'Y'}, "ANX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fw.Input().FlushKeys();
    for (int code : c.typed) fw.TypeCode(code);
    EXPECT_EQ(game.EditName(c.name), c.result);
    // A second queued code stays pending for the next call.
    EXPECT_EQ(fw.Input().PendingChars(), c.typed.empty() ? 0u : c.typed.size() - 1) << "exactly one code is taken";
  }
}

// Four Backspaces on "ABC" remove one character per frame, and the fourth, on the empty name,
// leaves it empty.
TEST_F(GameOverTest, BackspacesRemoveOneCharacterEach) {
  game.NewHighscore = 1;
  game.PlayerName = "ABC";
  fw.Type("\b\b\b\b");
  std::vector<std::string> names;
  for (int frame = 0; frame < 4; ++frame) {
    Screen();
    names.push_back(game.PlayerName);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"AB", "A", "", ""}));
}

// A click during play waits for the first results frame, where it meets the button under the pointer.
TEST_F(GameOverTest, ClickMadeDuringPlayActsOnTheFirstResultsFrame) {
  // The click is queued before the frame that ends play; that frame only switches to
  // STATE_GAMEOVER, and the second frame applies the click to HIGHSCORE, or to BACK when 0 points
  // gave no new highscore.
  struct Case {
    const char* what;
    int32_t points;
    std::string name;
    uint8_t stateAfter;
    uint8_t fadeAfter;
  } cases[] = {
      {"new highscore with a name: saved", 60, "ANNA", STATE_HIGHSCORE, 250},
      {"new highscore without a name: prompt restarts", 60, "", STATE_GAMEOVER, 255},
      {"no new highscore: back to the menu", 0, "", STATE_MENU, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the default table, where 60 beats the top score of 50 and 0 beats
    // nothing, so only the saved case puts ANNA at entry 0.
    std::filesystem::remove("Highscore.dat");
    game.LoadHighscores();
    EndGameNextFrame(true);
    game.Points = c.points;
    game.PlayerName = c.name;
    fw.Click(kOverButtonX, kOverButtonY);
    Frame();
    ASSERT_EQ(game.GameState, STATE_GAMEOVER);
    Frame();
    EXPECT_EQ(game.GameState, c.stateAfter);
    EXPECT_EQ(game.ResultFade, c.fadeAfter);
    EXPECT_EQ(game.HighscoreNames[0] == "ANNA", c.stateAfter == STATE_HIGHSCORE);
  }
}

}  // namespace
