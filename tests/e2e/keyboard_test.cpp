// Keys as a player's keyboard gives them: a held key repeats, the keypad has
// arrows of its own.
#include <X11/keysym.h>

#include "window_game_fixture.h"

namespace e2e {
namespace {

// Arrows come only after the countdown; without one, its banner is gone.
bool CountdownOver(const Picture& picture, Arrow shown) {
  return shown != Arrow::NoArrow || picture.Count(kBannerArea, IsWhite) == 0;
}

// The server's keyboard as the test found it is the keyboard it leaves.
class KeyboardTest : public WindowGameTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WindowGameTest::SetUp());
    savedRepeat_ = x_->GetAutoRepeat();
    savedNumLock_ = x_->NumLockOn();
  }
  void TearDown() override {
    if (x_ != nullptr) {
      x_->SetAutoRepeat(savedRepeat_.on);
      if (x_->NumLockOn() != savedNumLock_) x_->PressKey(XK_Num_Lock);
    }
    WindowGameTest::TearDown();
  }

  XDriver::AutoRepeat savedRepeat_;
  bool savedNumLock_ = false;
};

// Lets the key go however the test ends, so no later test finds it held.
class HeldKey {
 public:
  HeldKey(XDriver& x, unsigned long keysym) : x_(x), keysym_(keysym) { x_.HoldKey(keysym_); }
  ~HeldKey() { Release(); }
  void Release() {
    if (held_) x_.ReleaseKey(keysym_);
    held_ = false;
  }

 private:
  XDriver& x_;
  unsigned long keysym_;
  bool held_ = true;
};

TEST_F(KeyboardTest, ArrowHeldThroughTheEndOfTheCountdownCountsOnlyWhenPressedAgain) {
  x_->SetAutoRepeat(true);
  const XDriver::AutoRepeat repeat = x_->GetAutoRepeat();
  ASSERT_TRUE(repeat.on) << "the X server's auto-repeat stays off";
  ASSERT_GT(repeat.interval.count(), 0);
  // The key goes down 1.5 s before the countdown ends; it must be repeating by then.
  ASSERT_LT(repeat.delay.count(), 1200) << "auto-repeat starts too late for this test";
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  const Clock::time_point clicked = StartGame();

  constexpr unsigned long kHeld = XK_Right;
  PauseUntil(clicked + Milliseconds(1500));
  HeldKey held(*x_, kHeld);
  // The countdown ends 3 s after the click and flushes the keys; the repeats
  // after it must neither miss nor hit.
  const Clock::time_point releaseAt = clicked + Milliseconds(4500);
  bool countdownOver = false;
  Arrow seen = Arrow::NoArrow;
  while (Clock::now() < releaseAt) {
    const Picture picture = Grab();
    const Arrow shown = Recognize(picture);
    const auto after = Since(clicked).count();
    ASSERT_FALSE(ShowsMissFlash(picture)) << "a miss flash " << after << " ms after the click, the key held since 1500";
    if (seen != Arrow::NoArrow) {
      ASSERT_EQ(shown, seen) << "the " << ArrowName(seen) << " arrow went " << after << " ms after the click, the "
                             << ArrowName(Arrow::Right) << " key held";
    }
    seen = shown;
    countdownOver = countdownOver || CountdownOver(picture, shown);
    Pause(Milliseconds(10));
  }
  ASSERT_TRUE(countdownOver) << "the countdown had not ended 4.5 s after the click";
  held.Release();
  Pause(Milliseconds(150));
  ASSERT_FALSE(ShowsMissFlash(Grab())) << "the release counted as a press";

  // Pressed again, the key counts: a hit on a right arrow, a miss on any other.
  // An arrow on show cannot go away before the key, so the outcome is sure.
  const std::optional<Sighting> sighting = WaitForArrow(Milliseconds(4000));
  ASSERT_TRUE(sighting) << "no arrow within 4 s of the release";
  x_->PressKey(kHeld);
  if (sighting->arrow == Arrow::Right) {
    EXPECT_TRUE(WaitForArrowGone(Milliseconds(300))) << "the right arrow stayed after the key was pressed again";
  } else {
    EXPECT_TRUE(WaitFor(ShowsMissFlash, Milliseconds(300), Milliseconds(5)))
        << "no miss flash for the key pressed again on the " << ArrowName(sighting->arrow) << " arrow";
  }
  EscapeEndsGame();
}

TEST_F(KeyboardTest, KeypadLeftWithNumLockOffIsTheLeftKey) {
  // The game reads the NumLock state when its window gets the keyboard.
  if (x_->NumLockOn()) x_->PressKey(XK_Num_Lock);
  ASSERT_FALSE(x_->NumLockOn());
  ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
  StartGame();

  // An answered arrow puts the next one at least 1.9 s off: time for the
  // keypad's key with surely no arrow on show.
  const std::optional<Sighting> sighting = WaitForArrow(Milliseconds(8000));
  ASSERT_TRUE(sighting) << "no arrow within 8 s of the click";
  x_->PressKey(ArrowKeysym(sighting->arrow));
  ASSERT_TRUE(WaitForArrowGone(Milliseconds(300)))
      << "the " << ArrowName(sighting->arrow) << " arrow stayed after its key";
  // The burst's sparks die out, a red one among them too.
  Pause(Milliseconds(500));
  const Picture before = Grab();
  ASSERT_EQ(Recognize(before), Arrow::NoArrow);
  ASSERT_FALSE(ShowsMissFlash(before)) << "a miss flash before the keypad's key";
  x_->PressKey(XK_KP_Left);
  const std::optional<Picture> flash = WaitFor(ShowsMissFlash, Milliseconds(300), Milliseconds(5));
  ASSERT_TRUE(flash) << "no miss flash for the keypad's Left with no arrow on show";
  EXPECT_EQ(Recognize(*flash), Arrow::NoArrow);
  EscapeEndsGame();
}

}  // namespace
}  // namespace e2e
