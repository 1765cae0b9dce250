/*
 * Buttons measure their label once, when made; the hover test reuses that box, so a later font
 * change moves neither the box nor what counts as hovering.
 */
#include "button.h"

// Each comparison reads the pointer afresh: the pointer may move between them.
bool TButton::IsHovered(Framework& fw) const {
  if (!(fw.MouseX() > x)) return false;
  if (!(fw.MouseY() > y)) return false;
  if (!(fw.MouseX() < x + 2 * textWidth)) return false;
  if (!(fw.MouseY() < y + 2 * textHeight)) return false;
  return true;
}

void TButton::Draw(Framework& fw) const {
  if (IsHovered(fw))
    fw.SetColor(128, 128, 128);
  else
    fw.SetColor(255, 255, 255);
  fw.DrawText(text, float(x), float(y));
}

TButton CreateButton(Framework& fw, const std::string& text, int32_t x, int32_t y) {
  TButton button;
  button.text = text;
  button.x = x;
  button.y = y;
  // With the built-in 8 by 16 font, "EXIT" at x 10 measures 32 wide, so its box spans x from 10 to
  // 74, both ends excluded.
  button.textWidth = fw.TextWidth(text);
  button.textHeight = fw.TextHeight(text);
  return button;
}
