#include "sdl_input.h"

#include <SDL_mouse.h>

int VirtualKeyFromSdl(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_CLEAR:
      return 12;
    case SDLK_RETURN:
      return 13;
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_LSHIFT:
      return 16;
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LCTRL:
      return 17;
    case SDLK_RCTRL:
      return 17;
    case SDLK_LALT:
      return 18;
    case SDLK_RALT:
      return 18;
    case SDLK_PAUSE:
      return 19;
    case SDLK_CAPSLOCK:
      return 20;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_PRINTSCREEN:
      return 44;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;
    case SDLK_LGUI:
      return 91;
    case SDLK_RGUI:
      return 92;
    case SDLK_APPLICATION:
      return 93;
    case SDLK_KP_0:
      return 96;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    case SDLK_NUMLOCKCLEAR:
      return 144;
    case SDLK_SCROLLLOCK:
      return 145;
    case SDLK_SEMICOLON:
      return 186;
    case SDLK_EQUALS:
      return 187;
    case SDLK_COMMA:
      return 188;
    case SDLK_MINUS:
      return 189;
    case SDLK_PERIOD:
      return 190;
    case SDLK_SLASH:
      return 191;
    case SDLK_BACKQUOTE:
      return 192;
    case SDLK_LEFTBRACKET:
      return 219;
    case SDLK_BACKSLASH:
      return 220;
    case SDLK_RIGHTBRACKET:
      return 221;
    case SDLK_QUOTE:
      return 222;
    default:
      return 0;
  }
}

int VirtualKeyFromSdl(const SDL_Keysym& key) {
  struct KeypadKey {
    SDL_Scancode scancode;
    int numLockOff, numLockOn;
  };
  // SDL names the keypad's keys by their digits whatever the NumLock state
  // (2.26 on X11 does), or by what they do (other keymaps); the scancode is
  // the same either way.
  static constexpr KeypadKey kKeypad[] = {
      {SDL_SCANCODE_KP_0, 45, 96},        // Insert
      {SDL_SCANCODE_KP_1, 35, 97},        // End
      {SDL_SCANCODE_KP_2, 40, 98},        // Down
      {SDL_SCANCODE_KP_3, 34, 99},        // Page Down
      {SDL_SCANCODE_KP_4, 37, 100},       // Left
      {SDL_SCANCODE_KP_5, 12, 101},       // Clear
      {SDL_SCANCODE_KP_6, 39, 102},       // Right
      {SDL_SCANCODE_KP_7, 36, 103},       // Home
      {SDL_SCANCODE_KP_8, 38, 104},       // Up
      {SDL_SCANCODE_KP_9, 33, 105},       // Page Up
      {SDL_SCANCODE_KP_PERIOD, 46, 110},  // Delete, or the decimal point
  };
  const bool numLock = (key.mod & KMOD_NUM) != 0;
  for (const KeypadKey& keypad : kKeypad)
    if (key.scancode == keypad.scancode) return numLock ? keypad.numLockOn : keypad.numLockOff;
  return VirtualKeyFromSdl(key.sym);
}

int TypedControlCode(SDL_Keycode key, uint16_t modifiers) {
  const bool control = (modifiers & KMOD_CTRL) != 0;
  switch (key) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return control ? 10 : 13;
    case SDLK_ESCAPE:
      return 27;
    default:
      break;
  }
  // Ctrl with AltGr (Ctrl+Alt on Windows) types the layout's third-level
  // characters, which arrive as text.
  if (control && !(modifiers & (KMOD_ALT | KMOD_MODE)) && key >= SDLK_a && key <= SDLK_z) return 1 + (key - SDLK_a);
  return 0;
}

int MouseButtonFromSdl(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

std::vector<int> DecodeUtf8(std::string_view text) {
  constexpr int kReplacement = 0xFFFD;
  std::vector<int> codes;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    int code = 0;
    int smallest = 0;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
      codes.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t taken = 1;
    while (int(taken) < length && i + taken < text.size() &&
           (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
      ++taken;
    }
    const bool whole = int(taken) == length;
    const bool valid = whole && code >= smallest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    codes.push_back(valid ? code : kReplacement);
    i += taken;
  }
  return codes;
}
