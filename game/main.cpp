// The program body: prepare the framework, run the game's frame loop, exit 0.
#include "game.h"
#include "sdl_framework.h"

int main() {
  // The game's paths are relative to the folder that holds the executable.
  if (!SetWorkingFolderToExecutable()) return 1;
  SdlFramework framework;
  framework.AppTitle("Vorbel#67");
  Game game(framework);
  if (!game.InitGame()) return 1;
  while (game.RunFrame()) {
  }
  return 0;
}
