// Test scaffolding: a fresh working folder per test, and a Game over the
// scripted framework that has run its start-up there.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "game.h"
#include "scripted_framework.h"

// The key for each arrow direction: left, right, up, down.
constexpr std::array<int, 4> kArrowKeys = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};

// A new empty folder, made the working folder for the object's lifetime; with
// assets, the game's gfx/ and font/ folders are linked into it.
class TempGameFolder {
 public:
  explicit TempGameFolder(bool withAssets = true);
  ~TempGameFolder();
  TempGameFolder(const TempGameFolder&) = delete;
  TempGameFolder& operator=(const TempGameFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The folder holding the built game's gfx/ and font/.
std::filesystem::path GameAssetsDir();

// A game that has run InitGame in a fresh folder; the calls of start-up are cleared.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Runs one pass of the frame loop and returns whether the loop goes on.
  bool Frame() { return game.RunFrame(); }
  // Runs frames until the state is reached, at most limit frames.
  bool RunUntilState(uint8_t state, int limit = 10000);

  TempGameFolder folder;
  ScriptedFramework fw;
  Game game{fw};
};

// A point on no button of any screen.
constexpr int kPointerAwayX = 200, kPointerAwayY = 20;

// A game started and switched to one screen, the pointer away from its buttons;
// the screen's tests tell the three fonts apart.
class ScreenTest : public GameTest {
 protected:
  ScreenTest(uint8_t state, void (Game::*screen)()) : state_(state), screen_(screen) {}
  void SetUp() override;
  // Runs the screen for one frame with only its own calls recorded.
  void Screen() {
    fw.ClearCalls();
    (game.*screen_)();
  }

  const ImageFont* Small() const { return game.FontSmall.get(); }
  const ImageFont* Medium() const { return game.FontMedium.get(); }
  const ImageFont* Large() const { return game.FontLarge.get(); }

 private:
  uint8_t state_;
  void (Game::*screen_)();
};
