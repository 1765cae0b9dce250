/*
 * Tests TButton against a scripted framework that records draw calls and serves pointer readings.
 * The hit box spans twice the label's measured size from its corner, with open edges. An empty
 * label never hovers, and a button keeps the measures of the font that was current when it was
 * made. IsHovered reads the pointer afresh for each comparison and stops at the first one that
 * fails. Draw paints grey while hovered and leaves that colour set.
 */
#include "button.h"

#include <gtest/gtest.h>

#include "game_fixture.h"

TEST(Button, HitBoxIsOpenAndTwiceTheLabel) {
  ScriptedFramework fw;  // built-in font current: 8 by 16
  const TButton single = CreateButton(fw, "SINGLEPLAYER", 10, 100);
  const TButton exit = CreateButton(fw, "EXIT", 10, 250);
  // SINGLEPLAYER measures 96 by 16, so its box is 10 < x < 202 and 100 < y < 132. EXIT is 32 wide,
  // so its box is 10 < x < 74 and 250 < y < 282. Each case sits on an edge or one pixel inside it.
  struct Case {
    const TButton& button;
    int x, y;
    bool inside;
  } cases[] = {
      {single, 10, 110, false},  {single, 11, 110, true},   {single, 201, 131, true}, {single, 202, 110, false},
      {single, 100, 132, false}, {single, 100, 100, false}, {single, 100, 101, true}, {exit, 73, 281, true},
      {exit, 74, 260, false},    {exit, 40, 282, false},    {exit, 11, 251, true},
  };
  for (const Case& c : cases) {
    fw.MoveMouse(c.x, c.y);
    EXPECT_EQ(c.button.IsHovered(fw), c.inside) << c.button.text << " at " << c.x << "," << c.y;
  }
}

TEST(Button, EmptyLabelHasNoWidthAndHoldsNoPointer) {
  ScriptedFramework fw;
  const TButton empty = CreateButton(fw, "", 10, 10);
  EXPECT_EQ(empty.textWidth, 0);
  EXPECT_EQ(empty.textHeight, 16);
  // A width of 0 makes the range 10 < x < 10 empty, so no x hovers, not even 11.
  for (int x : {9, 10, 11}) {
    fw.MoveMouse(x, 15);
    EXPECT_FALSE(empty.IsHovered(fw));
  }
}

TEST_F(GameTest, ButtonMadeInAnotherFontTakesThatFontsMeasures) {
  fw.SetImageFont(game.FontMedium);
  const TButton big = CreateButton(fw, "EXIT", 10, 250);
  EXPECT_EQ(big.textWidth, fw.TextWidth("EXIT"));
  EXPECT_NE(big.textWidth, game.ButtonExit.textWidth);
  EXPECT_NE(big.textHeight, game.ButtonExit.textHeight);
  // Drawn in the big font, the menu's EXIT still reacts only within its small box.
  fw.MoveMouse(74 + 1, 260);
  // x = 75 lies past the open right edge at 74 of the box measured in the small font.
  EXPECT_FALSE(game.ButtonExit.IsHovered(fw));
}

TEST(Button, EveryComparisonReadsThePointerAfresh) {
  ScriptedFramework fw;
  const TButton exit = CreateButton(fw, "EXIT", 10, 250);  // box 10..74 by 250..282
  // x inside at the first reading, the pointer then leaves to the right.
  fw.mouseXReadings = {20, 100};
  fw.mouseYReadings = {260, 260};
  EXPECT_FALSE(exit.IsHovered(fw));
  // The first x (20) and y (260) pass. The second x (100) fails the right-edge check, so no
  // further reading is taken.
  EXPECT_EQ(fw.pointerQueries, "xyx") << "stops at the failing comparison";
  // A first reading outside stops at once.
  fw.pointerQueries.clear();
  fw.mouseXReadings = {5};
  EXPECT_FALSE(exit.IsHovered(fw));
  // 5 fails the left-edge check, so a single reading is all that is made.
  EXPECT_EQ(fw.pointerQueries, "x");
}

TEST(Button, DrawIsGreyWhileHoveredAndLeavesThatColour) {
  ScriptedFramework fw;
  const TButton exit = CreateButton(fw, "EXIT", 10, 250);
  fw.MoveMouse(20, 260);
  exit.Draw(fw);
  const Call* label = fw.FindText("EXIT");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ((std::array{label->red, label->green, label->blue}), (std::array{128, 128, 128}));
  EXPECT_EQ(label->x, 10);
  EXPECT_EQ(label->y, 250);
  // The framework's current colour is still grey after Draw returns.
  EXPECT_EQ(fw.ColorRed(), 128);
  fw.ClearCalls();
  fw.MoveMouse(200, 200);
  exit.Draw(fw);
  EXPECT_EQ(fw.FindText("EXIT")->red, 255);
}
