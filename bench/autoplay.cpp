// A quick player for the frame-rate and CPU comparison: starts a game in the
// running game's window and answers every arrow with the right key at once, so
// bursts keep coming and fast hits keep the clock from running out.
//
// autoplay GAME_FOLDER PID SECONDS
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "arrow_recognizer.h"
#include "screens.h"
#include "x_driver.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: autoplay GAME_FOLDER PID SECONDS\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const pid_t pid = pid_t(std::atoi(argv[2]));
  const auto duration = std::chrono::duration<double>(std::atof(argv[3]));

  std::string error;
  const std::unique_ptr<XDriver> x = XDriver::Connect(&error);
  if (!x) {
    std::fprintf(stderr, "autoplay: %s\n", error.c_str());
    return 1;
  }
  const ArrowRecognizer arrows(folder / "gfx" / "Arrow2.png");
  if (!x->WaitForWindow("Vorbel#67", pid, Milliseconds(10000))) {
    std::fprintf(stderr, "autoplay: no game window\n");
    return 1;
  }
  x->Focus();
  // Gaining the focus clears the game's input; a click right away could be lost.
  std::this_thread::sleep_for(Milliseconds(200));
  if (!StartSingleplayer(*x)) {
    std::fprintf(stderr, "autoplay: the menu stayed after the click on SINGLEPLAYER\n");
    return 1;
  }

  const auto end = Clock::now() + duration;
  int hits = 0;
  // An answered arrow stays on screen until the game's next frame; it is not answered twice.
  bool answered = false;
  while (Clock::now() < end) {
    const Picture picture = x->Grab();
    if (picture.Empty()) {
      std::fprintf(stderr, "autoplay: the window is gone\n");
      return 1;
    }
    const Arrow arrow = arrows.Recognize(picture);
    if (arrow == Arrow::NoArrow) {
      answered = false;
    } else if (!answered) {
      x->PressKey(ArrowKeysym(arrow));
      answered = true;
      ++hits;
    }
    std::this_thread::sleep_for(Milliseconds(4));
  }
  std::printf("%d arrows answered\n", hits);
  return 0;
}
