#include <string>

#include "bonus_ladder.h"
#include "clock.h"
#include "game.h"

namespace {

// What the status line shows after "+<bonus>"; the bonus is one of the ladder's.
const char* RatingSuffix(int32_t bonus) {
  const char* rating = "";
  for (const BonusRung& rung : kBonusLadder)
    if (bonus == rung.bonus) rating = rung.rating;
  return rating;
}

// A sign glued to a number. Built by appending: once inlined, "-" + std::to_string(n)
// makes g++ 12 warn falsely (-Wrestrict).
std::string Signed(char sign, int32_t value) {
  std::string text(1, sign);
  text += std::to_string(value);
  return text;
}

// The reaction line's running or last reaction time, e.g. "-237ms".
std::string ReactionText(int32_t reactionTime) {
  return Signed('-', reactionTime) + "ms";
}

}  // namespace

void Game::DrawPlayingHud() {
  const int32_t secondsLeft = TimeLeft / 1000;
  if (PlayStarted == 0) DrawCountdown();
  DrawClock(secondsLeft);
  DrawResultLine();
  DrawMissFlash();
}

void Game::DrawCountdown() {
  fw.SetImageFont(FontLarge);
  std::string bannerText;
  // Each test reads the clock anew and so judges the time as it is then: when
  // a millisecond passes after the first test, the second can already end the
  // countdown in this frame rather than show "GO!" once more.
  if (ClockDiff(NextArrowTime, fw.Millisecs()) > 4000)
    bannerText = "Ready?";
  else if (ClockDiff(NextArrowTime, fw.Millisecs()) > 3000)
    bannerText = "GO!";
  else
    EndCountdown();
  fw.DrawText(bannerText, float(kCentreX - fw.TextWidth(bannerText) / 2),
              float(kCentreY - fw.TextHeight(bannerText) / 2));
  fw.SetImageFont(FontMedium);
}

void Game::EndCountdown() {
  // The clock is read into a name first, so it is read before Rand draws the
  // delay. Rand takes its bounds in either order: the first arrow is due 1 to
  // 3000 ms from now.
  const int32_t now = fw.Millisecs();
  NextArrowTime = ClockAdd(now, fw.Rand(3000, 1));
  PlayStarted = 1;
  // Keys pressed during the countdown are never judged.
  fw.FlushKeys();
}

void Game::DrawClock(int32_t secondsLeft) {
  if (secondsLeft >= 10) {
    fw.DrawText("00:" + std::to_string(secondsLeft), 0, 0);
  } else {
    if (secondsLeft <= 5) {
      // Pulses red and white; negative components reach the backend, which clamps them.
      const int32_t blue = int32_t(255 * Sin(fw.Millisecs()));
      const int32_t green = int32_t(255 * Sin(fw.Millisecs()));
      fw.SetColor(255, green, blue);
    }
    fw.DrawText("00:0" + std::to_string(secondsLeft), 0, 0);
  }
}

void Game::DrawResultLine() {
  if (ArrowDirection != kNoArrow) {
    fw.SetColor(255, 0, 0);
    fw.DrawText(ReactionText(ReactionTime), 0, 25);
    ResultFade = 255;
  } else {
    StepFade(ResultFade);
    if (HitBonus == 0) {
      fw.SetColor(ResultFade, 0, 0);
      fw.DrawText(ReactionText(ReactionTime), 0, 25);
    } else {
      fw.SetColor(0, ResultFade, 0);
      fw.DrawText(Signed('+', HitBonus) + RatingSuffix(HitBonus), 0, 25);
    }
  }
}

void Game::DrawMissFlash() {
  if (!StepFade(PenaltyFade)) return;
  fw.SetColor(PenaltyFade, 0, 0);
  fw.DrawText("-00:01", 0, 50);
}
