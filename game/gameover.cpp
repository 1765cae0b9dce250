#include <string>

#include "game.h"

namespace {

// kNoHitYet, or anything above it, shows as no hit.
std::string FastestHitText(int32_t fastestHit) {
  if (fastestHit < kNoHitYet) return std::to_string(fastestHit) + "ms";
  return "---";
}

}  // namespace

void Game::UpdateGameOver() {
  fw.SetColor(255, 255, 255);
  fw.SetImageFont(FontLarge);
  fw.DrawText("GAMEOVER", 10, 10);

  fw.SetImageFont(FontSmall);
  fw.DrawText("MissClicks:", 10, 75);
  fw.DrawText("Bonus Time:", 10, 95);
  fw.DrawText("Fastest Hit:", 10, 115);
  fw.DrawLine(10, 135, 210, 135, true);
  fw.DrawText("Points:", 10, 150);
  fw.DrawText(std::to_string(MissClicks), 150, 75);
  fw.DrawText(std::to_string(BonusTimeTotal) + "ms", 150, 95);
  fw.DrawText(FastestHitText(FastestHit), 150, 115);
  fw.DrawText(std::to_string(Points), 150, 150);

  if (NewHighscore) {
    DrawNameEntry();
    // Taken after the name is drawn, so a typed character shows from the next frame.
    PlayerName = EditName(PlayerName);
    DrawNamePrompt();
  }

  fw.SetImageFont(FontMedium);
  if (NewHighscore)
    ButtonEnterHighscore.Draw(fw);
  else
    ButtonBack.Draw(fw);

  // The click belongs to the button drawn above; a click elsewhere is used up all the same.
  if (fw.MouseHit(MOUSE_LEFT)) {
    if (NewHighscore) {
      if (ButtonEnterHighscore.IsHovered(fw)) {
        if (PlayerName.empty()) {
          ResultFade = 255;
        } else {
          InsertHighscore(PlayerName, Points);
          GameState = STATE_HIGHSCORE;
        }
      }
    } else if (ButtonBack.IsHovered(fw)) {
      GameState = STATE_MENU;
    }
  }

  SpawnMouseTrail();
}

void Game::DrawNameEntry() {
  fw.SetColor(255, 0, 0);
  fw.DrawText("New Highscore!", 10, 170);
  fw.SetColor(255, 255, 255);
  fw.DrawText("Name: " + PlayerName, 10, 190);
}

void Game::DrawNamePrompt() {
  if (!StepFade(ResultFade)) return;
  fw.SetColor(ResultFade, 0, 0);
  fw.DrawText("Namen eingeben!", 10, 210);
  fw.SetColor(255, 255, 255);
}

std::string Game::EditName(const std::string& name) {
  const uint8_t code = uint8_t(fw.GetChar());
  if (code == KEY_BACKSPACE) return name.empty() ? name : name.substr(0, name.size() - 1);
  // A line feed would end the name in the highscore file, so it is never added.
  if (code != 0 && code != '\n') return name + char(code);
  return name;
}
