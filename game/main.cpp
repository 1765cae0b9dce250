// The program body: prepare the framework and run the game's frame loop. Exits
// 0 when the loop ends; 1, after one line on stderr, when start-up fails.
#include <new>
#include <string>

#include "game.h"
#include "report.h"
#include "sdl_framework.h"
#include "working_folder.h"

// Running out of memory is an early end like any other: one line, exit 1.
int main() try {
  // The game's paths are relative to the folder that holds the executable.
  std::string failure;
  if (!SetWorkingFolderToExecutable(&failure)) {
    Fail(failure);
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
  Fail("out of memory");
  return 1;
}
