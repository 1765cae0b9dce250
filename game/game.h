// The game's state: every global of the game is a member here, under its own
// name and type, and every routine of the game is a member function. A Game runs
// over any Framework: the SDL one in the real program, the scripted one in tests.
// The state is public on purpose: it stands for globals that every screen reads
// and writes, and the tests set it up and read it back directly rather than
// playing a game up to the moment they check.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "button.h"
#include "framework.h"
#include "particles.h"

constexpr uint8_t STATE_MENU = 0;
constexpr uint8_t STATE_PLAYING = 1;
constexpr uint8_t STATE_GAMEOVER = 2;
constexpr uint8_t STATE_HIGHSCORE = 3;
constexpr uint8_t STATE_EXIT = 4;

// ArrowDirection while no arrow is shown.
constexpr int32_t kNoArrow = -1;
// FastestHit before the game's first hit.
constexpr int32_t kNoHitYet = 999999;
// The window, in pixels.
constexpr int32_t kWindowWidth = 300;
constexpr int32_t kWindowHeight = 300;
// The middle of the window: the arrow is drawn there, a hit's sparks burst from
// there and the countdown banner is centred there.
constexpr int32_t kCentreX = kWindowWidth / 2;
constexpr int32_t kCentreY = kWindowHeight / 2;

// One step of a fade level (ResultFade, PenaltyFade): 5 lower while above 0, so
// it runs 255, 250, ..., 0 and never wraps. False when it was already 0.
inline bool StepFade(uint8_t& level) {
  if (level == 0) return false;
  level = uint8_t(level - 5);
  return true;
}

// Every character the game's own texts may hold besides the space: the
// letters and digits, and the punctuation of its labels, numbers and ratings.
// A font that leaves any of them without ink counts as missing.
constexpr const char* kOwnCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!()+-.:<?";

constexpr int kHighscoreCount = 9;
constexpr const char* kHighscoreFile = "Highscore.dat";

class Game {
 public:
  explicit Game(Framework& framework) : fw(framework) {}

  // Start-up and the frame loop.
  // Loads everything and opens the window; false (with one line on stderr) when
  // a picture, the window or the timer is missing.
  bool InitGame();
  void CreateButtons();
  // One pass of the frame loop; false once the loop ends.
  bool RunFrame();

  // Screens.
  void UpdateMenu();
  void UpdatePlaying();
  void UpdateGameOver();
  void UpdateHighscoreScreen();

  // Play.
  void ResetGame();
  void PollArrowKeys();
  void HandleArrowKey(int32_t direction);
  void SpawnArrow();
  void UpdateClock();
  void DrawArrow();
  // Draws the play screen's text, and more: in the frame the countdown runs out
  // it schedules the first arrow, sets PlayStarted and flushes the keys; every
  // frame it steps ResultFade (back to 255 while an arrow shows) and PenaltyFade.
  void DrawPlayingHud();

  // Results screen.
  std::string EditName(const std::string& name);

  // Highscore table and file.
  void LoadHighscores();
  void CheckHighscore(int32_t points);
  void InsertHighscore(const std::string& name, int32_t points);
  void SaveHighscores();

  // Sparks.
  void SpawnParticles(int32_t x, int32_t y, int32_t count, float maxSpeed, int32_t maxLife, uint8_t red, uint8_t green,
                      uint8_t blue);
  void UpdateParticles();
  void DrawParticles();

  Framework& fw;

  // Resources made once at start-up.
  TTimer FrameTimer;
  TImage ArrowImage;
  TImage ParticleImage;
  TImageFont FontMedium;
  TImageFont FontSmall;
  TImageFont FontLarge;
  std::list<std::shared_ptr<TParticle>> ParticleList;
  uint8_t GameState = STATE_MENU;
  TButton ButtonSingleplayer, ButtonMultiplayer, ButtonHighscore, ButtonExit, ButtonEnterHighscore, ButtonBack;

  // Play variables.
  int32_t TimeLeft = 0;
  int32_t ArrowDelayMin = 0;
  int32_t ArrowDelayMax = 0;
  int32_t NextArrowTime = 0;
  int32_t ArrowDirection = 0;  // kNoArrow, or the arrow's frame: 0 left, 1 right, 2 up, 3 down
  uint8_t PlayStarted = 0;     // 0 while the countdown runs
  int32_t Points = 0;
  int32_t MissClicks = 0;
  int32_t BonusTimeTotal = 0;
  int32_t FastestHit = 0;  // kNoHitYet until the game's first hit
  // Shared by two screens: it fades the play screen's result line, then the
  // results screen's "Namen eingeben!" from where play left it.
  uint8_t ResultFade = 0;
  uint8_t PenaltyFade = 0;
  uint8_t NewHighscore = 0;
  int32_t ReactionTime = 0;
  int32_t HitBonus = 0;
  int32_t LastClockTick = 0;

  // The name typed on the results screen; kept from one game to the next.
  std::string PlayerName;

  // The highscore table, entry 0 the top.
  std::array<std::string, kHighscoreCount> HighscoreNames;
  std::array<int32_t, kHighscoreCount> HighscoreScores{};
  // Why "Highscore.dat" could not be read at start-up although something
  // stands there; while set, no save touches it. Empty when it was read or
  // there was no file.
  std::string HighscoreFileKept;

 private:
  // Sparks behind the pointer: the last step of the menu, results and table screens.
  void SpawnMouseTrail();

  // The steps of DrawPlayingHud, in the order it runs them.
  // The "Ready?"/"GO!" banner, or in the frame the countdown runs out, EndCountdown.
  void DrawCountdown();
  // Schedules the first arrow, sets PlayStarted and flushes the keys.
  void EndCountdown();
  // The budget in whole seconds at (0, 0); pulsing at 5 seconds and less.
  void DrawClock(int32_t secondsLeft);
  // The running reaction time or the last judgement at (0, 25); sets ResultFade
  // back to 255 while an arrow shows and steps it down otherwise.
  void DrawResultLine();
  // "-00:01" at (0, 50) while PenaltyFade, which it steps down, is above 0.
  void DrawMissFlash();

  // The steps of the results screen's name entry, around EditName.
  // "New Highscore!" and the name typed so far.
  void DrawNameEntry();
  // "Namen eingeben!" while ResultFade, which it steps down, is above 0.
  void DrawNamePrompt();
};
