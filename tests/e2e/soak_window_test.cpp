// Two minutes of games in one window, played with random keys, while the
// game's resident memory is watched.
#include <array>
#include <iostream>
#include <random>

#include "window_game_fixture.h"

namespace e2e {
namespace {

using SoakTest = WindowGameTest;

// No new game starts after 120 s, but a game already running still plays to its end, for up to 90
// s.
constexpr Milliseconds kDuration(120000);
constexpr Milliseconds kFirstSample(10000);

TEST_F(SoakTest, GamesInALoopKeepMemorySteady) {
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  const Clock::time_point start = Clock::now();
  // The seed is printed so a failing key sequence can be repeated with the same seed.
  const unsigned seed = std::random_device{}();
  std::cout << "random seed " << seed << "\n";
  std::mt19937 random(seed);
  const std::array<Arrow, 4> directions{Arrow::Left, Arrow::Right, Arrow::Up, Arrow::Down};

  std::optional<long> firstKilobytes;
  const auto sample = [&] {
    // Stores the resident size once, at the first call 10 s or more after start; if the value
    // cannot be read, the optional stays empty and a later call tries again.
    if (!firstKilobytes && Since(start) >= kFirstSample) firstKilobytes = game_->ResidentKilobytes();
  };

  int games = 0;
  while (Since(start) < kDuration) {
    ASSERT_TRUE(WaitFor(ShowsMenu, Milliseconds(3000))) << "no menu before game " << games + 1;
    // Every third game (games 3, 6, 9, ...) visits the table screen and returns first.
    if (games % 3 == 2) {
      x_->Click(CentreX(kHighscoreBox), CentreY(kHighscoreBox));
      ASSERT_TRUE(WaitFor(ShowsTable, Milliseconds(2000))) << "no table screen";
      x_->Click(CentreX(kBackBox), CentreY(kBackBox));
      ASSERT_TRUE(WaitFor(ShowsMenu, Milliseconds(2000))) << "no menu after the table";
    }
    const Clock::time_point started = StartGame();
    bool over = false;
    while (!over) {
      ASSERT_LT(Since(started), Milliseconds(90000)) << "game " << games + 1 << " did not end";
      x_->PressKey(ArrowKeysym(directions[random() % 4]));
      // A random arrow every 20 to 199 ms, so the game ends by itself as answers go wrong.
      Pause(Milliseconds(20 + random() % 180));
      sample();
      over = ShowsResults(Grab());
    }
    // last_ holds the grab that ended the inner loop, the results screen.
    if (ShowsNewHighscore(last_)) {
      x_->TypeText("Soak");
      x_->Click(CentreX(kEnterHighscoreBox), CentreY(kEnterHighscoreBox));
      ASSERT_TRUE(WaitFor(ShowsTable, Milliseconds(2000))) << "no table screen after a new highscore";
    }
    x_->Click(CentreX(kBackBox), CentreY(kBackBox));
    // The pointer stays on BACK until the click has been taken.
    ASSERT_TRUE(WaitFor(ShowsMenu, Milliseconds(2000))) << "no menu after BACK";
    x_->MovePointer(kRestX, kRestY);
    ++games;
    sample();
  }
  ASSERT_TRUE(WaitFor(ShowsMenu, Milliseconds(3000))) << "no menu at the end";
  const std::optional<long> lastKilobytes = game_->ResidentKilobytes();
  ASSERT_TRUE(firstKilobytes && lastKilobytes) << "VmRSS unreadable";

  std::cout << games << " games in " << Since(start).count() / 1000 << " s; VmRSS " << *firstKilobytes
            << " kB after 10 s, " << *lastKilobytes << " kB at the end\n";
  RecordProperty("games", games);
  RecordProperty("rss_kb_at_10s", int(*firstKilobytes));
  RecordProperty("rss_kb_at_end", int(*lastKilobytes));
  EXPECT_GE(games, 4);
  // The end size may exceed the 10 s size by at most 5%: 40000 kB at 10 s allows up to 42000 kB.
  EXPECT_LE(double(*lastKilobytes), double(*firstKilobytes) * 1.05);
  EscapeEndsGame();
}

}  // namespace
}  // namespace e2e
