#include "bonus_ladder.h"
#include "clock.h"
#include "game.h"

namespace {

struct Tint {
  uint8_t red, green, blue;
};

// Burst colours by direction: left, right, up, down.
constexpr Tint kBurstTint[4] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {125, 175, 255}};

}  // namespace

void Game::ResetGame() {
  ArrowDelayMin = 2000;
  ArrowDelayMax = 3000;
  NextArrowTime = ClockAdd(fw.Millisecs(), 6000);
  ArrowDirection = kNoArrow;
  TimeLeft = 10999;
  PlayStarted = 0;
  Points = 0;
  MissClicks = 0;
  FastestHit = kNoHitYet;
  BonusTimeTotal = 0;
  ResultFade = 0;
  PenaltyFade = 0;
  NewHighscore = 0;
}

void Game::UpdatePlaying() {
  PollArrowKeys();
  SpawnArrow();
  UpdateClock();
  DrawArrow();
  DrawPlayingHud();
}

void Game::PollArrowKeys() {
  // At most one key a frame; later keys stay pending for the next frames.
  if (fw.KeyHit(KEY_LEFT))
    HandleArrowKey(0);
  else if (fw.KeyHit(KEY_RIGHT))
    HandleArrowKey(1);
  else if (fw.KeyHit(KEY_UP))
    HandleArrowKey(2);
  else if (fw.KeyHit(KEY_DOWN))
    HandleArrowKey(3);
}

void Game::HandleArrowKey(int32_t direction) {
  if (PlayStarted == 0) return;
  HitBonus = 0;
  if (ArrowDirection == direction) {
    ++Points;
    if (ReactionTime < FastestHit) FastestHit = ReactionTime;
    for (const BonusRung& rung : kBonusLadder)
      if (ReactionTime < rung.below) HitBonus = rung.bonus;
    // A fast hit also gets back the time the arrow drained.
    if (HitBonus > 0) TimeLeft += HitBonus + ReactionTime;
    BonusTimeTotal += HitBonus;
    const float maxSpeed = float(fw.Rand(1, 5));
    const Tint& tint = kBurstTint[direction];
    SpawnParticles(kCentreX, kCentreY, 15, maxSpeed, 25, tint.red, tint.green, tint.blue);
  } else {
    ++MissClicks;
    TimeLeft -= 1000;
    PenaltyFade = 255;
  }
  ArrowDirection = kNoArrow;
  // Named, so the clock is read before the delay is drawn.
  const int32_t now = fw.Millisecs();
  NextArrowTime = ClockAdd(now, fw.Rand(ArrowDelayMin, ArrowDelayMax));
}

void Game::SpawnArrow() {
  const int32_t now = fw.Millisecs();
  if (!(ClockDiff(now, NextArrowTime) > 0 && ArrowDirection == kNoArrow)) return;
  ArrowDirection = fw.Rand(0, 3);
  ReactionTime = 0;
  // The gap narrows with every arrow; each test sees the steps before it.
  if (ArrowDelayMin >= 1000) ArrowDelayMin -= 50;
  if (ArrowDelayMax >= 2000) ArrowDelayMax -= 25;
  if (ArrowDelayMin >= 500) ArrowDelayMin -= 25;
  if (ArrowDelayMax >= 1000) ArrowDelayMax -= 12;
  if (ArrowDelayMin >= 250) ArrowDelayMin -= 12;
  if (ArrowDelayMax >= 750) ArrowDelayMax -= 5;
  if (ArrowDelayMin >= 5) ArrowDelayMin -= 5;
  if (ArrowDelayMax >= 10) ArrowDelayMax -= 2;
}

void Game::UpdateClock() {
  const int32_t passed = ClockDiff(fw.Millisecs(), LastClockTick);
  // A clock that stands still or goes back charges nothing. With no arrow shown
  // nothing is charged anyway, so the tick is simply brought up to date: a tick
  // left from a game played more than 24.9 days ago (or the 0 it starts with,
  // after that much uptime) would otherwise look like a reading from the future.
  if (passed > 0 || (ArrowDirection == kNoArrow && passed != 0)) {
    // Each amount runs from the last tick to a reading of its own, not to
    // `passed`, so each is charged up to the moment it is written and the tick
    // takes the latest reading. A millisecond that ticks over between the
    // readings makes the two amounts differ, and one that passes after an
    // amount's reading but before the tick's is never charged to that amount.
    if (ArrowDirection != kNoArrow) ReactionTime += ClockDiff(fw.Millisecs(), LastClockTick);
    if (ArrowDirection != kNoArrow) TimeLeft -= ClockDiff(fw.Millisecs(), LastClockTick);
    LastClockTick = fw.Millisecs();
  }
  if (TimeLeft < 1000) {
    CheckHighscore(Points);
    ResultFade = 255;
    GameState = STATE_GAMEOVER;
  }
}

void Game::DrawArrow() {
  fw.SetColor(255, 255, 255);
  if (ArrowDirection != kNoArrow) fw.DrawImage(ArrowImage, kCentreX, kCentreY, ArrowDirection);
}
