// An hour of play over the scripted framework: random keys, clicks, typed
// codes and a clock that stalls, jumps and wraps, across every screen. The seed
// is fixed, so a failure replays exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "clock.h"
#include "game.h"
#include "game_fixture.h"

namespace {

// One hour of frames of 16 ms each (62.5 a second): 3600000 / 16.
constexpr int kHourOfFrames = 225000;
constexpr size_t kSparkBound = 1000;

// VORBEL_SOAK_FRAMES shortens or lengthens the soak.
int SoakFrames() {
  const char* value = std::getenv("VORBEL_SOAK_FRAMES");
  return value ? std::max(1, std::atoi(value)) : kHourOfFrames;
}

struct Table {
  std::array<std::string, kHighscoreCount> names;
  std::array<int32_t, kHighscoreCount> scores;
  bool operator==(const Table&) const = default;
};

void PrintTo(const Table& table, std::ostream* os) {
  for (int i = 0; i < kHighscoreCount; ++i)
    *os << "\n  " << i + 1 << ". " << ::testing::PrintToString(table.names[i]) << " " << table.scores[i];
}

// The table as the file gives it back: a CR typed into a name is saved but
// dropped when the file is read.
Table AsReadBack(const Game& game) {
  Table table{game.HighscoreNames, game.HighscoreScores};
  for (std::string& name : table.names) std::erase(name, '\r');
  return table;
}

Table LoadedFromFile() {
  ScriptedFramework fw;
  Game fresh(fw);
  fresh.LoadHighscores();
  return {fresh.HighscoreNames, fresh.HighscoreScores};
}

class Soak {
 public:
  Soak() { Start(); }

  // One frame: input arrives, the clock is set for the frame, the game runs it.
  void Step() {
    fw_->ClearCalls();
    fw_->randCalls.clear();
    Act();
    ShakeClock();
    const uint8_t before = game_->GameState;
    const bool savePending = before == STATE_GAMEOVER && game_->NewHighscore;
    const bool goesOn = game_->RunFrame();
    if (savePending && game_->GameState == STATE_HIGHSCORE) OnSave();
    if (!goesOn) Restart();
  }

  Game& game() { return *game_; }
  std::set<uint8_t> screens;
  int nameEntryFrames = 0;
  int saves = 0;
  int restarts = 0;
  int games = 0;
  size_t mostSparks = 0;

  void Observe() {
    screens.insert(game_->GameState);
    if (game_->GameState == STATE_GAMEOVER && game_->NewHighscore) ++nameEntryFrames;
    mostSparks = std::max(mostSparks, game_->ParticleList.size());
  }

 private:
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void Start() {
    const int32_t clock = fw_ ? fw_->clock : INT32_MAX - 20 * 60 * 1000;
    // A fresh program: new framework, new game, the table from the file.
    game_.reset();
    fw_ = std::make_unique<ScriptedFramework>();
    fw_->clock = clock;
    game_ = std::make_unique<Game>(*fw_);
    ASSERT_TRUE(game_->InitGame());
    lastState_ = STATE_MENU;
  }

  void Restart() {
    const Table before = AsReadBack(*game_);
    ++restarts;
    Start();
    EXPECT_EQ(AsReadBack(*game_), before) << "after restart " << restarts;
  }

  void OnSave() {
    ++saves;
    const Table table = AsReadBack(*game_);
    // Every insertion keeps the table in descending order of score.
    EXPECT_TRUE(std::is_sorted(table.scores.rbegin(), table.scores.rend())) << ::testing::PrintToString(table);
    EXPECT_EQ(LoadedFromFile(), table) << "after save " << saves;
  }

  void ClickInside(const TButton& button) {
    fw_->Click(Between(button.x + 1, button.x + 2 * button.textWidth - 1),
               Between(button.y + 1, button.y + 2 * button.textHeight - 1));
  }

  void Act() {
    Game& g = *game_;
    if (g.GameState != lastState_) {
      lastState_ = g.GameState;
      if (g.GameState == STATE_PLAYING) {
        ++games;
        gameStart_ = fw_->clock;
        skill_ = std::uniform_real_distribution<double>(0, 1)(random_);
      }
      arrowSeen_ = false;
    }
    NoiseInput();
    switch (g.GameState) {
      case STATE_MENU:
        if (Chance(0.02)) {
          const int pick = Between(0, 19);
          ClickInside(pick < 13   ? g.ButtonSingleplayer
                      : pick < 15 ? g.ButtonMultiplayer
                      : pick < 19 ? g.ButtonHighscore
                                  : g.ButtonExit);
        }
        break;
      case STATE_PLAYING:
        Play();
        break;
      case STATE_GAMEOVER:
        if (g.NewHighscore) {
          if (Chance(0.2)) {
            // Mostly letters, a Backspace now and then to keep the name short, and any code at all.
            const int code = g.PlayerName.size() > 12 || Chance(0.1) ? KEY_BACKSPACE
                             : Chance(0.2)                           ? Between(0, 300)
                                                                     : Between('A', 'z');
            fw_->TypeCode(code);
          }
          if (Chance(0.01)) ClickInside(g.ButtonEnterHighscore);
        } else if (Chance(0.02)) {
          ClickInside(g.ButtonBack);
        }
        break;
      case STATE_HIGHSCORE:
        if (Chance(0.02)) ClickInside(g.ButtonBack);
        break;
    }
  }

  // Input that has nothing to do with the screen shown.
  void NoiseInput() {
    // Rare enough to leave play possible: a stray arrow key costs a second and postpones the next arrow.
    if (Chance(0.002)) {
      // Any key but Escape, which ends the program; that comes rarely, below.
      int key = Chance(0.25) ? Between(KEY_LEFT, KEY_DOWN) : Between(0, 255);
      if (key == KEY_ESCAPE) key = KEY_UP;
      fw_->PressKey(key);
    }
    // Every code from 0 to 300 in turn, the ones above 255 included.
    if (Chance(0.02)) fw_->TypeCode(nextCode_++ % 301);
    if (Chance(0.05)) fw_->MoveMouse(Between(-20, 320), Between(-20, 320));
    if (Chance(0.005)) fw_->Click(Between(-20, 320), Between(-20, 320), Between(1, 3));
    if (Chance(0.0002)) fw_->Input().FocusChange();
    if (Chance(0.00001)) fw_->PressKey(KEY_ESCAPE);
    if (Chance(0.00001)) fw_->RequestClose();
  }

  // A player of a skill drawn per game: the better, the more often the right
  // key comes, and the sooner. A game that drags on is given up by pressing a
  // key every frame, each a second's penalty.
  void Play() {
    Game& g = *game_;
    if (ClockDiff(fw_->clock, gameStart_) > 5 * 60 * 1000) {
      fw_->PressKey(kArrowKeys[Between(0, 3)]);
      return;
    }
    if (g.ArrowDirection < 0) {
      arrowSeen_ = false;
      return;
    }
    if (!arrowSeen_) {
      arrowSeen_ = true;
      const bool right = Chance(skill_);
      pressAt_ = ClockAdd(fw_->clock, Between(right ? 20 : 100, right ? int(700 - 600 * skill_) : 1200));
      pressKey_ = kArrowKeys[(g.ArrowDirection + (right ? 0 : Between(1, 3))) % 4];
    }
    if (ClockDiff(fw_->clock, pressAt_) >= 0) {
      fw_->PressKey(pressKey_);
      pressAt_ = ClockAdd(fw_->clock, 1000000);
    }
  }

  // Most frames take 16 ms; some take none, some seconds, and some readings move the clock.
  void ShakeClock() {
    fw_->clockPerFrame = 16;
    fw_->clockStep = 0;
    if (Chance(0.002))
      fw_->clockPerFrame = 0;
    else if (Chance(0.0005))
      fw_->clockPerFrame = Between(1000, 5000);
    if (Chance(0.001)) fw_->clockStep = Between(1, 3);
  }

  std::mt19937 random_{67};
  std::unique_ptr<ScriptedFramework> fw_;
  std::unique_ptr<Game> game_;
  uint8_t lastState_ = STATE_MENU;
  int32_t gameStart_ = 0;
  double skill_ = 0;
  bool arrowSeen_ = false;
  int32_t pressAt_ = 0;
  int pressKey_ = 0;
  int nextCode_ = 0;
};

TEST(Soak, AnHourOfRandomPlayOnEveryScreen) {
  TempGameFolder folder;
  Soak soak;
  if (HasFatalFailure()) return;
  const int frames = SoakFrames();
  for (int frame = 0; frame < frames; ++frame) {
    soak.Step();
    if (HasFatalFailure()) return;
    soak.Observe();
    ASSERT_LT(soak.game().ParticleList.size(), kSparkBound) << "frame " << frame;
  }
  RecordProperty("games", soak.games);
  RecordProperty("saves", soak.saves);
  RecordProperty("restarts", soak.restarts);
  std::printf("%d frames: %d games, %d saves, %d restarts, at most %zu sparks\n", frames, soak.games, soak.saves,
              soak.restarts, soak.mostSparks);

  EXPECT_EQ(soak.screens, (std::set<uint8_t>{STATE_MENU, STATE_PLAYING, STATE_GAMEOVER, STATE_HIGHSCORE}));
  EXPECT_GT(soak.nameEntryFrames, 0);
  EXPECT_GT(soak.saves, 0);
  EXPECT_EQ(LoadedFromFile(), AsReadBack(soak.game()));
}

}  // namespace
