#include <string>

#include "game.h"

void Game::UpdateHighscoreScreen() {
  fw.SetColor(255, 255, 255);
  fw.SetImageFont(FontLarge);
  fw.DrawText("HIGHSCORE", -2, 0);

  fw.SetImageFont(FontSmall);
  for (int32_t rank = 1; rank <= kHighscoreCount; ++rank) {
    const float y = float(45 + 20 * rank);
    fw.DrawText(std::to_string(rank) + ". " + HighscoreNames[rank - 1], 10, y);
    fw.DrawText(std::to_string(HighscoreScores[rank - 1]), 250, y);
  }

  fw.SetImageFont(FontMedium);
  ButtonBack.Draw(fw);
  // Every press since the last frame is used up, on the button or not.
  if (fw.MouseHit(MOUSE_LEFT) && ButtonBack.IsHovered(fw)) GameState = STATE_MENU;

  SpawnMouseTrail();
}
