#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "clock.h"
#include "game_fixture.h"

namespace {

class PlayingTest : public GameTest {
 protected:
  // A game whose countdown has just ended, the first arrow due `firstArrowIn` ms later.
  void StartPlay(int firstArrowIn = 3000) {
    game.GameState = STATE_PLAYING;
    game.ResetGame();
    fw.clock += 3000;
    fw.randValues = {firstArrowIn};
    Frame();
    ASSERT_EQ(game.PlayStarted, 1);
    ASSERT_EQ(game.ArrowDirection, -1);
  }
  // Runs frames until an arrow is shown; the next arrow's direction is given.
  void ShowArrow(int direction) {
    fw.randValues = {direction};
    for (int frame = 0; frame < 500 && game.ArrowDirection == -1; ++frame) Frame();
    ASSERT_EQ(game.ArrowDirection, direction);
  }
};

// The sixteen play variables by name, for comparing whole states.
std::vector<std::pair<std::string, int64_t>> PlayVariables(const Game& game) {
  return {{"TimeLeft", game.TimeLeft},
          {"ArrowDelayMin", game.ArrowDelayMin},
          {"ArrowDelayMax", game.ArrowDelayMax},
          {"NextArrowTime", game.NextArrowTime},
          {"ArrowDirection", game.ArrowDirection},
          {"PlayStarted", game.PlayStarted},
          {"Points", game.Points},
          {"MissClicks", game.MissClicks},
          {"FastestHit", game.FastestHit},
          {"BonusTimeTotal", game.BonusTimeTotal},
          {"ResultFade", game.ResultFade},
          {"PenaltyFade", game.PenaltyFade},
          {"NewHighscore", game.NewHighscore},
          {"ReactionTime", game.ReactionTime},
          {"HitBonus", game.HitBonus},
          {"LastClockTick", game.LastClockTick}};
}

}  // namespace

TEST_F(PlayingTest, ResetGameSetsThePlayVariablesAndKeepsTheRest) {
  game.ReactionTime = 321;
  game.HitBonus = 2000;
  game.LastClockTick = 77;
  game.NewHighscore = 1;
  fw.clock = 5000;
  game.ResetGame();
  EXPECT_EQ(game.ArrowDelayMin, 2000);
  EXPECT_EQ(game.ArrowDelayMax, 3000);
  EXPECT_EQ(game.NextArrowTime, 11000);
  EXPECT_EQ(game.ArrowDirection, -1);
  EXPECT_EQ(game.TimeLeft, 10999);
  EXPECT_EQ(game.PlayStarted, 0);
  EXPECT_EQ(game.FastestHit, 999999);
  EXPECT_EQ(game.NewHighscore, 0);
  EXPECT_EQ(game.ReactionTime, 321);
  EXPECT_EQ(game.HitBonus, 2000);
  EXPECT_EQ(game.LastClockTick, 77);
}

// A game played to its end leaves its values behind; the next game started
// from the menu sets thirteen of them afresh and keeps the other three.
TEST_F(PlayingTest, NewGameFromTheMenuStartsAfreshAfterAFinishedOne) {
  fw.Click(20, 110);  // SINGLEPLAYER
  Frame();
  ASSERT_EQ(game.GameState, STATE_PLAYING);
  // Two fast hits for a bonus, then wrong keys until the budget runs out.
  for (int frame = 0; frame < 5000 && game.GameState == STATE_PLAYING; ++frame) {
    if (game.Points < 2) {
      if (game.ArrowDirection >= 0 && game.ReactionTime >= 100) fw.PressKey(kArrowKeys[game.ArrowDirection]);
    } else {
      fw.PressKey(KEY_LEFT);
    }
    Frame();
  }
  ASSERT_EQ(game.GameState, STATE_GAMEOVER);
  ASSERT_EQ(game.NewHighscore, 0) << "two points make no highscore: the results screen offers BACK";
  fw.Click(20, 260);  // BACK
  Frame();
  ASSERT_EQ(game.GameState, STATE_MENU);
  // A game that the clock ends leaves its arrow on show; no screen leads to the
  // menu with NewHighscore set, yet a new game clears it all the same.
  game.ArrowDirection = 2;
  game.NewHighscore = 1;

  const auto before = PlayVariables(game);
  const int32_t clickedAt = fw.clock;
  const std::map<std::string, int64_t> reset = {
      {"TimeLeft", 10999},    {"ArrowDelayMin", 2000}, {"ArrowDelayMax", 3000}, {"NextArrowTime", clickedAt + 6000},
      {"ArrowDirection", -1}, {"PlayStarted", 0},      {"Points", 0},           {"MissClicks", 0},
      {"FastestHit", 999999}, {"BonusTimeTotal", 0},   {"ResultFade", 0},       {"PenaltyFade", 0},
      {"NewHighscore", 0}};
  auto expected = before;
  for (auto& [name, value] : expected) {
    const auto it = reset.find(name);
    if (it == reset.end()) continue;
    ASSERT_NE(value, it->second) << name << " is left at its start value: the game before proves nothing";
    value = it->second;
  }
  fw.Click(20, 110);  // SINGLEPLAYER
  Frame();
  ASSERT_EQ(game.GameState, STATE_PLAYING);
  EXPECT_EQ(PlayVariables(game), expected);
}

TEST_F(PlayingTest, BonusByReactionTime) {
  const struct {
    int reaction, bonus;
  } cases[] = {{350, 0},    {349, 500},  {300, 500},  {299, 1000}, {250, 1000}, {249, 2000}, {200, 2000},
               {199, 3000}, {150, 3000}, {149, 5000}, {100, 5000}, {99, 10000}, {0, 10000},  {5000, 0}};
  for (const auto& c : cases) {
    game.PlayStarted = 1;
    game.ArrowDirection = 2;
    game.ReactionTime = c.reaction;
    game.TimeLeft = 5000;
    game.BonusTimeTotal = 100;
    game.Points = 3;
    game.HandleArrowKey(2);
    SCOPED_TRACE(c.reaction);
    EXPECT_EQ(game.HitBonus, c.bonus);
    EXPECT_EQ(game.TimeLeft, c.bonus ? 5000 + c.bonus + c.reaction : 5000);
    EXPECT_EQ(game.BonusTimeTotal, 100 + c.bonus);
    EXPECT_EQ(game.Points, 4);
    EXPECT_EQ(game.ArrowDirection, -1);
  }
}

TEST_F(PlayingTest, HitBurstsSixteenSparksTintedByDirectionThenSchedulesTheNextArrow) {
  const struct {
    int direction;
    std::array<uint8_t, 3> tint;
  } cases[] = {{0, {255, 0, 0}}, {1, {255, 255, 0}}, {2, {0, 255, 0}}, {3, {125, 175, 255}}};
  for (const auto& c : cases) {
    game.ParticleList.clear();
    fw.randCalls.clear();
    game.PlayStarted = 1;
    game.ArrowDirection = c.direction;
    game.ArrowDelayMin = 1200;
    game.ArrowDelayMax = 1300;
    fw.clock = 40000;
    game.HandleArrowKey(c.direction);
    ASSERT_EQ(game.ParticleList.size(), 16u);
    for (const auto& spark : game.ParticleList) {
      EXPECT_EQ((std::array{spark->red, spark->green, spark->blue}), c.tint);
      EXPECT_EQ(spark->x, 150);
      EXPECT_EQ(spark->y, 150);
    }
    ASSERT_EQ(fw.randCalls.size(), 1u + 64u + 1u);
    EXPECT_EQ((std::pair{fw.randCalls.front().min, fw.randCalls.front().max}), (std::pair{1, 5}));
    EXPECT_EQ((std::pair{fw.randCalls[2].min, fw.randCalls[2].max}), (std::pair{fw.randCalls[0].result, 1}));
    EXPECT_EQ((std::pair{fw.randCalls[4].min, fw.randCalls[4].max}), (std::pair{25, 1}));
    EXPECT_EQ((std::pair{fw.randCalls.back().min, fw.randCalls.back().max}), (std::pair{1200, 1300}));
    EXPECT_EQ(game.NextArrowTime, 40000 + fw.randCalls.back().result);
  }
}

TEST_F(PlayingTest, FastestHitKeepsTheSmallestReaction) {
  game.ResetGame();
  game.PlayStarted = 1;
  for (int reaction : {400, 300, 300, 500, 120}) {
    game.ArrowDirection = 0;
    game.ReactionTime = reaction;
    game.HandleArrowKey(0);
  }
  EXPECT_EQ(game.FastestHit, 120);
  EXPECT_EQ(game.Points, 5);
}

// The draws of the arrow sheet in the calls recorded: where, which frame, in which colour.
std::vector<std::vector<double>> ArrowDraws(const ScriptedFramework& fw, const Game& game) {
  std::vector<std::vector<double>> draws;
  for (const Call& call : fw.calls)
    if (call.kind == Call::kImage && call.image == game.ArrowImage.get())
      draws.push_back({call.x, call.y, double(call.frame), double(call.red), double(call.green), double(call.blue)});
  return draws;
}

TEST_F(PlayingTest, ArrowIsDrawnWhiteInTheMiddleInTheFrameOfItsDirection) {
  const struct {
    const char* name;
    int direction;
  } cases[] = {{"left", 0}, {"right", 1}, {"up", 2}, {"down", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartPlay());
    fw.ClearCalls();
    ASSERT_NO_FATAL_FAILURE(ShowArrow(c.direction));
    // Drawn from the frame that shows it, once a frame, its frame of the sheet
    // being its direction; the sheet's handle is its middle.
    EXPECT_EQ(ArrowDraws(fw, game), (std::vector<std::vector<double>>{{150, 150, double(c.direction), 255, 255, 255}}));
    fw.ClearCalls();
    Frame();
    EXPECT_EQ(ArrowDraws(fw, game), (std::vector<std::vector<double>>{{150, 150, double(c.direction), 255, 255, 255}}));
    // Judged: gone in the frame of the key.
    fw.PressKey(kArrowKeys[c.direction]);
    fw.ClearCalls();
    Frame();
    EXPECT_EQ(game.Points, 1);
    EXPECT_TRUE(ArrowDraws(fw, game).empty());
  }
}

TEST_F(PlayingTest, NoArrowIsDrawnBeforeTheFirstOneIsShown) {
  game.GameState = STATE_PLAYING;
  game.ResetGame();
  fw.ClearCalls();
  Frame();  // the countdown
  EXPECT_TRUE(ArrowDraws(fw, game).empty());
  ASSERT_NO_FATAL_FAILURE(StartPlay(1000));
  fw.ClearCalls();
  Frame();  // waiting for the first arrow
  EXPECT_EQ(game.ArrowDirection, -1);
  EXPECT_TRUE(ArrowDraws(fw, game).empty());
}

TEST_F(PlayingTest, WrongKeyWhileAnArrowIsShown) {
  ASSERT_NO_FATAL_FAILURE(StartPlay());
  ASSERT_NO_FATAL_FAILURE(ShowArrow(1));
  Frame();  // the arrow drains a frame
  const int before = game.TimeLeft;
  ASSERT_LT(before, 10999);
  fw.PressKey(KEY_LEFT);
  const int32_t now = fw.clock;
  fw.randValues = {2500};
  game.PollArrowKeys();
  EXPECT_EQ(game.MissClicks, 1);
  EXPECT_EQ(game.TimeLeft, before - 1000);
  EXPECT_EQ(game.PenaltyFade, 255);
  EXPECT_EQ(game.HitBonus, 0);
  EXPECT_EQ(game.ArrowDirection, -1);
  EXPECT_EQ(game.NextArrowTime, now + 2500);
  EXPECT_EQ(game.Points, 0);
}

TEST_F(PlayingTest, FirstPressBeforeAnyArrowIsAMissThatPostponesTheArrow) {
  ASSERT_NO_FATAL_FAILURE(StartPlay(3000));
  const int32_t due = game.NextArrowTime;
  fw.randCalls.clear();
  fw.randValues = {2100};
  fw.PressKey(KEY_DOWN);
  const int32_t pressed = fw.clock;
  Frame();
  EXPECT_EQ(game.MissClicks, 1);
  EXPECT_EQ(game.TimeLeft, 9999);
  EXPECT_EQ(game.ArrowDirection, -1);
  ASSERT_EQ(fw.randCalls.size(), 1u) << "one draw: the postponed arrow's delay";
  EXPECT_EQ((std::pair{fw.randCalls[0].min, fw.randCalls[0].max}), (std::pair{2000, 3000}));
  EXPECT_EQ(game.NextArrowTime, pressed + 2100);
  EXPECT_NE(game.NextArrowTime, due);
}

TEST_F(PlayingTest, KeysAreJudgedOneAFrameByPriority) {
  ASSERT_NO_FATAL_FAILURE(StartPlay());
  ASSERT_NO_FATAL_FAILURE(ShowArrow(2));  // up
  fw.PressKey(KEY_UP);
  fw.PressKey(KEY_LEFT);
  const int before = game.TimeLeft;
  Frame();  // Left first: a miss that removes the arrow
  EXPECT_EQ(game.MissClicks, 1);
  Frame();  // then Up, with no arrow shown: a second miss
  EXPECT_EQ(game.MissClicks, 2);
  EXPECT_EQ(game.Points, 0);
  EXPECT_EQ(game.TimeLeft, before - 2000 - 0) << "no arrow drained in between";

  ASSERT_NO_FATAL_FAILURE(ShowArrow(1));  // right
  fw.PressKey(KEY_UP);
  fw.PressKey(KEY_RIGHT);
  Frame();
  EXPECT_EQ(game.Points, 1);
  Frame();
  EXPECT_EQ(game.MissClicks, 3);
}

// Of two keys pressed in one frame, the earlier in the order Left, Right, Up,
// Down is judged, whichever was pressed first; the other waits a frame.
TEST_F(PlayingTest, EarlierKeyInTheOrderIsJudgedFirst) {
  const struct {
    const char* name;
    int earlier, later;  // directions
  } cases[] = {{"Left before Right", 0, 1}, {"Left before Up", 0, 2},    {"Left before Down", 0, 3},
               {"Right before Up", 1, 2},   {"Right before Down", 1, 3}, {"Up before Down", 2, 3}};
  ASSERT_NO_FATAL_FAILURE(StartPlay());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(ShowArrow(c.earlier));
    const int points = game.Points;
    const int misses = game.MissClicks;
    fw.PressKey(kArrowKeys[c.later]);
    fw.PressKey(kArrowKeys[c.earlier]);
    Frame();
    EXPECT_EQ(game.Points, points + 1) << "the earlier key is judged, and hits";
    EXPECT_EQ(game.MissClicks, misses);
    Frame();
    EXPECT_EQ(game.MissClicks, misses + 1) << "the later key, judged next with no arrow shown";
  }
}

TEST_F(PlayingTest, TwoPressesOfOneKeyInAFrameAreOne) {
  ASSERT_NO_FATAL_FAILURE(StartPlay());
  fw.PressKey(KEY_LEFT);
  fw.PressKey(KEY_LEFT);
  Frame();
  Frame();
  EXPECT_EQ(game.MissClicks, 1);
}

TEST_F(PlayingTest, CountdownDropsPressesAndFlushesTheRestAtItsEnd) {
  game.GameState = STATE_PLAYING;
  game.ResetGame();
  game.HitBonus = 1000;
  const int32_t due = game.NextArrowTime;
  fw.PressKey(KEY_LEFT);
  fw.PressKey(KEY_UP);
  Frame();  // Left dropped
  EXPECT_EQ(game.HitBonus, 1000);
  EXPECT_EQ(game.NextArrowTime, due);
  EXPECT_EQ(fw.Input().KeyHit(KEY_UP), 1) << "Up still pending";
  fw.PressKey(KEY_RIGHT);
  fw.PressKey(KEY_DOWN);
  fw.Type("ab");
  fw.clock = due - 3000;
  Frame();  // Right dropped; the countdown ends and flushes Down and the characters
  EXPECT_EQ(game.PlayStarted, 1);
  Frame();
  EXPECT_EQ(game.MissClicks, 0);
  EXPECT_EQ(fw.GetChar(), 0);
}

TEST_F(PlayingTest, TenthMissFromAFullBudgetEndsTheGameInItsFrame) {
  ASSERT_NO_FATAL_FAILURE(StartPlay(3000));
  for (int miss = 1; miss <= 9; ++miss) {
    fw.PressKey(KEY_LEFT);
    Frame();
  }
  EXPECT_EQ(game.TimeLeft, 1999);
  EXPECT_EQ(game.GameState, STATE_PLAYING);
  fw.PressKey(KEY_LEFT);
  fw.ClearCalls();
  Frame();
  EXPECT_EQ(game.TimeLeft, 999);
  EXPECT_EQ(game.GameState, STATE_GAMEOVER);
  EXPECT_EQ(game.ResultFade, 250) << "no arrow shown: lowered once by the status line";
  EXPECT_NE(fw.FindText("00:00"), nullptr) << "the frame still shows the play picture";
}

TEST_F(PlayingTest, BudgetOfExactly1000GoesOn) {
  game.GameState = STATE_PLAYING;
  game.ArrowDirection = -1;
  game.TimeLeft = 1000;
  game.UpdateClock();
  EXPECT_EQ(game.GameState, STATE_PLAYING);
  game.TimeLeft = 999;
  game.Points = 11;  // beats the default table's 10
  game.UpdateClock();
  EXPECT_EQ(game.GameState, STATE_GAMEOVER);
  EXPECT_EQ(game.ResultFade, 255);
  EXPECT_EQ(game.NewHighscore, 1);
}

// Keys are judged while no arrow is shown yet: a press in the frame in which the
// arrow falls due is a miss, and the arrow waits a fresh gap from the key.
TEST_F(PlayingTest, PressInTheFrameTheArrowFallsDueIsAMiss) {
  ASSERT_NO_FATAL_FAILURE(StartPlay());
  fw.clock = game.NextArrowTime + 1;  // the arrow falls due in this frame
  const int32_t pressedAt = fw.clock;
  fw.PressKey(KEY_UP);
  fw.randCalls.clear();
  Frame();
  EXPECT_EQ(game.MissClicks, 1);
  EXPECT_EQ(game.Points, 0);
  EXPECT_EQ(game.ArrowDirection, -1);
  EXPECT_EQ(game.ArrowDelayMin, 2000) << "no arrow was shown";
  ASSERT_EQ(fw.randCalls.size(), 1u) << "one draw: the delay after the miss";
  EXPECT_EQ((std::pair{fw.randCalls[0].min, fw.randCalls[0].max}), (std::pair{2000, 3000}));
  EXPECT_EQ(game.NextArrowTime, pressedAt + fw.randCalls[0].result);
}

// The arrow is shown before the clock step, so its first frame is charged the
// whole step since the previous frame's, and the status line shows it.
TEST_F(PlayingTest, ArrowsFirstFrameIsChargedTheWholeStep) {
  ASSERT_NO_FATAL_FAILURE(StartPlay(1));  // due before the next frame
  const int32_t step = fw.clock - game.LastClockTick;
  ASSERT_GT(step, 0);
  fw.randValues = {3};
  fw.ClearCalls();
  Frame();
  ASSERT_EQ(game.ArrowDirection, 3);
  EXPECT_EQ(game.ReactionTime, step);
  EXPECT_EQ(game.TimeLeft, 10999 - step);
  EXPECT_NE(fw.FindText("-" + std::to_string(step) + "ms"), nullptr);
}

TEST_F(PlayingTest, GapBoundsShrinkWithEveryArrowShown) {
  const struct {
    int arrows, min, max;
  } cases[] = {{1, 1908, 2956}, {2, 1816, 2912}, {3, 1724, 2868}, {11, 988, 2516}, {23, 484, 1988}, {37, 246, 1722},
               {76, 51, 981},   {86, 1, 911},    {110, 1, 743},   {477, 1, 9},     {600, 1, 9}};
  for (const auto& c : cases) {
    game.ResetGame();
    for (int i = 0; i < c.arrows; ++i) {
      game.ArrowDirection = -1;
      fw.clock = game.NextArrowTime + 1;
      game.SpawnArrow();
      ASSERT_NE(game.ArrowDirection, -1);
    }
    EXPECT_EQ(game.ArrowDelayMin, c.min) << c.arrows << " arrows";
    EXPECT_EQ(game.ArrowDelayMax, c.max) << c.arrows << " arrows";
  }
}

TEST_F(PlayingTest, ArrowComesOnlyOnceTheClockIsPastItsTime) {
  game.ResetGame();
  fw.clock = game.NextArrowTime;
  game.SpawnArrow();
  EXPECT_EQ(game.ArrowDirection, -1);
  fw.clock += 1;
  game.ReactionTime = 55;
  fw.randValues = {3};
  game.SpawnArrow();
  EXPECT_EQ(game.ArrowDirection, 3);
  EXPECT_EQ(game.ReactionTime, 0);
  // No second arrow while one is shown, and the bounds stay.
  fw.clock += 5000;
  game.SpawnArrow();
  EXPECT_EQ(game.ArrowDelayMin, 1908);
}

TEST_F(PlayingTest, ClockStepMeasuresEachAmountToItsOwnReading) {
  game.ArrowDirection = 0;
  game.ReactionTime = 0;
  game.TimeLeft = 5000;
  game.LastClockTick = 1000;
  fw.clock = 1016;
  fw.clockStep = 1;  // the clock moves on between readings
  game.UpdateClock();
  EXPECT_EQ(game.ReactionTime, 17);
  EXPECT_EQ(game.TimeLeft, 5000 - 18);
  EXPECT_EQ(game.LastClockTick, 1019);
}

// A reading past the last tick is a step, however short.
TEST_F(PlayingTest, EveryStepPastTheLastTickIsChargedInFull) {
  for (int32_t step : {1, 2, 16, 20000}) {
    SCOPED_TRACE(step);
    game.GameState = STATE_PLAYING;
    game.ArrowDirection = 1;
    game.ReactionTime = 50;
    game.TimeLeft = 30000;
    game.LastClockTick = 1000;
    fw.clock = 1000 + step;
    game.UpdateClock();
    EXPECT_EQ(game.ReactionTime, 50 + step);
    EXPECT_EQ(game.TimeLeft, 30000 - step);
    EXPECT_EQ(game.LastClockTick, 1000 + step);
  }
}

TEST_F(PlayingTest, ClockThatStandsStillOrGoesBackChargesNothing) {
  for (int32_t reading : {1000, 990}) {
    game.GameState = STATE_PLAYING;
    game.ArrowDirection = 1;
    game.ReactionTime = 50;
    game.TimeLeft = 999;  // the end test runs all the same
    game.LastClockTick = 1000;
    fw.clock = reading;
    game.UpdateClock();
    EXPECT_EQ(game.ReactionTime, 50);
    EXPECT_EQ(game.TimeLeft, 999);
    EXPECT_EQ(game.LastClockTick, 1000);
    EXPECT_EQ(game.GameState, STATE_GAMEOVER);
  }
}

TEST_F(PlayingTest, NoArrowMeansNothingIsChargedButTheTickMoves) {
  game.ArrowDirection = -1;
  game.ReactionTime = 50;
  game.TimeLeft = 5000;
  game.LastClockTick = 1000;
  fw.clock = 1500;
  game.UpdateClock();
  EXPECT_EQ(game.ReactionTime, 50);
  EXPECT_EQ(game.TimeLeft, 5000);
  EXPECT_EQ(game.LastClockTick, 1500);
}

TEST_F(PlayingTest, LateFrameIsChargedInOneStep) {
  ASSERT_NO_FATAL_FAILURE(StartPlay());
  ASSERT_NO_FATAL_FAILURE(ShowArrow(0));
  const int32_t last = game.LastClockTick;
  const int before = game.TimeLeft;
  fw.clock = last + 20000;
  fw.clockPerFrame = 0;
  Frame();
  EXPECT_EQ(game.TimeLeft, before - 20000);
  EXPECT_LT(game.TimeLeft, 0);
  EXPECT_EQ(game.GameState, STATE_GAMEOVER);
}

TEST_F(PlayingTest, NobodyPressingEndsTheGameOnceTenSecondsAreCharged) {
  ASSERT_NO_FATAL_FAILURE(StartPlay(1));
  int frames = 0;
  while (game.GameState == STATE_PLAYING && frames < 2000) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(game.GameState, STATE_GAMEOVER);
  // 10999 - 1000 + 1 ms must be charged at 16 ms a frame.
  EXPECT_GE(game.ReactionTime, 10000);
  EXPECT_LT(game.ReactionTime, 10000 + 16);
  EXPECT_EQ(game.TimeLeft, 10999 - game.ReactionTime);
}

// Plays the same scripted game starting from a given clock and returns what
// each frame left in the play variables.
std::vector<std::array<int32_t, 8>> PlayScriptedGame(int32_t startClock) {
  TempGameFolder folder;
  ScriptedFramework fw;
  Game game(fw);
  EXPECT_TRUE(game.InitGame());
  fw.clock = startClock;
  fw.SeedRnd(42);
  game.GameState = STATE_PLAYING;
  game.ResetGame();
  std::vector<std::array<int32_t, 8>> trace;
  for (int frame = 0; frame < 8000 && game.GameState == STATE_PLAYING; ++frame) {
    // The first arrow is answered fast, the others slowly, every third wrongly.
    const int32_t waitFor = game.Points + game.MissClicks == 0 ? 120 : 360;
    if (game.ArrowDirection >= 0 && game.ReactionTime >= waitFor) {
      const int key = (game.Points + game.MissClicks) % 3 == 2 ? kArrowKeys[(game.ArrowDirection + 1) % 4]
                                                               : kArrowKeys[game.ArrowDirection];
      fw.PressKey(key);
    }
    game.RunFrame();
    trace.push_back({game.TimeLeft, game.Points, game.MissClicks, game.ArrowDirection, game.ReactionTime,
                     ClockDiff(game.NextArrowTime, startClock), game.ArrowDelayMin, game.GameState});
  }
  return trace;
}

TEST(ClockWrap, GameAcrossTheWrapPlaysAsAnyOther) {
  const auto ordinary = PlayScriptedGame(1000000);
  const auto wrapping = PlayScriptedGame(INT32_MAX - 9000);  // wraps during the play
  ASSERT_GT(ordinary.size(), 500u);
  EXPECT_EQ(ordinary.back()[7], STATE_GAMEOVER);
  EXPECT_GT(ordinary.back()[1], 5) << "the scripted player hits";
  ASSERT_EQ(ordinary.size(), wrapping.size());
  for (size_t i = 0; i < ordinary.size(); ++i) ASSERT_EQ(ordinary[i], wrapping[i]) << "frame " << i;
}

TEST_F(PlayingTest, StaleClockTickFromStartUpDoesNotStopTheBudget) {
  // After 24.9 days of uptime the clock reads negative while the tick still holds 0.
  fw.clock = INT32_MIN + 5000;
  ASSERT_NO_FATAL_FAILURE(StartPlay());
  ASSERT_NO_FATAL_FAILURE(ShowArrow(0));
  const int before = game.TimeLeft;
  Frame();
  EXPECT_EQ(game.TimeLeft, before - 16);
}

TEST_F(PlayingTest, SecondGameStartsAfreshButKeepsTheLastJudgement) {
  ASSERT_NO_FATAL_FAILURE(StartPlay());
  ASSERT_NO_FATAL_FAILURE(ShowArrow(3));
  Frame();
  fw.PressKey(KEY_DOWN);
  Frame();
  const int reaction = game.ReactionTime;
  const int bonus = game.HitBonus;
  ASSERT_GT(bonus, 0);
  game.GameState = STATE_PLAYING;
  game.ResetGame();
  EXPECT_EQ(game.TimeLeft, 10999);
  EXPECT_EQ(game.ArrowDelayMin, 2000);
  EXPECT_EQ(game.ArrowDelayMax, 3000);
  EXPECT_EQ(game.Points, 0);
  EXPECT_EQ(game.FastestHit, 999999);
  EXPECT_EQ(game.ReactionTime, reaction);
  EXPECT_EQ(game.HitBonus, bonus);
}
