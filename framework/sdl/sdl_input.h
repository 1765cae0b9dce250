// How SDL's keyboard, text and mouse events become the codes the game reads.
#pragma once

#include <SDL_keyboard.h>
#include <SDL_keycode.h>

#include <cstdint>
#include <string_view>
#include <vector>

// The Windows virtual-key code of an SDL key; 0 for keys the game cannot name.
int VirtualKeyFromSdl(SDL_Keycode key);

// The same for a key as an event gives it. The keypad goes by its scancode and
// the NumLock state: with NumLock off its digits are the arrows, Home, End,
// Page Up and Down, Insert, Delete and Clear, with NumLock on the keypad digits.
int VirtualKeyFromSdl(const SDL_Keysym& key);

// The character code that Windows types for a key that SDL sends no text for
// (Backspace, Tab, Enter, Escape, Ctrl with a letter); 0 for the others.
int TypedControlCode(SDL_Keycode key, uint16_t modifiers);

// SDL's button number as the game's: 1 left, 2 right, 3 middle; 0 for others.
int MouseButtonFromSdl(uint8_t button);

// The code points of UTF-8 text; a malformed sequence gives U+FFFD.
std::vector<int> DecodeUtf8(std::string_view text);
