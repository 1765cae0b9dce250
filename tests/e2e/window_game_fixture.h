// The fixture of every end-to-end test: a fresh copy of the game, an X
// connection, and the moves of a player who watches the window.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arrow_recognizer.h"
#include "game_process.h"
#include "picture.h"
#include "screens.h"
#include "x_driver.h"

namespace e2e {

using Clock = std::chrono::steady_clock;

// The built game in a real window; the unit tests' GameTest runs a Game over
// the scripted framework instead.
class WindowGameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the game, waits for its window and gives it the keyboard.
  void Launch(const GameStart& start = {});
  // Launch, then wait until the menu is drawn.
  void LaunchToMenu(const GameStart& start = {});

  Picture Grab();
  // Grabs until the test holds; the picture that passed, or nothing when time ran out.
  std::optional<Picture> WaitFor(const std::function<bool(const Picture&)>& test, Milliseconds timeout,
                                 Milliseconds interval = Milliseconds(10));
  // Escape, then the process must end with code 0 within that time.
  void EscapeEndsGame(Milliseconds timeout = Milliseconds(1000));

  // StartSingleplayer on the game's window; returns when the click was sent.
  Clock::time_point StartGame();
  struct Sighting {
    Arrow arrow = Arrow::NoArrow;
    Clock::time_point when;
  };
  // Polls the middle of the window until an arrow shows.
  std::optional<Sighting> WaitForArrow(Milliseconds timeout);
  // Grabs until no arrow shows; the picture without one, or nothing when time ran out.
  std::optional<Picture> WaitForArrowGone(Milliseconds timeout);
  // Arrow keys that never match the arrow on show, until the results screen
  // appears; false when it did not within that many keys.
  bool MissUntilResults(int maxKeys);
  // Right keys for that many arrows, each too late for a bonus, then wrong keys
  // until the results screen.
  void HitSlowlyUntilResults(int answers);
  // On a results screen that must offer a new highscore: types the name and
  // clicks HIGHSCORE, then waits for the table screen.
  void EnterHighscoreName(const std::string& name);

  Arrow Recognize(const Picture& picture) const { return arrows_->Recognize(picture); }
  // Pauses the test thread.
  static void Pause(Milliseconds duration);
  static void PauseUntil(Clock::time_point when);
  static Milliseconds Since(Clock::time_point start);

  std::unique_ptr<XDriver> x_;
  std::unique_ptr<GameCopy> copy_;
  std::unique_ptr<GameProcess> game_;
  std::unique_ptr<ArrowRecognizer> arrows_;
  Picture last_;
};

}  // namespace e2e
