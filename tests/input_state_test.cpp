/*
 * Checks how InputState turns raw key, mouse, character and close events into counts that are read
 * once. A key press counts unless it is flagged as a repeat, and a mouse press counts only when
 * the button was up. Reading a count clears it. Flushing keys or a change of focus empties the
 * pending hits and the typed-character queue. Flushing the mouse also lets the buttons go, but it
 * keeps the pointer where it is.
 */
#include "input_state.h"

#include <gtest/gtest.h>

#include <functional>

TEST(InputState, KeyPressSequences) {
  const struct {
    const char* name;
    std::function<void(InputState&)> events;
    // How many times KeyHit(37) must report. A down flagged as a repeat (second argument true)
    // never adds one, even after a flush or a focus change.
    int hits;
  } cases[] = {
      {"one press", [](InputState& s) { s.KeyDown(37); }, 1},
      {"held key repeats count once", [](InputState& s) { s.KeyDown(37), s.KeyDown(37, true), s.KeyDown(37, true); },
       1},
      {"two presses", [](InputState& s) { s.KeyDown(37), s.KeyDown(37); }, 2},
      {"repeat alone", [](InputState& s) { s.KeyDown(37, true); }, 0},
      {"other key", [](InputState& s) { s.KeyDown(38); }, 0},
      {"flushed while held, still repeating",
       [](InputState& s) { s.KeyDown(37), s.FlushKeys(), s.KeyDown(37, true), s.KeyDown(37, true); }, 0},
      {"flushed while held, pressed again",
       [](InputState& s) { s.KeyDown(37), s.FlushKeys(), s.KeyDown(37, true), s.KeyDown(37); }, 1},
      {"focus change while held, still repeating",
       [](InputState& s) { s.KeyDown(37), s.FocusChange(), s.KeyDown(37, true); }, 0},
      {"focus change clears", [](InputState& s) { s.KeyDown(37), s.FocusChange(); }, 0},
  };
  for (const auto& c : cases) {
    // A fresh state for each row, so no count carries over from one row to the next.
    InputState state;
    c.events(state);
    EXPECT_EQ(state.KeyHit(37), c.hits) << c.name;
    // Reading KeyHit resets the count, so the second read must be zero.
    EXPECT_EQ(state.KeyHit(37), 0) << c.name << ": the count is cleared by reading it";
  }
}

TEST(InputState, MouseCountsAPressOnlyWhenTheButtonWasUp) {
  InputState state;
  state.MouseDown(1);
  state.MouseDown(1);  // still down: no new press
  EXPECT_EQ(state.MouseHit(1), 1);
  state.MouseUp(1);
  state.MouseDown(1);
  state.MouseUp(1);
  state.MouseDown(1);
  // The first read cleared the count, so two release-and-press cycles give 2. Button 2 was never
  // pressed.
  EXPECT_EQ(state.MouseHit(1), 2);
  EXPECT_EQ(state.MouseHit(2), 0);
}

TEST(InputState, FlushMouseKeepsThePointer) {
  InputState state;
  state.MouseMove(120, 45);
  state.MouseDown(1);
  // The flush drops both the pending press and the down state, but the pointer stays at (120, 45).
  state.FlushMouse();
  EXPECT_EQ(state.MouseHit(1), 0);
  EXPECT_EQ(state.MouseX(), 120);
  EXPECT_EQ(state.MouseY(), 45);
  state.MouseDown(1);  // the flush let the button go: this is a new press
  EXPECT_EQ(state.MouseHit(1), 1);
}

TEST(InputState, TypedCharactersQueueUpTo256) {
  InputState state;
  // Of the 300 characters, only the first 256 are kept, in order. Characters 257 to 300 are
  // dropped.
  for (int i = 1; i <= 300; ++i) state.TypeChar(i);
  EXPECT_EQ(state.PendingChars(), 256u);
  for (int i = 1; i <= 256; ++i) ASSERT_EQ(state.GetChar(), i);
  // An empty queue yields 0.
  EXPECT_EQ(state.GetChar(), 0);
  state.TypeChar(0xE4);
  state.FlushKeys();
  EXPECT_EQ(state.GetChar(), 0) << "a key flush empties the queue";
  state.TypeChar(65);
  state.FocusChange();
  EXPECT_EQ(state.GetChar(), 0);
}

TEST(InputState, CloseRequestIsReadOnce) {
  InputState state;
  EXPECT_FALSE(state.AppTerminate());
  state.CloseRequest();
  EXPECT_TRUE(state.AppTerminate());
  EXPECT_FALSE(state.AppTerminate());
}

TEST(InputState, CodesOutOfRangeAreIgnored) {
  InputState state;
  // The test treats -1 and 256 as outside the key codes and button 9 as outside the buttons, so
  // none of them records anything.
  state.KeyDown(-1);
  state.KeyDown(256);
  state.MouseDown(9);
  EXPECT_EQ(state.KeyHit(-1), 0);
  EXPECT_EQ(state.KeyHit(256), 0);
  EXPECT_EQ(state.MouseHit(9), 0);
}
