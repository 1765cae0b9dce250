// The program body: prepare the framework, run the game's frame loop, exit 0.
#include <iostream>
#include <new>
#include <string>

#include "game.h"
#include "sdl_framework.h"
#include "working_folder.h"

// Running out of memory is an early end like any other: one line, exit 1.
int main() try {
  // The game's paths are relative to the folder that holds the executable.
  std::string failure;
  if (!SetWorkingFolderToExecutable(&failure)) {
    std::cerr << "Vorbel#67: " << failure << "\n";
    return 1;
  }
  SdlFramework framework;
  framework.AppTitle("Vorbel#67");
  Game game(framework);
  if (!game.InitGame()) return 1;
  while (game.RunFrame()) {
  }
  return 0;
} catch (const std::bad_alloc&) {
  std::cerr << "Vorbel#67: out of memory\n";
  return 1;
}
