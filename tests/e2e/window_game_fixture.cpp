/*
 * Implements the end-to-end fixture. Each test gets an X connection, a private copy of the game
 * folder and an arrow recognizer built from that copy's arrow sheet. It then launches the game
 * process and plays it through the window. Every screenshot goes through Grab, which keeps the
 * latest picture in last_, so a failing test can save what it last looked at. Waiting means
 * polling screenshots against a screen test until a deadline. Launch or LaunchToMenu must run
 * before any call that uses game_.
 */
#include "window_game_fixture.h"

#include <X11/keysym.h>

#include <iostream>
#include <thread>

namespace e2e {

void WindowGameTest::SetUp() {
  std::string error;
  x_ = XDriver::Connect(&error);
  // A fatal failure here ends SetUp before copy_ is made, so the test body does not run and
  // TearDown returns at once.
  ASSERT_NE(x_, nullptr) << error;
  copy_ = std::make_unique<GameCopy>(VORBEL_GAME_DIR);
  arrows_ = std::make_unique<ArrowRecognizer>(copy_->Folder() / "gfx" / "Arrow2.png");
}

void WindowGameTest::TearDown() {
  // Passing tests keep nothing; on failure the copy is kept and screenshots go to its work root.
  if (!HasFailure() || copy_ == nullptr) return;
  copy_->Keep();
  if (game_ != nullptr && game_->Running()) {
    // A fresh grab at the moment of failure, next to last_, which may be older.
    const Picture now = x_->Grab();
    if (!now.Empty()) now.SavePng(copy_->WorkRoot() / "at-failure.png");
  }
  if (!last_.Empty()) last_.SavePng(copy_->WorkRoot() / "last-looked-at.png");
  std::cerr << "Files of the failed run kept in " << copy_->WorkRoot() << "\n";
  if (game_ != nullptr) std::cerr << "Game's stderr:\n" << game_->Stderr() << "\n";
}

void WindowGameTest::Launch(const GameStart& start) {
  game_ = std::make_unique<GameProcess>(*copy_, start);
  // Matching the pid skips a window of the same title that belongs to another process.
  ASSERT_TRUE(x_->WaitForWindow("Vorbel#67", game_->Pid(), Milliseconds(10000)))
      << "no window titled Vorbel#67 appeared within 10 s; game " << (game_->Running() ? "still runs" : "ended")
      << ", stderr: " << game_->Stderr();
  x_->Focus();
  x_->MovePointer(kRestX, kRestY);
  // Gaining the focus clears the game's input; let that pass before any input.
  Pause(Milliseconds(200));
}

void WindowGameTest::LaunchToMenu(const GameStart& start) {
  ASSERT_NO_FATAL_FAILURE(Launch(start));
  ASSERT_TRUE(WaitFor(ShowsMenu, Milliseconds(3000))) << "the menu was not drawn";
}

Picture WindowGameTest::Grab() {
  last_ = x_->Grab();
  return last_;
}

std::optional<Picture> WindowGameTest::WaitFor(const std::function<bool(const Picture&)>& test, Milliseconds timeout,
                                               Milliseconds interval) {
  const auto deadline = Clock::now() + timeout;
  // Grabs at least once, even with a zero timeout, and returns the picture that passed.
  do {
    Picture picture = Grab();
    if (test(picture)) return picture;
    Pause(interval);
  } while (Clock::now() < deadline);
  return std::nullopt;
}

void WindowGameTest::EscapeEndsGame(Milliseconds timeout) {
  // The message, and so WaitForExit(0), is only evaluated when the game has already ended.
  ASSERT_TRUE(game_->Running()) << "the game ended before Escape: " << game_->WaitForExit(Milliseconds(0))->Describe();
  x_->PressKey(XK_Escape);
  const std::optional<ExitStatus> status = game_->WaitForExit(timeout);
  ASSERT_TRUE(status) << "the game still runs " << std::chrono::duration<double>(timeout).count() << " s after Escape";
  // Both a normal exit and exit code 0 are required.
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

Clock::time_point WindowGameTest::StartGame() {
  Clock::time_point clicked;
  // A menu that stayed is a non-fatal failure; the test goes on and still gets the click time.
  if (!StartSingleplayer(*x_, &clicked)) ADD_FAILURE() << "the menu stayed 2 s after the click on SINGLEPLAYER";
  return clicked;
}

std::optional<WindowGameTest::Sighting> WindowGameTest::WaitForArrow(Milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  do {
    const Picture picture = Grab();
    const Arrow arrow = Recognize(picture);
    // The time is taken after recognition, a little after the frame that first showed the arrow.
    if (arrow != Arrow::NoArrow) return Sighting{arrow, Clock::now()};
    Pause(Milliseconds(3));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

std::optional<Picture> WindowGameTest::WaitForArrowGone(Milliseconds timeout) {
  return WaitFor([this](const Picture& p) { return Recognize(p) == Arrow::NoArrow; }, timeout, Milliseconds(5));
}

bool WindowGameTest::MissUntilResults(int maxKeys) {
  // Runs maxKeys + 1 times with a grab before each key: with maxKeys 30, up to 31 wrong keys go
  // out before the final 500 ms wait.
  for (int pressed = 0; pressed <= maxKeys; ++pressed) {
    const Picture picture = Grab();
    if (ShowsResults(picture)) return true;
    const Arrow shown = Recognize(picture);
    // Up when Down is shown, Down for any other arrow or none, so the key never matches.
    x_->PressKey(ArrowKeysym(shown == Arrow::Down ? Arrow::Up : Arrow::Down));
    // The game judges one key per frame; give each its own frames.
    Pause(Milliseconds(60));
  }
  // The results screen may appear only after the last key.
  return WaitFor(ShowsResults, Milliseconds(500)).has_value();
}

void WindowGameTest::HitSlowlyUntilResults(int answers) {
  for (int answer = 1; answer <= answers; ++answer) {
    const std::optional<Sighting> sighting = WaitForArrow(Milliseconds(8000));
    ASSERT_TRUE(sighting) << "arrow " << answer << " did not come";
    // Slower than 350 ms, so the answer earns no bonus.
    PauseUntil(sighting->when + Milliseconds(450));
    // The same arrow must still be on show, so the key answers the arrow that was timed.
    ASSERT_EQ(Recognize(Grab()), sighting->arrow) << "arrow " << answer << " went away by itself";
    x_->PressKey(ArrowKeysym(sighting->arrow));
    const std::optional<Picture> gone = WaitForArrowGone(Milliseconds(300));
    ASSERT_TRUE(gone) << "arrow " << answer << " stayed after the right key";
    // The first picture without the arrow must show no strong green in the bonus text.
    EXPECT_EQ(gone->Count(kBonusText, IsStrongGreen), 0) << "a bonus for answer " << answer << " after 450 ms";
  }
  ASSERT_TRUE(MissUntilResults(30)) << "no results screen after 30 wrong keys";
}

void WindowGameTest::EnterHighscoreName(const std::string& name) {
  const std::optional<Picture> asked = WaitFor(ShowsNewHighscore, Milliseconds(1000));
  ASSERT_TRUE(asked) << "no \"New Highscore!\" on the results screen";
  // The picture that asked is the baseline: once the name is typed, the name line must hold more
  // white pixels than it did.
  x_->TypeText(name);
  // The typed name shows after "Name: ".
  EXPECT_TRUE(WaitFor([&](const Picture& p) { return p.Count(kNameLine, IsWhite) > asked->Count(kNameLine, IsWhite); },
                      Milliseconds(500)))
      << "the typed name does not show";
  x_->Click(CentreX(kEnterHighscoreBox), CentreY(kEnterHighscoreBox));
  ASSERT_TRUE(WaitFor(ShowsTable, Milliseconds(2000))) << "no table screen after the click on HIGHSCORE";
}

void WindowGameTest::Pause(Milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

void WindowGameTest::PauseUntil(Clock::time_point when) {
  std::this_thread::sleep_until(when);
}

Milliseconds WindowGameTest::Since(Clock::time_point start) {
  // Truncated to whole milliseconds.
  return std::chrono::duration_cast<Milliseconds>(Clock::now() - start);
}

}  // namespace e2e
