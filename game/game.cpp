#include "game.h"

#include <filesystem>
#include <iostream>

namespace {

bool Fail(const std::string& what, const std::string& reason = {}) {
  std::cerr << "Vorbel#67: " << what << (reason.empty() ? "" : ": " + reason) << "\n";
  return false;
}

std::string FullPath(const std::string& url) {
  std::error_code ignored;
  return std::filesystem::absolute(PortablePath(url), ignored).string();
}

}  // namespace

bool Game::InitGame() {
  FrameTimer = fw.CreateTimer(60);
  if (!FrameTimer) return Fail("cannot start the frame timer", fw.FailureReason());
  fw.SeedRnd(fw.Millisecs());
  ParticleList.clear();
  fw.AutoMidHandle(true);
  ArrowImage = fw.LoadAnimImage("gfx\\Arrow2.png", 100, 100, 0, 4, -1);
  if (!ArrowImage) return Fail("cannot load the picture " + FullPath("gfx\\Arrow2.png"));
  ParticleImage = fw.LoadImage("gfx\\Particle.png", -1);
  if (!ParticleImage) return Fail("cannot load the picture " + FullPath("gfx\\Particle.png"));
  // A missing font is no error: the built-in font stands in for it.
  FontMedium = fw.LoadImageFont("font\\comic.ttf", 25, SMOOTHFONT);
  FontSmall = fw.LoadImageFont("font\\comic.ttf", 15, SMOOTHFONT);
  FontLarge = fw.LoadImageFont("font\\comic.ttf", 50, SMOOTHFONT);
  LoadHighscores();
  // The window opens only once every file has been read.
  if (!fw.Graphics(300, 300, 0, 60, 0)) return Fail("cannot open the window", fw.FailureReason());
  // The built-in font is still current: the hit boxes follow its 8 by 16 measures.
  CreateButtons();
  fw.SetBlend(ALPHABLEND);
  fw.SetImageFont(FontMedium);
  return true;
}

void Game::CreateButtons() {
  ButtonSingleplayer = CreateButton(fw, "SINGLEPLAYER", 10, 100);
  ButtonMultiplayer = CreateButton(fw, "MULTIPLAYER", 10, 150);
  ButtonHighscore = CreateButton(fw, "HIGHSCORE", 10, 200);
  ButtonExit = CreateButton(fw, "EXIT", 10, 250);
  ButtonEnterHighscore = CreateButton(fw, "HIGHSCORE", 10, 250);
  ButtonBack = CreateButton(fw, "BACK", 10, 250);
}

bool Game::RunFrame() {
  fw.Cls();
  // Sparks lie under everything the screen draws; new ones first show next frame.
  UpdateParticles();
  DrawParticles();
  // The state is read once: a screen change takes effect in the next frame.
  switch (GameState) {
    case STATE_MENU:
      UpdateMenu();
      break;
    case STATE_PLAYING:
      UpdatePlaying();
      break;
    case STATE_GAMEOVER:
      UpdateGameOver();
      break;
    case STATE_HIGHSCORE:
      UpdateHighscoreScreen();
      break;
    default:
      break;
  }
  fw.Flip(0);
  fw.WaitTimer(FrameTimer);
  // In this order, stopping at the first that holds: a close request is not
  // read in a frame that ends on Escape.
  if (fw.KeyHit(KEY_ESCAPE)) return false;
  if (fw.AppTerminate()) return false;
  return GameState != STATE_EXIT;
}
