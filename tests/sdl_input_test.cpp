// Keys as SDL delivers them, pushed into SDL's queue and read back through the
// real backend: which virtual key each becomes, and which of them are presses.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdl_events.h"
#include "sdl_framework.h"

namespace {

// The codes a key may become, so a test sees where a press went astray.
const int kWatchedKeys[] = {12, 13, 33, 34, 35,  36,  37,  38,  39,  40,  45, 46,
                            96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 110};

std::vector<int> KeysHit(SdlFramework& sdl) {
  std::vector<int> hit;
  for (int key : kWatchedKeys)
    if (sdl.KeyHit(key) != 0) hit.push_back(key);
  return hit;
}

TEST(SdlKeypadTest, KeysFollowTheNumLockState) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 modifiers;
    int key;
  };
  const Case cases[] = {
      // As SDL 2.26 on X11 names them: by the digit, whatever the NumLock state.
      {SDL_SCANCODE_KP_4, SDLK_KP_4, 0, 37},
      {SDL_SCANCODE_KP_6, SDLK_KP_6, 0, 39},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 38},
      {SDL_SCANCODE_KP_2, SDLK_KP_2, 0, 40},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, 0, 36},
      {SDL_SCANCODE_KP_1, SDLK_KP_1, 0, 35},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, 0, 33},
      {SDL_SCANCODE_KP_3, SDLK_KP_3, 0, 34},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 0, 45},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, 46},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 12},
      {SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM, 100},
      {SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NUM, 102},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 104},
      {SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM, 98},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, 103},
      {SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, 97},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NUM, 105},
      {SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NUM, 99},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 96},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, 110},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, 101},
      // Other modifiers beside NumLock change nothing.
      {SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM | KMOD_LSHIFT | KMOD_CAPS, 100},
      {SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_LCTRL, 37},
      // As a keymap that names them by what they do: the scancode decides.
      {SDL_SCANCODE_KP_4, SDLK_LEFT, 0, 37},
      {SDL_SCANCODE_KP_4, SDLK_LEFT, KMOD_NUM, 100},
      {SDL_SCANCODE_KP_PERIOD, SDLK_DELETE, 0, 46},
      {SDL_SCANCODE_KP_PERIOD, SDLK_DELETE, KMOD_NUM, 110},
      // The arrow block and the keypad's Enter are the same in both states.
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NUM, 37},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 40},
      {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NUM, 36},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 13},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, 13},
      // An event that names no scancode goes by its key.
      {SDL_SCANCODE_UNKNOWN, SDLK_KP_4, 0, 100},
  };
  SdlFramework sdl(SdlTarget::kOffscreen);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SDL_GetScancodeName(c.scancode)) + " as " + SDL_GetKeyName(c.sym) + ", modifiers " +
                 std::to_string(c.modifiers));
    Push(KeyEvent(SDL_KEYDOWN, c.sym, c.modifiers, false, c.scancode));
    Push(KeyEvent(SDL_KEYUP, c.sym, c.modifiers, false, c.scancode));
    EXPECT_EQ(KeysHit(sdl), std::vector<int>{c.key});
  }
}

// Each step is an SDL event or a call of the game, then what KeyHit(Left) reads.
enum class Step { kDown, kRepeat, kUp, kFlush, kFocus, kRead };

TEST(SdlKeyRepeatTest, AutoRepeatIsNeverAPress) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int hits;  // KeyHit(Left) after the last step
  };
  using enum Step;
  const Case cases[] = {
      {"held", {kDown, kRepeat, kRepeat, kRepeat}, 1},
      {"held, read between repeats", {kDown, kRead, kRepeat, kRepeat}, 0},
      {"held across a flush", {kDown, kRepeat, kFlush, kRepeat, kRepeat}, 0},
      {"held across a flush, released", {kDown, kRepeat, kFlush, kRepeat, kUp}, 0},
      {"held across a flush, released and pressed again", {kDown, kRepeat, kFlush, kRepeat, kUp, kDown}, 1},
      {"held across a focus change", {kDown, kFocus, kRepeat, kRepeat}, 0},
      {"pressed twice", {kDown, kUp, kDown, kRepeat, kUp}, 2},
      {"pressed after a flush", {kFlush, kDown, kRepeat}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdlFramework sdl(SdlTarget::kOffscreen);
    for (Step step : c.steps) {
      switch (step) {
        case kDown:
        case kRepeat:
          Push(KeyEvent(SDL_KEYDOWN, SDLK_LEFT, 0, step == kRepeat, SDL_SCANCODE_LEFT));
          break;
        case kUp:
          Push(KeyEvent(SDL_KEYUP, SDLK_LEFT, 0, false, SDL_SCANCODE_LEFT));
          break;
        case kFlush:
          sdl.FlushKeys();
          break;
        case kFocus:
          Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
          break;
        case kRead:
          sdl.KeyHit(KEY_LEFT);
          break;
      }
    }
    EXPECT_EQ(sdl.KeyHit(KEY_LEFT), c.hits);
  }
}

TEST(SdlKeyRepeatTest, KeypadArrowRepeatsAreNoPressEither) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  Push(KeyEvent(SDL_KEYDOWN, SDLK_KP_4, 0, false, SDL_SCANCODE_KP_4));
  EXPECT_EQ(sdl.KeyHit(KEY_LEFT), 1);
  sdl.FlushKeys();
  Push(KeyEvent(SDL_KEYDOWN, SDLK_KP_4, 0, true, SDL_SCANCODE_KP_4));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_KP_4, 0, true, SDL_SCANCODE_KP_4));
  EXPECT_EQ(KeysHit(sdl), std::vector<int>{});
}

TEST(SdlKeyRepeatTest, HeldBackspaceGoesOnDeletingAfterAFlush) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  Push(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, 0, false, SDL_SCANCODE_BACKSPACE));
  sdl.FlushKeys();
  Push(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, 0, true, SDL_SCANCODE_BACKSPACE));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, 0, true, SDL_SCANCODE_BACKSPACE));
  EXPECT_EQ(sdl.GetChar(), 8);
  EXPECT_EQ(sdl.GetChar(), 8);
  EXPECT_EQ(sdl.GetChar(), 0);
  EXPECT_EQ(sdl.KeyHit(8), 0) << "the repeats typed characters but are no presses";
}

}  // namespace
