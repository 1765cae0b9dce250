#include "sdl_input.h"

#include <SDL_mouse.h>

#include <span>

#include "framework.h"

namespace {

// Windows virtual-key codes beside the ones the game reads (framework.h).
constexpr int KEY_TAB = 9;
constexpr int KEY_CLEAR = 12;
constexpr int KEY_RETURN = 13;
constexpr int KEY_SHIFT = 16;
constexpr int KEY_CONTROL = 17;
constexpr int KEY_ALT = 18;
constexpr int KEY_PAUSE = 19;
constexpr int KEY_CAPS_LOCK = 20;
constexpr int KEY_SPACE = 32;
constexpr int KEY_PAGE_UP = 33;
constexpr int KEY_PAGE_DOWN = 34;
constexpr int KEY_END = 35;
constexpr int KEY_HOME = 36;
constexpr int KEY_PRINT_SCREEN = 44;
constexpr int KEY_INSERT = 45;
constexpr int KEY_DELETE = 46;
constexpr int KEY_LEFT_WINDOWS = 91;
constexpr int KEY_RIGHT_WINDOWS = 92;
constexpr int KEY_APPLICATIONS = 93;
constexpr int KEY_NUMPAD_0 = 96;  // the keypad's digits follow in order
constexpr int KEY_MULTIPLY = 106;
constexpr int KEY_ADD = 107;
constexpr int KEY_SUBTRACT = 109;
constexpr int KEY_DECIMAL = 110;
constexpr int KEY_DIVIDE = 111;
constexpr int KEY_F1 = 112;  // F2 to F12 follow in order
constexpr int KEY_NUM_LOCK = 144;
constexpr int KEY_SCROLL_LOCK = 145;
// The punctuation keys, named by what they type on a US layout.
constexpr int KEY_SEMICOLON = 186;
constexpr int KEY_EQUALS = 187;
constexpr int KEY_COMMA = 188;
constexpr int KEY_MINUS = 189;
constexpr int KEY_PERIOD = 190;
constexpr int KEY_SLASH = 191;
constexpr int KEY_BACKQUOTE = 192;
constexpr int KEY_LEFT_BRACKET = 219;
constexpr int KEY_BACKSLASH = 220;
constexpr int KEY_RIGHT_BRACKET = 221;
constexpr int KEY_QUOTE = 222;

// The character Ctrl+Enter types.
constexpr int kLineFeed = 10;

struct KeyRow {
  SDL_Keycode sdl;
  int key;
};

// SDL keys outside the runs of letters, digits, function keys and keypad
// digits; both keys of a pair (Shift, Ctrl, Alt) are one Windows key.
constexpr KeyRow kKeys[] = {
    {SDLK_BACKSPACE, KEY_BACKSPACE},
    {SDLK_TAB, KEY_TAB},
    {SDLK_CLEAR, KEY_CLEAR},
    {SDLK_RETURN, KEY_RETURN},
    {SDLK_KP_ENTER, KEY_RETURN},
    {SDLK_LSHIFT, KEY_SHIFT},
    {SDLK_RSHIFT, KEY_SHIFT},
    {SDLK_LCTRL, KEY_CONTROL},
    {SDLK_RCTRL, KEY_CONTROL},
    {SDLK_LALT, KEY_ALT},
    {SDLK_RALT, KEY_ALT},
    {SDLK_PAUSE, KEY_PAUSE},
    {SDLK_CAPSLOCK, KEY_CAPS_LOCK},
    {SDLK_ESCAPE, KEY_ESCAPE},
    {SDLK_SPACE, KEY_SPACE},
    {SDLK_PAGEUP, KEY_PAGE_UP},
    {SDLK_PAGEDOWN, KEY_PAGE_DOWN},
    {SDLK_END, KEY_END},
    {SDLK_HOME, KEY_HOME},
    {SDLK_LEFT, KEY_LEFT},
    {SDLK_UP, KEY_UP},
    {SDLK_RIGHT, KEY_RIGHT},
    {SDLK_DOWN, KEY_DOWN},
    {SDLK_PRINTSCREEN, KEY_PRINT_SCREEN},
    {SDLK_INSERT, KEY_INSERT},
    {SDLK_DELETE, KEY_DELETE},
    {SDLK_LGUI, KEY_LEFT_WINDOWS},
    {SDLK_RGUI, KEY_RIGHT_WINDOWS},
    {SDLK_APPLICATION, KEY_APPLICATIONS},
    {SDLK_KP_0, KEY_NUMPAD_0},
    {SDLK_KP_MULTIPLY, KEY_MULTIPLY},
    {SDLK_KP_PLUS, KEY_ADD},
    {SDLK_KP_MINUS, KEY_SUBTRACT},
    {SDLK_KP_PERIOD, KEY_DECIMAL},
    {SDLK_KP_DIVIDE, KEY_DIVIDE},
    {SDLK_NUMLOCKCLEAR, KEY_NUM_LOCK},
    {SDLK_SCROLLLOCK, KEY_SCROLL_LOCK},
    {SDLK_SEMICOLON, KEY_SEMICOLON},
    {SDLK_EQUALS, KEY_EQUALS},
    {SDLK_COMMA, KEY_COMMA},
    {SDLK_MINUS, KEY_MINUS},
    {SDLK_PERIOD, KEY_PERIOD},
    {SDLK_SLASH, KEY_SLASH},
    {SDLK_BACKQUOTE, KEY_BACKQUOTE},
    {SDLK_LEFTBRACKET, KEY_LEFT_BRACKET},
    {SDLK_BACKSLASH, KEY_BACKSLASH},
    {SDLK_RIGHTBRACKET, KEY_RIGHT_BRACKET},
    {SDLK_QUOTE, KEY_QUOTE},
};

// Keys that SDL sends no text for: Windows types their own key code as the
// character, and a line feed for Enter with Ctrl.
constexpr KeyRow kTypedControls[] = {
    {SDLK_BACKSPACE, KEY_BACKSPACE}, {SDLK_TAB, KEY_TAB},       {SDLK_RETURN, KEY_RETURN},
    {SDLK_KP_ENTER, KEY_RETURN},     {SDLK_ESCAPE, KEY_ESCAPE},
};

// The code in the row of an SDL key; 0 when no row names it.
int Lookup(std::span<const KeyRow> rows, SDL_Keycode key) {
  for (const KeyRow& row : rows)
    if (row.sdl == key) return row.key;
  return 0;
}

}  // namespace

int VirtualKeyFromSdl(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return KEY_F1 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return KEY_NUMPAD_0 + 1 + (key - SDLK_KP_1);
  return Lookup(kKeys, key);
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
      {SDL_SCANCODE_KP_0, KEY_INSERT, KEY_NUMPAD_0},     {SDL_SCANCODE_KP_1, KEY_END, KEY_NUMPAD_0 + 1},
      {SDL_SCANCODE_KP_2, KEY_DOWN, KEY_NUMPAD_0 + 2},   {SDL_SCANCODE_KP_3, KEY_PAGE_DOWN, KEY_NUMPAD_0 + 3},
      {SDL_SCANCODE_KP_4, KEY_LEFT, KEY_NUMPAD_0 + 4},   {SDL_SCANCODE_KP_5, KEY_CLEAR, KEY_NUMPAD_0 + 5},
      {SDL_SCANCODE_KP_6, KEY_RIGHT, KEY_NUMPAD_0 + 6},  {SDL_SCANCODE_KP_7, KEY_HOME, KEY_NUMPAD_0 + 7},
      {SDL_SCANCODE_KP_8, KEY_UP, KEY_NUMPAD_0 + 8},     {SDL_SCANCODE_KP_9, KEY_PAGE_UP, KEY_NUMPAD_0 + 9},
      {SDL_SCANCODE_KP_PERIOD, KEY_DELETE, KEY_DECIMAL},
  };
  const bool numLock = (key.mod & KMOD_NUM) != 0;
  for (const KeypadKey& keypad : kKeypad)
    if (key.scancode == keypad.scancode) return numLock ? keypad.numLockOn : keypad.numLockOff;
  return VirtualKeyFromSdl(key.sym);
}

int TypedControlCode(SDL_Keycode key, uint16_t modifiers) {
  const bool control = (modifiers & KMOD_CTRL) != 0;
  if (const int typed = Lookup(kTypedControls, key)) return control && typed == KEY_RETURN ? kLineFeed : typed;
  // Ctrl with AltGr (Ctrl+Alt on Windows) types the layout's third-level
  // characters, which arrive as text.
  if (control && !(modifiers & (KMOD_ALT | KMOD_MODE)) && key >= SDLK_a && key <= SDLK_z) return 1 + (key - SDLK_a);
  return 0;
}

int MouseButtonFromSdl(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MOUSE_LEFT;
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
