/*
 * Gives each test a throwaway working folder and a started game on top of it. TempGameFolder is
 * the fixture's first member, so it is built before the framework and game: it makes and enters
 * the folder, and its destructor later returns to the previous folder and removes everything.
 * GameTest::SetUp runs InitGame inside that folder. ScreenTest then forces one game state and
 * parks the pointer after a successful start-up.
 */
#include "game_fixture.h"

#include <unistd.h>

#include <atomic>
#include <string>

namespace fs = std::filesystem;

fs::path GameAssetsDir() {
  return fs::path(GAME_ASSETS_DIR);
}

TempGameFolder::TempGameFolder(bool withAssets) {
  static std::atomic<int> counter{0};
  previous_ = fs::current_path();
  // The process id plus a per-process counter keeps folders apart, both across parallel test
  // processes and across successive tests in one process, e.g. vorbel-test-4242-0 and then
  // vorbel-test-4242-1.
  path_ = fs::temp_directory_path() / ("vorbel-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // A leftover folder from an earlier run with the same pid would otherwise make the test start
  // non-empty.
  fs::remove_all(path_);
  fs::create_directories(path_);
  if (withAssets) {
    fs::create_directory_symlink(GameAssetsDir() / "gfx", path_ / "gfx");
    fs::create_directory_symlink(GameAssetsDir() / "font", path_ / "font");
  }
  // From here on the game resolves its relative paths against this folder; the destructor restores
  // previous_.
  fs::current_path(path_);
}

TempGameFolder::~TempGameFolder() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  // Tests may leave read-only files and folders behind, the folder itself
  // too; write bits are restored before removal, the folder's own first.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // Errors go to ignored, so a folder that cannot be read ends the walk instead of throwing. Links
  // are skipped because permissions follows them and would change the game's asset folders.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored))
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void GameTest::SetUp() {
  ASSERT_TRUE(game.InitGame());
  fw.ClearCalls();
}

void ScreenTest::SetUp() {
  GameTest::SetUp();
  // A failed ASSERT only returns from GameTest::SetUp, so the failure is checked here before the
  // game is touched.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(game.FontSmall && game.FontMedium && game.FontLarge) << "the tests tell fonts apart";
  game.GameState = state_;
  fw.MoveMouse(kPointerAwayX, kPointerAwayY);
}

bool GameTest::RunUntilState(uint8_t state, int limit) {
  // Gives up early and returns false once Frame reports the loop has ended. With limit 0 it
  // succeeds only if the game is already in that state.
  for (int i = 0; i < limit && game.GameState != state; ++i)
    if (!Frame()) return false;
  return game.GameState == state;
}
