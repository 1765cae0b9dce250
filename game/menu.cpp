#include "game.h"

void Game::UpdateMenu() {
  fw.SetColor(255, 255, 255);
  fw.SetImageFont(FontLarge);
  fw.DrawText("Vandro", 10, 10);
  fw.SetImageFont(FontMedium);
  ButtonSingleplayer.Draw(fw);
  ButtonMultiplayer.Draw(fw);
  ButtonHighscore.Draw(fw);
  ButtonExit.Draw(fw);

  // One action however many presses came; the first hovered button decides.
  if (fw.MouseHit(MOUSE_LEFT)) {
    if (ButtonSingleplayer.IsHovered(fw)) {
      GameState = STATE_PLAYING;
      ResetGame();
    } else if (ButtonMultiplayer.IsHovered(fw)) {
      // Shown, but there is no second player to play with.
    } else if (ButtonHighscore.IsHovered(fw)) {
      GameState = STATE_HIGHSCORE;
    } else if (ButtonExit.IsHovered(fw)) {
      GameState = STATE_EXIT;
    } else {
      fw.FlushMouse();
    }
  }

  SpawnMouseTrail();
}
