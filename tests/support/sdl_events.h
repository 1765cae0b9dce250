// SDL events built by hand for the SDL backend's tests. They go through SDL's
// own queue, as the system's would.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

inline void Push(SDL_Event event) {
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A key going down or up; repeat marks the platform's auto-repeat of a held key.
inline SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 modifiers = 0, bool repeat = false,
                          SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  return event;
}

inline SDL_Event WindowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

inline SDL_Event MouseButtonEvent(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}
