// The characters a font must draw for the game to use it are every one its
// own texts hold: each screen and each state of the status line, drawn here,
// uses none beyond them.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "game_fixture.h"

namespace {

class OwnCharactersTest : public GameTest {
 protected:
  // Every character of the texts drawn since the calls were last cleared.
  void Collect() {
    for (const std::string& text : fw.Texts()) drawn_.insert(text.begin(), text.end());
    fw.ClearCalls();
  }
  std::set<char> drawn_;
};

TEST_F(OwnCharactersTest, EveryScreenDrawsOnlyTheGamesOwnCharacters) {
  // Menu and the table, with its default names.
  game.GameState = STATE_MENU;
  Frame();
  Collect();
  game.GameState = STATE_HIGHSCORE;
  Frame();
  Collect();

  // The status line: countdown, clock, reaction times, every rating, penalty.
  game.GameState = STATE_PLAYING;
  game.ResetGame();
  for (int32_t untilArrow : {4500, 3500}) {
    game.PlayStarted = 0;
    game.NextArrowTime = fw.clock + untilArrow;
    game.DrawPlayingHud();
  }
  game.PlayStarted = 1;
  game.PenaltyFade = 255;
  for (int32_t timeLeft : {25000, 9000, 3000, -1500}) {
    game.TimeLeft = timeLeft;
    game.ArrowDirection = 0;
    game.ReactionTime = 1234567890;
    game.DrawPlayingHud();
    game.ArrowDirection = -1;
    for (int32_t bonus : {0, 500, 1000, 2000, 3000, 5000, 10000}) {
      game.HitBonus = bonus;
      game.DrawPlayingHud();
    }
  }
  Collect();

  // The results, with and without a hit and a new highscore; the name typed
  // is the player's, not the game's.
  game.GameState = STATE_GAMEOVER;
  game.PlayerName.clear();
  for (int32_t fastest : {999999, 1234567890}) {
    game.FastestHit = fastest;
    game.MissClicks = 1234567890;
    game.BonusTimeTotal = 1234567890;
    game.Points = 1234567890;
    game.NewHighscore = 1;
    game.ResultFade = 255;
    Frame();
  }
  Collect();

  const std::string own = kOwnCharacters;
  for (char c : drawn_)
    EXPECT_TRUE(c == ' ' || own.find(c) != std::string::npos) << "'" << c << "' is drawn but not checked";
  // The other way round: every character checked is one the game draws, or a letter or digit.
  for (char c : own)
    EXPECT_TRUE(drawn_.count(c) || std::isalnum(static_cast<unsigned char>(c))) << "'" << c << "' is never drawn";
}

}  // namespace
