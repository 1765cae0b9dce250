#include <string>

#include "clock.h"
#include "game.h"

namespace {

const char* RatingSuffix(int32_t bonus) {
  switch (bonus) {
    case 500:
      return " (<350ms)";
    case 1000:
      return " (GUT <300ms)";
    case 2000:
      return " (WOW <250ms)";
    case 3000:
      return " (OMG <200ms)";
    case 5000:
      return " (WTF <150ms)";
    case 10000:
      return " (GODLIKE <100ms)";
    default:
      return "";
  }
}

// A sign glued to a number. Built by appending: once inlined, "-" + std::to_string(n)
// makes g++ 12 warn falsely (-Wrestrict).
std::string Signed(char sign, int32_t value) {
  std::string text(1, sign);
  text += std::to_string(value);
  return text;
}

}  // namespace

void Game::DrawPlayingHud() {
  const int32_t secondsLeft = TimeLeft / 1000;

  if (PlayStarted == 0) {
    fw.SetImageFont(FontLarge);
    std::string bannerText;
    if (ClockDiff(NextArrowTime, fw.Millisecs()) > 4000) {
      bannerText = "Ready?";
    } else if (ClockDiff(NextArrowTime, fw.Millisecs()) > 3000) {
      bannerText = "GO!";
    } else {
      const int32_t now = fw.Millisecs();
      NextArrowTime = ClockAdd(now, fw.Rand(3000, 1));
      PlayStarted = 1;
      // Keys pressed during the countdown are never judged.
      fw.FlushKeys();
    }
    fw.DrawText(bannerText, float(150 - fw.TextWidth(bannerText) / 2), float(150 - fw.TextHeight(bannerText) / 2));
    fw.SetImageFont(FontMedium);
  }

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

  if (ArrowDirection > -1) {
    fw.SetColor(255, 0, 0);
    fw.DrawText(Signed('-', ReactionTime) + "ms", 0, 25);
    ResultFade = 255;
  } else {
    if (ResultFade > 0) ResultFade -= 5;
    if (HitBonus == 0) {
      fw.SetColor(ResultFade, 0, 0);
      fw.DrawText(Signed('-', ReactionTime) + "ms", 0, 25);
    } else {
      fw.SetColor(0, ResultFade, 0);
      fw.DrawText(Signed('+', HitBonus) + RatingSuffix(HitBonus), 0, 25);
    }
  }

  if (PenaltyFade > 0) {
    PenaltyFade -= 5;
    fw.SetColor(PenaltyFade, 0, 0);
    fw.DrawText("-00:01", 0, 50);
  }
}
