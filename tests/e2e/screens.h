// What each screen of the game looks like, told from a screenshot by where its
// texts stand; nothing here knows how the game draws them.
#pragma once

#include <chrono>

#include "picture.h"
#include "x_driver.h"

namespace e2e {

// Where the pointer rests when a test has no use for it: over no button and
// away from the middle, where the arrows come.
constexpr int kRestX = 280;
constexpr int kRestY = 85;

// The four button rows of the menu and the button of the results and table screens.
constexpr Rect kSingleplayerBox{11, 101, 202, 132};
constexpr Rect kMultiplayerBox{11, 151, 186, 182};
constexpr Rect kHighscoreBox{11, 201, 154, 232};
constexpr Rect kExitBox{11, 251, 74, 282};
constexpr Rect kEnterHighscoreBox{11, 251, 154, 282};
constexpr Rect kBackBox{11, 251, 74, 282};

// A point well inside a box.
inline int CentreX(const Rect& box) {
  return (box.left + box.right) / 2;
}
inline int CentreY(const Rect& box) {
  return (box.top + box.bottom) / 2;
}

// Where the menu's title and the labels of its buttons are drawn.
constexpr Rect kTitleText{10, 10, 290, 75};
constexpr Rect kSingleplayerText{10, 100, 290, 140};
constexpr Rect kMultiplayerText{10, 150, 290, 190};
constexpr Rect kHighscoreText{10, 200, 290, 240};
constexpr Rect kExitText{10, 250, 290, 290};

// The start of the miss flash "-00:01" on the play screen, left of where
// the sparks of a hit fly.
constexpr Rect kMissFlash{0, 52, 100, 80};
// Where the countdown banner stands, centred on the middle.
constexpr Rect kBannerArea{0, 110, 300, 190};
// The notice of a new highscore on the results screen.
constexpr Rect kNewHighscoreNotice{10, 170, 150, 188};
// The line "Name: " and the typed name on the results screen.
constexpr Rect kNameLine{10, 188, 300, 210};
// The rating line of the play screen starts at the left; its first characters are the bonus.
constexpr Rect kBonusText{0, 25, 95, 50};

bool ShowsMenu(const Picture& picture);
// The results screen: its title and the rule drawn across it above the points.
bool ShowsResults(const Picture& picture);
bool ShowsNewHighscore(const Picture& picture);
// The table screen: a score at the right end of each of the nine rows.
bool ShowsTable(const Picture& picture);
bool ShowsMissFlash(const Picture& picture);

// Clicks SINGLEPLAYER on the menu, keeps the pointer there until the menu has
// gone (up to 2 s), then moves it to rest; false when the menu stayed. The
// game reads the pointer in the frame that takes the click, so on a busy
// machine a pointer moved on at once can carry the click off the button.
// *clicked, when given, is when the click was sent.
bool StartSingleplayer(XDriver& x, std::chrono::steady_clock::time_point* clicked = nullptr);

}  // namespace e2e
