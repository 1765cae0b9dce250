/*
 * Tells the game's screens apart in a screenshot by counting pixels of a text colour inside fixed
 * rectangles, and starts a game from the menu. The results screen is the only one tested by the
 * white rule. The menu rejects both the rule and the table, and the table rejects the rule, so
 * menu, results and table never match the same picture. StartSingleplayer clicks, then polls with
 * ShowsMenu until the menu has gone.
 */
#include "screens.h"

#include <thread>

namespace e2e {

namespace {

// White or hover grey, so the button row under the pointer still counts as a label.
bool IsLabel(Rgb c) {
  return IsWhite(c) || IsHoverGrey(c);
}

// The white line across the results screen from (10, 135) to (210, 135).
bool HasResultsRule(const Picture& picture) {
  // Tries five rows around y = 135, so a rule drawn a pixel or two off still matches; each row
  // needs 180 white pixels between x 12 and 208.
  for (int y = 133; y <= 137; ++y) {
    if (picture.Count({12, y, 208, y + 1}, IsWhite) >= 180) return true;
  }
  return false;
}

}  // namespace

bool ShowsMenu(const Picture& picture) {
  if (picture.Empty() || HasResultsRule(picture)) return false;
  if (picture.Count(kTitleText, IsWhite) < 30) return false;
  // Each of the four label rows needs at least 20 label pixels.
  for (const Rect& row : {kSingleplayerText, kMultiplayerText, kHighscoreText, kExitText}) {
    if (picture.Count(row, IsLabel) < 20) return false;
  }
  return !ShowsTable(picture);
}

bool ShowsResults(const Picture& picture) {
  return !picture.Empty() && HasResultsRule(picture) && picture.Count(kTitleText, IsWhite) >= 30;
}

bool ShowsNewHighscore(const Picture& picture) {
  return ShowsResults(picture) && picture.Count(kNewHighscoreNotice, IsStrongRed) >= 20;
}

bool ShowsTable(const Picture& picture) {
  if (picture.Empty()) return false;
  int rowsWithScore = 0;
  for (int rank = 1; rank <= 9; ++rank) {
    // Rank 1 covers y 65 to 85 and rank 9 covers y 225 to 245, in the column x 250 to 300.
    const int top = 45 + 20 * rank;
    if (picture.Count({250, top, 300, top + 20}, IsWhite) >= 3) ++rowsWithScore;
  }
  // Eight of the nine rows are enough, so one row may show no score.
  return rowsWithScore >= 8 && !HasResultsRule(picture);
}

bool ShowsMissFlash(const Picture& picture) {
  return picture.Count(kMissFlash, IsStrongRed) >= 20;
}

bool StartSingleplayer(XDriver& x, std::chrono::steady_clock::time_point* clicked) {
  using Clock = std::chrono::steady_clock;
  x.Click(CentreX(kSingleplayerBox), CentreY(kSingleplayerBox));
  const Clock::time_point sent = Clock::now();
  if (clicked != nullptr) *clicked = sent;
  bool gone = false;
  // Grabs at least once, then every 10 ms, for up to 2000 ms after the click, with the pointer
  // still on the button.
  do {
    gone = !ShowsMenu(x.Grab());
    if (!gone) std::this_thread::sleep_for(Milliseconds(10));
  } while (!gone && Clock::now() < sent + Milliseconds(2000));
  x.MovePointer(kRestX, kRestY);
  return gone;
}

}  // namespace e2e
