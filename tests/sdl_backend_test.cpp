// The SDL backend drawing into a surface in memory: pixels read back, events
// pushed into SDL's queue, and the pure mappings beneath.
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <set>
#include <utility>

#include "frame_timer.h"
#include "sdl_events.h"
#include "sdl_framework.h"
#include "sdl_input.h"
#include "sdl_offscreen.h"

namespace {

// A white square is drawn first so the clear has something to remove; the assert confirms the draw
// landed before Cls is judged.
TEST_F(OffscreenTest, ClsClearsToBlack) {
  sdl_.DrawImage(FilledImage(kSide, kSide, {{255, 255, 255, 255}}), 0, 0, 0);
  ASSERT_EQ(sdl_.ReadPixel(5, 5), Rgb(255, 255, 255));
  sdl_.Cls();
  EXPECT_TRUE(LitPixels().empty());
}

// SetColor clamps each channel to 0..255, as the rows show: (300, -20, 128) gives (255, 0, 128)
// and (-1, 256, 1000) gives (0, 255, 255), and the same tint reaches images, lines and built-in
// text.
TEST_F(OffscreenTest, ImagesTextAndLinesTakeTheClampedColor) {
  struct Case {
    int red, green, blue;
    uint32_t expected;
  };
  const Case cases[] = {
      {255, 255, 255, Rgb(255, 255, 255)},
      {255, 0, 0, Rgb(255, 0, 0)},
      {300, -20, 128, Rgb(255, 0, 128)},
      {-1, 256, 1000, Rgb(0, 255, 255)},
  };
  const auto white = FilledImage(4, 4, {{255, 255, 255, 255}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "SetColor(" << c.red << ", " << c.green << ", " << c.blue << ")");
    sdl_.Cls();
    sdl_.SetColor(c.red, c.green, c.blue);
    sdl_.DrawImage(white, 4, 4, 0);
    // Spans the full width at y 20 so that pixel (10, 20) lies on the line.
    sdl_.DrawLine(0, 20, 31, 20, true);
    sdl_.DrawText("|||", 0, 0);
    EXPECT_EQ(sdl_.ReadPixel(5, 5), c.expected);
    EXPECT_EQ(sdl_.ReadPixel(10, 20), c.expected);
    // Gathers every lit colour in the three text cells except the image's square at 4..7, so the
    // set can only be the expected tint if the glyphs carry no other shade.
    std::set<uint32_t> textColors;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x)
        if (const uint32_t pixel = sdl_.ReadPixel(x, y); pixel != 0 && !(x >= 4 && x < 8 && y >= 4 && y < 8))
          textColors.insert(pixel);
    EXPECT_EQ(textColors, std::set<uint32_t>{c.expected});
  }
}

// The handle is subtracted from the position: drawn at (10, 10) with handle (2, 2), the 4 by 4
// image covers 8..11 on both axes.
TEST_F(OffscreenTest, HandleLiesOnThePosition) {
  auto image = FilledImage(4, 4, {{255, 255, 255, 255}});
  image->handleX = 2;
  image->handleY = 2;
  sdl_.DrawImage(image, 10, 10, 0);
  std::set<Pixel> expected;
  for (int y = 8; y < 12; ++y)
    for (int x = 8; x < 12; ++x) expected.insert({x, y});
  EXPECT_EQ(LitPixels(), expected);
}

// Positions round down: 3.7 lands on 3 and y 3.5 on row 3; at -0.5 the two-pixel image starts at
// -1, so only its right pixel shows at x 0; at -1.5 it spans -2..-1 and nothing shows.
TEST_F(OffscreenTest, FractionalPositionsRoundDownOnBothSidesOfTheEdge) {
  const auto image = FilledImage(2, 1, {{255, 255, 255, 255}});
  const std::pair<float, std::set<Pixel>> cases[] = {
      {3.0f, {{3, 3}, {4, 3}}},
      {3.7f, {{3, 3}, {4, 3}}},
      {-0.5f, {{0, 3}}},
      {-1.5f, {}},
  };
  for (const auto& [x, expected] : cases) {
    SCOPED_TRACE(x);
    sdl_.Cls();
    sdl_.DrawImage(image, x, 3.5f, 0);
    EXPECT_EQ(LitPixels(), expected);
  }
}

TEST_F(OffscreenTest, DrawsTheAskedFrameOnly) {
  // Three colours give three 2 by 2 frames here, one colour each, so the colour read back tells
  // which frame was drawn.
  const auto image = FilledImage(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}});
  const uint32_t expected[] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    sdl_.Cls();
    sdl_.DrawImage(image, 4, 4, frame);
    EXPECT_EQ(LitPixels(), (std::set<Pixel>{{4, 4}, {5, 4}, {4, 5}, {5, 5}}));
    EXPECT_EQ(sdl_.ReadPixel(5, 5), expected[frame]);
  }
  // Frame indices outside 0..2 and a null image draw nothing rather than failing.
  sdl_.Cls();
  sdl_.DrawImage(image, 4, 4, -1);
  sdl_.DrawImage(image, 4, 4, 3);
  sdl_.DrawImage(nullptr, 4, 4, 0);
  EXPECT_TRUE(LitPixels().empty());
}

// Opaque blue is drawn first, then white of the given alpha over it. ALPHABLEND mixes by alpha, so
// 128 gives about (128, 128, 255) within 2 per channel. MASKBLEND draws the pixel whole at alpha
// 128 and not at all at 127.
TEST_F(OffscreenTest, BlendModesOverBlue) {
  struct Case {
    int blend;
    uint8_t alpha;
    uint32_t expected;
  };
  const Case cases[] = {
      {ALPHABLEND, 255, Rgb(255, 255, 255)}, {ALPHABLEND, 128, Rgb(128, 128, 255)}, {ALPHABLEND, 0, Rgb(0, 0, 255)},
      {MASKBLEND, 128, Rgb(255, 255, 255)},  {MASKBLEND, 127, Rgb(0, 0, 255)},
  };
  const auto blue = FilledImage(1, 1, {{0, 0, 255, 255}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend << ", alpha " << int(c.alpha));
    sdl_.Cls();
    sdl_.SetBlend(c.blend);
    sdl_.DrawImage(blue, 3, 3, 0);
    sdl_.DrawImage(FilledImage(1, 1, {{255, 255, 255, c.alpha}}), 3, 3, 0);
    ExpectNear(sdl_.ReadPixel(3, 3), c.expected, 2);
  }
}

// Blend and colour are set away from the defaults first; half-alpha white coming out pure white
// shows Graphics reset them to MASKBLEND and white.
TEST_F(OffscreenTest, GraphicsStartsWithMaskBlendingAndWhite) {
  sdl_.SetBlend(ALPHABLEND);
  sdl_.SetColor(255, 0, 0);
  ASSERT_TRUE(sdl_.Graphics(kSide, kSide, 0, 60, 0));
  sdl_.DrawImage(FilledImage(1, 1, {{255, 255, 255, 128}}), 3, 3, 0);
  EXPECT_EQ(sdl_.ReadPixel(3, 3), Rgb(255, 255, 255));
}

// Two backends draw one image in turn, and the second round follows another Graphics call on sdl_,
// so the image must still draw on each renderer.
TEST_F(OffscreenTest, ImageDrawsAgainAfterTheRendererChanged) {
  const auto image = FilledImage(2, 2, {{0, 255, 0, 255}});
  SdlFramework other(SdlTarget::kOffscreen);
  ASSERT_TRUE(other.Graphics(kSide, kSide, 0, 60, 0));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    sdl_.Cls();
    other.Cls();
    sdl_.DrawImage(image, 1, 1, 0);
    other.DrawImage(image, 1, 1, 0);
    EXPECT_EQ(sdl_.ReadPixel(1, 1), Rgb(0, 255, 0));
    EXPECT_EQ(other.ReadPixel(1, 1), Rgb(0, 255, 0));
    ASSERT_TRUE(sdl_.Graphics(kSide, kSide, 0, 60, 0));
  }
}

// The asserted bounds give each built-in glyph a cell 8 wide and 16 tall, starting at the pen
// position.
TEST_F(OffscreenTest, BuiltinTextStaysInItsCells) {
  sdl_.DrawText("A", 8, 4);
  const std::set<Pixel> first = LitPixels();
  ASSERT_FALSE(first.empty());
  for (const auto& [x, y] : first) {
    EXPECT_GE(x, 8);
    EXPECT_LT(x, 16);
    EXPECT_GE(y, 4);
    EXPECT_LT(y, 20);
  }
  // The second glyph is the first moved by one advance.
  sdl_.Cls();
  sdl_.DrawText("AA", 8, 4);
  std::set<Pixel> both = first;
  // The expected pixels for "AA" are the first glyph's plus the same shifted right by the 8-pixel
  // advance.
  for (const auto& [x, y] : first) both.insert({x + 8, y});
  EXPECT_EQ(LitPixels(), both);

  sdl_.Cls();
  sdl_.DrawText("", 8, 4);
  EXPECT_TRUE(LitPixels().empty());
}

// A font by hand: 'a' two pixels wide, set off from the pen and advancing a
// fraction; 'b' one half-covered pixel; 'c' absent.
std::shared_ptr<ImageFont> HandMadeFont() {
  auto font = std::make_shared<ImageFont>();
  font->lineHeight = 8;
  Glyph& a = font->glyphs['a'];
  // As the expected pixels below bear out: advance 2.5, offset (1, 2), two pixels wide and one
  // high, both fully covered.
  a = Glyph{true, 2.5f, 1, 2, 2, 1, {255, 255}};
  Glyph& b = font->glyphs['b'];
  // Advance 3, no offset, a single pixel at coverage 128.
  b = Glyph{true, 3, 0, 0, 1, 1, {128}};
  return font;
}

TEST_F(OffscreenTest, ImageFontGlyphsSitAtTheirOffsetsAlongAFractionalPen) {
  sdl_.SetImageFont(HandMadeFont());
  sdl_.SetBlend(ALPHABLEND);
  // The second 'a' starts at 12.5 + 1 = 13.5 and lands on pixel 13, so its two pixels are 13 and
  // 14 on row 7; 'b' at pen 15 lights (15, 5).
  sdl_.DrawText("acab", 10, 5);
  // Pen 10, then 12.5 ('c' adds nothing), then 15.
  EXPECT_EQ(LitPixels(), (std::set<Pixel>{{11, 7}, {12, 7}, {13, 7}, {14, 7}, {15, 5}}));
  EXPECT_EQ(sdl_.ReadPixel(11, 7), Rgb(255, 255, 255));
  // Under ALPHABLEND, coverage 128 of white over black gives a half grey.
  ExpectNear(sdl_.ReadPixel(15, 5), Rgb(128, 128, 128), 2);
}

// The last flag decides whether the end point is drawn, so a one-point line with an open end draws
// nothing; the shallow row shows the stepping from (0, 0) to (5, 2), two pixels per row.
TEST_F(OffscreenTest, LinesLeaveOutTheLastPixelUnlessAsked) {
  struct Case {
    const char* name;
    float x, y, x2, y2;
    bool last;
    std::set<Pixel> expected;
  };
  const Case cases[] = {
      {"horizontal", 2, 3, 6, 3, true, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {"horizontal, open end", 2, 3, 6, 3, false, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"upwards", 4, 9, 4, 6, true, {{4, 9}, {4, 8}, {4, 7}, {4, 6}}},
      {"diagonal, open end", 0, 0, 3, 3, false, {{0, 0}, {1, 1}, {2, 2}}},
      {"shallow", 0, 0, 5, 2, true, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {"one point", 5, 5, 5, 5, true, {{5, 5}}},
      {"one point, open end", 5, 5, 5, 5, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdl_.Cls();
    sdl_.DrawLine(c.x, c.y, c.x2, c.y2, c.last);
    EXPECT_EQ(LitPixels(), c.expected);
  }
}

// GetChar returns 0 once no typed character is queued, which ends the loop.
std::vector<int> TypedCodes(Framework& framework) {
  std::vector<int> codes;
  while (const int code = framework.GetChar()) codes.push_back(code);
  return codes;
}

// KeyHit counts fresh presses of that key since its last read and then reads 0; the repeat event
// (fourth argument true) adds nothing, Escape is counted apart, and a release followed by a press
// counts again.
TEST(SdlEventsTest, KeyHitCountsPressesNotRepeatsEachKeyApart) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  Push(KeyEvent(SDL_KEYDOWN, SDLK_LEFT));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_LEFT, 0, true));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
  EXPECT_EQ(sdl.KeyHit(KEY_LEFT), 1);
  EXPECT_EQ(sdl.KeyHit(KEY_LEFT), 0);
  Push(KeyEvent(SDL_KEYUP, SDLK_LEFT));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_LEFT));
  EXPECT_EQ(sdl.KeyHit(KEY_LEFT), 1);
  EXPECT_EQ(sdl.KeyHit(KEY_ESCAPE), 1);
}

// The text event yields the code points listed first; Backspace types 8 whether pressed or
// repeated, Ctrl+A types 1, Ctrl+Return 10 and plain Return 13, in queue order.
TEST(SdlEventsTest, TypedCharactersFromTextAndControlKeys) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "J\xC3\xA4\xE2\x82\xAC", sizeof text.text.text);
  Push(text);
  Push(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, 0, true));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LCTRL));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_RCTRL));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_RETURN));
  EXPECT_EQ(TypedCodes(sdl), (std::vector<int>{'J', 0xE4, 0x20AC, 8, 8, 1, 10, 13}));
}

// MouseHit numbers buttons 1 left, 2 right, 3 middle; the position follows both button and motion
// events.
TEST(SdlEventsTest, MouseButtonsAndPosition) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  Push(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 7));
  EXPECT_EQ(sdl.MouseX(), 5);
  EXPECT_EQ(sdl.MouseY(), 7);
  EXPECT_EQ(sdl.MouseHit(2), 1);
  EXPECT_EQ(sdl.MouseHit(1), 0);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 20;
  motion.motion.y = 21;
  Push(motion);
  Push(MouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 20, 21));
  Push(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 21));
  Push(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 20, 21));
  EXPECT_EQ(sdl.MouseHit(1), 1);
  EXPECT_EQ(sdl.MouseHit(3), 1);
  EXPECT_EQ(sdl.MouseX(), 20);
  EXPECT_EQ(sdl.MouseY(), 21);
}

// AppTerminate reports each close request once, whether it came as a window close or a quit event.
TEST(SdlEventsTest, CloseRequestsFromWindowAndQuit) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  EXPECT_FALSE(sdl.AppTerminate());
  Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(sdl.AppTerminate());
  EXPECT_FALSE(sdl.AppTerminate());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_TRUE(sdl.AppTerminate());
}

// Losing and gaining focus both drop pending key presses, characters and button hits, while the
// position taken from the button event stays.
TEST(SdlEventsTest, FocusChangeForgetsKeysCharactersAndButtons) {
  for (Uint8 change : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    SCOPED_TRACE(int(change));
    SdlFramework sdl(SdlTarget::kOffscreen);
    Push(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    Push(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4));
    Push(WindowEvent(change));
    EXPECT_EQ(sdl.KeyHit(KEY_ESCAPE), 0);
    EXPECT_EQ(sdl.GetChar(), 0);
    EXPECT_EQ(sdl.MouseHit(1), 0);
    EXPECT_EQ(sdl.MouseX(), 3);
  }
}

// WaitTimer returns the ticks that passed, at least 1, and handles queued events while it waits,
// so the key pushed beforehand is readable afterwards.
TEST(SdlTimerTest, WaitReturnsTheTicksAndHandlesInputOnTheWay) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  const TTimer timer = sdl.CreateTimer(1000);
  ASSERT_NE(timer, nullptr);
  Push(KeyEvent(SDL_KEYDOWN, SDLK_UP));
  EXPECT_GE(sdl.WaitTimer(timer), 1);
  EXPECT_EQ(sdl.Input().KeyHit(KEY_UP), 1);
  EXPECT_GE(sdl.WaitTimer(timer), 1);
}

// At 1000 Hz the period is 1 ms, so a 20 ms delay piles up ticks that a single wait returns
// together.
TEST(SdlTimerTest, TicksThatPiledUpAreConsumedByOneWait) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  const TTimer timer = sdl.CreateTimer(1000);
  ASSERT_NE(timer, nullptr);
  SDL_Delay(20);
  EXPECT_GE(sdl.WaitTimer(timer), 2);
}

// A null timer or one made by another backend returns 0 without waiting.
TEST(SdlTimerTest, WaitOnNoTimerOrAnotherBackendsTimerReturnsAtOnce) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  SdlFramework other(SdlTarget::kOffscreen);
  EXPECT_EQ(sdl.WaitTimer(nullptr), 0);
  EXPECT_EQ(sdl.WaitTimer(other.CreateTimer(1000)), 0);
}

// The backend is destroyed while its timer lives on, the delay lets ticks fall due, and the timer
// is released last; the test expects only that this runs through.
TEST(SdlTimerTest, BackendGoesBeforeItsTimer) {
  TTimer timer;
  {
    SdlFramework sdl(SdlTarget::kOffscreen);
    timer = sdl.CreateTimer(1000);
    ASSERT_NE(timer, nullptr);
  }
  SDL_Delay(3);
  timer.reset();
}

// Neither rate has a whole-millisecond period (TimerPeriodMs gives 0), so CreateTimer returns
// null.
TEST(SdlTimerTest, CreateTimerRefusesRatesWithoutAWholeMillisecond) {
  SdlFramework sdl(SdlTarget::kOffscreen);
  EXPECT_EQ(sdl.CreateTimer(0), nullptr);
  EXPECT_EQ(sdl.CreateTimer(1001), nullptr);
}

// The period is 1000 / hertz truncated: 60 gives 16.67, hence 16; 30 gives 33; 0.5 gives 2000.
// Rates above 1000, zero, negative or NaN give 0.
TEST(FrameTimerTest, PeriodIsTruncatedToWholeMilliseconds) {
  const std::pair<double, int> cases[] = {
      {60, 16}, {62.5, 16}, {30, 33}, {1000, 1}, {1, 1000}, {0.5, 2000}, {1001, 0}, {0, 0}, {-60, 0}, {NAN, 0},
  };
  for (const auto& [hertz, period] : cases) EXPECT_EQ(TimerPeriodMs(hertz), period) << hertz << " Hz";
}

// Only the low 32 bits are kept, read as signed: INT32_MAX + 1 becomes INT32_MIN, 2^32 + 5 becomes
// 5, and -1 stays -1.
TEST(FrameTimerTest, MillisecondsWrapLikeASigned32BitCount) {
  const std::pair<int64_t, int32_t> cases[] = {
      {0, 0},
      {123456, 123456},
      {INT32_MAX, INT32_MAX},
      {int64_t(INT32_MAX) + 1, INT32_MIN},
      {int64_t(1) << 32, 0},
      {(int64_t(1) << 32) + 5, 5},
      {(int64_t(3) << 31) + 7, INT32_MIN + 7},
      {-1, -1},
  };
  for (const auto& [count, wrapped] : cases) EXPECT_EQ(WrapMilliseconds(count), wrapped) << count;
}

// Letters map to their upper-case codes, left and right keys of a pair share one code, and keys
// without a code, such as F13 or audio play, give 0.
TEST(SdlInputMappingTest, KeysBecomeVirtualKeyCodes) {
  const std::pair<SDL_Keycode, int> cases[] = {
      {SDLK_LEFT, 37},
      {SDLK_UP, 38},
      {SDLK_RIGHT, 39},
      {SDLK_DOWN, 40},
      {SDLK_ESCAPE, 27},
      {SDLK_RETURN, 13},
      {SDLK_KP_ENTER, 13},
      {SDLK_BACKSPACE, 8},
      {SDLK_TAB, 9},
      {SDLK_SPACE, 32},
      {SDLK_a, 'A'},
      {SDLK_z, 'Z'},
      {SDLK_0, '0'},
      {SDLK_9, '9'},
      {SDLK_F1, 112},
      {SDLK_F12, 123},
      {SDLK_KP_0, 96},
      {SDLK_KP_9, 105},
      {SDLK_DELETE, 46},
      {SDLK_LSHIFT, 16},
      {SDLK_AUDIOPLAY, 0},
      {SDLK_UNKNOWN, 0},
      // Every other key Windows has a code for; both keys of a pair are one key.
      {SDLK_CLEAR, 12},
      {SDLK_RSHIFT, 16},
      {SDLK_LCTRL, 17},
      {SDLK_RCTRL, 17},
      {SDLK_LALT, 18},
      {SDLK_RALT, 18},
      {SDLK_PAUSE, 19},
      {SDLK_CAPSLOCK, 20},
      {SDLK_PAGEUP, 33},
      {SDLK_PAGEDOWN, 34},
      {SDLK_END, 35},
      {SDLK_HOME, 36},
      {SDLK_PRINTSCREEN, 44},
      {SDLK_INSERT, 45},
      {SDLK_LGUI, 91},
      {SDLK_RGUI, 92},
      {SDLK_APPLICATION, 93},
      {SDLK_KP_1, 97},
      {SDLK_KP_MULTIPLY, 106},
      {SDLK_KP_PLUS, 107},
      {SDLK_KP_MINUS, 109},
      {SDLK_KP_PERIOD, 110},
      {SDLK_KP_DIVIDE, 111},
      {SDLK_F2, 113},
      {SDLK_F13, 0},
      {SDLK_NUMLOCKCLEAR, 144},
      {SDLK_SCROLLLOCK, 145},
      {SDLK_SEMICOLON, 186},
      {SDLK_EQUALS, 187},
      {SDLK_COMMA, 188},
      {SDLK_MINUS, 189},
      {SDLK_PERIOD, 190},
      {SDLK_SLASH, 191},
      {SDLK_BACKQUOTE, 192},
      {SDLK_LEFTBRACKET, 219},
      {SDLK_BACKSLASH, 220},
      {SDLK_RIGHTBRACKET, 221},
      {SDLK_QUOTE, 222},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(VirtualKeyFromSdl(key), code) << SDL_GetKeyName(key);
}

// Ctrl with a letter types its place in the alphabet (a gives 1, z gives 26) even with Shift; Ctrl
// with Return gives 10. Ctrl with right Alt or the mode key, Ctrl with a digit, and unmodified
// letters or arrows give 0.
TEST(SdlInputMappingTest, ControlKeysTypeWindowsCharacterCodes) {
  struct Case {
    SDL_Keycode key;
    uint16_t modifiers;
    int code;
  };
  const Case cases[] = {
      {SDLK_BACKSPACE, 0, 8},
      {SDLK_TAB, KMOD_LSHIFT, 9},
      {SDLK_RETURN, 0, 13},
      {SDLK_KP_ENTER, 0, 13},
      {SDLK_RETURN, KMOD_LCTRL, 10},
      {SDLK_KP_ENTER, KMOD_RCTRL, 10},
      {SDLK_ESCAPE, 0, 27},
      {SDLK_a, KMOD_LCTRL, 1},
      {SDLK_z, KMOD_RCTRL | KMOD_SHIFT, 26},
      {SDLK_a, 0, 0},
      {SDLK_a, KMOD_SHIFT, 0},
      {SDLK_q, KMOD_LCTRL | KMOD_RALT, 0},
      {SDLK_e, KMOD_LCTRL | KMOD_MODE, 0},
      {SDLK_1, KMOD_LCTRL, 0},
      {SDLK_LEFT, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TypedControlCode(c.key, c.modifiers), c.code) << SDL_GetKeyName(c.key) << " with " << c.modifiers;
}

// Only left, right and middle map to buttons; X1 gives 0.
TEST(SdlInputMappingTest, MouseButtons) {
  EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_LEFT), 1);
  EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_RIGHT), 2);
  EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_MIDDLE), 3);
  EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_X1), 0);
}

// Each ill-formed sequence in the rows yields a single kBad, and a byte after it that starts a new
// character, like 'x' or '!', still decodes.
TEST(SdlInputMappingTest, Utf8BecomesCodePoints) {
  constexpr int kBad = 0xFFFD;
  const std::pair<std::string, std::vector<int>> cases[] = {
      {"Ab", {'A', 'b'}},         {"\xC3\xA4\xC3\x9F", {0xE4, 0xDF}},
      {"\xE2\x82\xAC", {0x20AC}}, {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {kBad}},           {"\xC3x", {kBad, 'x'}},
      {"\xC0\x80", {kBad}},       {"\xED\xA0\x80", {kBad}},
      {"\xFF!", {kBad, '!'}},
  };
  for (const auto& [text, codes] : cases) EXPECT_EQ(DecodeUtf8(text), codes) << testing::PrintToString(text);
}

}  // namespace
