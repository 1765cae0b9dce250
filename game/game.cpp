#include "game.h"

#include "report.h"

namespace {

// The game's files beside the executable; the framework reads "\" as "/".
constexpr const char* kArrowSheetFile = "gfx\\Arrow2.png";
constexpr const char* kSparkFile = "gfx\\Particle.png";
constexpr const char* kFontFile = "font\\comic.ttf";

// A font that cannot draw all of the game's texts is no better than none.
TImageFont InkedOrNone(TImageFont font) {
  return font && InksEvery(*font, kOwnCharacters) ? font : nullptr;
}

}  // namespace

bool Game::InitGame() {
  FrameTimer = fw.CreateTimer(60);
  if (!FrameTimer) return Fail("cannot start the frame timer", fw.FailureReason());
  fw.SeedRnd(fw.Millisecs());
  ParticleList.clear();
  fw.AutoMidHandle(true);
  ArrowImage = fw.LoadAnimImage(kArrowSheetFile, 100, 100, 0, 4, -1);
  if (!ArrowImage) return Fail("cannot load the picture " + ShownPath(kArrowSheetFile), fw.FailureReason());
  ParticleImage = fw.LoadImage(kSparkFile, -1);
  if (!ParticleImage) return Fail("cannot load the picture " + ShownPath(kSparkFile), fw.FailureReason());
  // A missing font is no error: the built-in font stands in for it.
  FontMedium = InkedOrNone(fw.LoadImageFont(kFontFile, 25, SMOOTHFONT));
  FontSmall = InkedOrNone(fw.LoadImageFont(kFontFile, 15, SMOOTHFONT));
  FontLarge = InkedOrNone(fw.LoadImageFont(kFontFile, 50, SMOOTHFONT));
  LoadHighscores();
  // The window opens only once every file has been read.
  if (!fw.Graphics(kWindowWidth, kWindowHeight, 0, 60, 0)) return Fail("cannot open the window", fw.FailureReason());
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
