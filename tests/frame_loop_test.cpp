/*
 * Checks start-up and the frame loop of Game against a ScriptedFramework that records every
 * framework call, with hooks such as onRecord, onGraphics and onPump acting at set moments.
 * Start-up tests call InitGame directly and check call order, fonts, button boxes, the highscore
 * file, and the one error line printed for a missing asset, window or timer. Frame tests go
 * through the fixture's Frame, whose result says whether the loop goes on. They pin down which
 * frame ends it and how many flips and waits come first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game_fixture.h"
#include "image_font.h"

namespace fs = std::filesystem;

// After start-up the medium font is current, there are no sparks yet, and the arrow sheet has 4
// cells whose handle sits at 50, 50, half the 100-pixel cell.
TEST_F(GameTest, StartUpLeavesWindowReadyForTheFirstFrame) {
  EXPECT_TRUE(fw.windowOpen);
  EXPECT_EQ(fw.Title(), "");  // the title is set by the program body, not here
  EXPECT_EQ(fw.Blend(), ALPHABLEND);
  ASSERT_NE(game.FontMedium, nullptr);
  EXPECT_EQ(fw.CurrentImageFont(), game.FontMedium);
  EXPECT_EQ(game.GameState, STATE_MENU);
  EXPECT_TRUE(game.ParticleList.empty());
  ASSERT_NE(game.ArrowImage, nullptr);
  EXPECT_EQ(game.ArrowImage->frameCount, 4);
  EXPECT_FLOAT_EQ(game.ArrowImage->handleX, 50);
  EXPECT_FLOAT_EQ(game.ArrowImage->handleY, 50);
}

// The hook checks the folder at the moment the window is asked for, so the file must exist by then
// and not merely once InitGame returns.
TEST(StartUp, HighscoreFileExistsBeforeTheWindowOpens) {
  TempGameFolder folder;
  ScriptedFramework fw;
  Game game(fw);
  bool fileThere = false;
  fw.onGraphics = [&] { fileThere = fs::exists("Highscore.dat"); };
  ASSERT_TRUE(game.InitGame());
  EXPECT_TRUE(fileThere);
}

// Start-up as the framework sees it: every call, in order, with its arguments.
// The folder starts without "Highscore.dat", so the default table is written
// where LoadHighscores runs.
TEST(StartUp, CallsTheFrameworkInOrderWithTheGamesArguments) {
  TempGameFolder folder;
  ScriptedFramework fw;
  fw.clock = 48611;  // the seed is this reading, whatever the run
  Game game(fw);
  // Maps a font pointer back to the global holding it; null is the framework's built-in font,
  // which stays current until the final SetImageFont.
  auto fontName = [&game](const ImageFont* font) -> std::string {
    if (!font) return "built-in font";
    if (font == game.FontMedium.get()) return "FontMedium";
    if (font == game.FontSmall.get()) return "FontSmall";
    if (font == game.FontLarge.get()) return "FontLarge";
    return "another font";
  };
  std::vector<std::string> seen;
  bool fileWritten = false;
  // The disk is checked before each call is listed, so the file's appearance is noted just ahead
  // of the first call made after the write, here Graphics.
  fw.onRecord = [&](const Call& call) {
    if (!fileWritten && fs::exists("Highscore.dat")) {
      fileWritten = true;
      seen.push_back("Highscore.dat written");
    }
    if (call.kind == Call::kSetFont)
      seen.push_back("SetImageFont(" + fontName(call.font) + ")");
    else if (call.kind == Call::kTextWidth || call.kind == Call::kTextHeight)
      seen.push_back(Describe(call) + " in " + fontName(call.font));
    else
      seen.push_back(Describe(call));
  };
  ASSERT_TRUE(game.InitGame());

  // The fonts load as medium 25, small 15 and large 50, all before the file write and the window;
  // the loop below ties each size to its global.
  std::vector<std::string> expected = {
      "CreateTimer(60)",
      "SeedRnd(48611)",
      "AutoMidHandle(1)",
      "LoadAnimImage(gfx\\Arrow2.png, 100, 100, 0, 4, -1)",
      "LoadImage(gfx\\Particle.png, -1)",
      "LoadImageFont(font\\comic.ttf, 25, 4)",
      "LoadImageFont(font\\comic.ttf, 15, 4)",
      "LoadImageFont(font\\comic.ttf, 50, 4)",
      "Highscore.dat written",
      "Graphics(300, 300, 0, 60, 0)",
  };
  // Each label is measured once for width and height, in the order the buttons are made; HIGHSCORE
  // comes twice because the game-over save button uses the menu's label.
  for (const char* label : {"SINGLEPLAYER", "MULTIPLAYER", "HIGHSCORE", "EXIT", "HIGHSCORE", "BACK"}) {
    expected.push_back("TextWidth(" + std::string(label) + ") in built-in font");
    expected.push_back("TextHeight(" + std::string(label) + ") in built-in font");
  }
  // The blend mode and medium font are set only after all measuring, which is why every label is
  // measured in the built-in font.
  expected.push_back("SetBlend(3)");
  expected.push_back("SetImageFont(FontMedium)");
  EXPECT_EQ(seen, expected);

  // Each font global holds the size its name promises, smoothed.
  const struct {
    const char* name;
    const TImageFont& font;
    int size;
  } fonts[] = {
      {"FontMedium", game.FontMedium, 25}, {"FontSmall", game.FontSmall, 15}, {"FontLarge", game.FontLarge, 50}};
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.name);
    ASSERT_NE(f.font, nullptr);
    // A font loaded straight from the file at the same size with smoothing on serves as reference;
    // equal line height and width of 'W' show the global was loaded at that size.
    const TImageFont reference = LoadTrueTypeFont("font/comic.ttf", f.size, true);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(f.font->lineHeight, reference->lineHeight);
    EXPECT_EQ(f.font->glyphs['W'].advance, reference->glyphs['W'].advance);
    EXPECT_TRUE(f.font->smooth);
  }
}

// The boxes follow the built-in font that is current when the window has just opened.
TEST_F(GameTest, ButtonsAreMeasuredInTheBuiltInFont) {
  // Widths follow 8 pixels per character and every height is 16: SINGLEPLAYER has 12 characters,
  // so 12 * 8 = 96; MULTIPLAYER gives 88, HIGHSCORE 72, and EXIT and BACK 32.
  struct Case {
    const TButton& button;
    const char* text;
    int x, y, width;
  } cases[] = {
      {game.ButtonSingleplayer, "SINGLEPLAYER", 10, 100, 96}, {game.ButtonMultiplayer, "MULTIPLAYER", 10, 150, 88},
      {game.ButtonHighscore, "HIGHSCORE", 10, 200, 72},       {game.ButtonExit, "EXIT", 10, 250, 32},
      {game.ButtonEnterHighscore, "HIGHSCORE", 10, 250, 72},  {game.ButtonBack, "BACK", 10, 250, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.button.text, c.text);
    EXPECT_EQ(c.button.x, c.x);
    EXPECT_EQ(c.button.y, c.y);
    EXPECT_EQ(c.button.textWidth, c.width);
    EXPECT_EQ(c.button.textHeight, 16);
  }
}

// With colour and font changes filtered out, the calls must start with Cls and then a spark image,
// and end with Flip and then WaitTimer.
TEST_F(GameTest, FrameRunsItsStepsInOrder) {
  fw.MoveMouse(280, 20);
  Frame();  // the menu spawns trail sparks: the next frame has some to draw
  fw.ClearCalls();
  Frame();
  std::vector<Call::Kind> kinds;
  for (const Call& call : fw.calls)
    if (call.kind != Call::kSetColor && call.kind != Call::kSetFont) kinds.push_back(call.kind);
  ASSERT_GE(kinds.size(), 5u);
  EXPECT_EQ(kinds.front(), Call::kCls);
  EXPECT_EQ(kinds[1], Call::kImage);  // sparks before the screen
  const Call* title = fw.FindText("Vandro");
  ASSERT_NE(title, nullptr);
  for (const Call& call : fw.calls) {
    if (&call == title) break;
    EXPECT_NE(call.kind, Call::kText) << "nothing of the screen comes before its title";
  }
  EXPECT_EQ(kinds[kinds.size() - 2], Call::kFlip);
  EXPECT_EQ(kinds.back(), Call::kWaitTimer);
}

// The frame still flips once and returns false on Escape; AppTerminate answering true afterwards
// shows the close request was never consumed.
TEST_F(GameTest, EscapeEndsTheLoopWithoutReadingTheCloseRequest) {
  fw.PressKey(KEY_ESCAPE);
  fw.RequestClose();
  EXPECT_FALSE(Frame());
  EXPECT_EQ(fw.flips, 1);
  EXPECT_TRUE(fw.Input().AppTerminate()) << "the close request was read";
}

TEST_F(GameTest, CloseRequestEndsTheLoop) {
  EXPECT_TRUE(Frame());
  fw.RequestClose();
  EXPECT_FALSE(Frame());
}

// Escape is pressed once, during a wait, when the wait count reaches 3; frames counts Frame calls
// from 1, so 3 means the frame whose wait saw the key returned false.
TEST_F(GameTest, EscapeArrivingDuringTheWaitEndsThatFrame) {
  bool sent = false;
  fw.onPump = [&sent](ScriptedFramework& f) {
    if (f.waits == 3 && !sent) {
      f.PressKey(KEY_ESCAPE);
      sent = true;
    }
  };
  int frames = 1;
  while (Frame()) ++frames;
  EXPECT_EQ(frames, 3);
}

// Moving the clock 3000 past the reset makes the countdown end in this frame; the frame must go on
// and mark play as started.
TEST_F(GameTest, EscapeFlushedAtTheEndOfTheCountdownDoesNotEndTheGame) {
  game.GameState = STATE_PLAYING;
  game.ResetGame();
  fw.clock += 3000;
  // Escape comes in while the countdown ends: the flush clears it before the end test.
  fw.onPump = [](ScriptedFramework& f) {
    if (f.CountCalls(Call::kFlushKeys) == 0 && f.CountCalls(Call::kFlip) == 0) f.PressKey(KEY_ESCAPE);
  };
  EXPECT_TRUE(Frame());
  EXPECT_EQ(game.PlayStarted, 1);
}

// The click lands on EXIT; the frame that switches to STATE_EXIT is still flipped and waited once
// before Frame returns false.
TEST_F(GameTest, ExitFrameIsPresentedAndWaitedOnceThenTheLoopEnds) {
  fw.Click(20, 260);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(game.GameState, STATE_EXIT);
  EXPECT_EQ(fw.flips, 1);
  EXPECT_EQ(fw.waits, 1);
}

// The click changes the state during the frame, but that frame still draws the menu: its title
// appears and no table row does.
TEST_F(GameTest, ClickThatSwitchesScreenIsDrawnByTheOldScreen) {
  fw.Click(20, 210);  // HIGHSCORE
  Frame();
  EXPECT_EQ(game.GameState, STATE_HIGHSCORE);
  EXPECT_NE(fw.FindText("Vandro"), nullptr);
  EXPECT_EQ(fw.FindText("1. NOBODY"), nullptr);
}

// One way start-up fails, either an asset left out of the copy or a refused window or timer, and
// the text the single stderr line must contain.
struct StartUpFailure {
  const char* name;
  const char* removedFile;
  bool refuseWindow, refuseTimer;
  const char* message;
};

void PrintTo(const StartUpFailure& failure, std::ostream* os) {
  *os << failure.name;
}

class StartUpFailureTest : public ::testing::TestWithParam<StartUpFailure> {};

// Only the three assets, less the removed one, are copied into an empty folder; a missing file
// must be named by its absolute path with no window open, and every case prints exactly one line.
TEST_P(StartUpFailureTest, ReportsWhatFailedAndOpensNoWindow) {
  const StartUpFailure& c = GetParam();
  TempGameFolder folder(false);
  fs::create_directories("gfx");
  fs::create_directories("font");
  for (const char* file : {"gfx/Arrow2.png", "gfx/Particle.png", "font/comic.ttf"})
    if (!c.removedFile || std::string(file) != c.removedFile) fs::copy_file(GameAssetsDir() / file, file);
  ScriptedFramework fw;
  fw.refuseWindow = c.refuseWindow;
  fw.refuseTimer = c.refuseTimer;
  Game game(fw);
  ::testing::internal::CaptureStderr();
  const bool started = game.InitGame();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  if (c.removedFile) {
    EXPECT_NE(err.find((fs::current_path() / c.removedFile).string()), std::string::npos) << err;
    EXPECT_FALSE(fw.windowOpen);
  }
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line";
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpFailureTest,
                         ::testing::Values(StartUpFailure{"NoArrows", "gfx/Arrow2.png", false, false, "Arrow2.png"},
                                           StartUpFailure{"NoSpark", "gfx/Particle.png", false, false, "Particle.png"},
                                           StartUpFailure{"NoWindow", nullptr, true, false, "window"},
                                           StartUpFailure{"NoTimer", nullptr, false, true, "timer"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The spark image copied under the arrow sheet's name cannot be cut into 4 cells of 100 by 100, so
// InitGame fails and names Arrow2.png.
TEST(StartUp, ArrowSheetWithTooFewCellsIsAFailure) {
  TempGameFolder folder(false);
  fs::create_directories("gfx");
  fs::create_directory_symlink(GameAssetsDir() / "font", "font");
  fs::copy_file(GameAssetsDir() / "gfx/Particle.png", "gfx/Particle.png");
  fs::copy_file(GameAssetsDir() / "gfx/Particle.png", "gfx/Arrow2.png");  // far smaller than 4 cells
  ScriptedFramework fw;
  Game game(fw);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(game.InitGame());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Arrow2.png"), std::string::npos);
}

// With no font folder all three fonts stay null and start-up still succeeds; the built-in font
// gives the same 96 by 16 measure, so hovering and clicking at the box corner 201, 131 still
// starts play.
TEST(StartUp, MissingFontFallsBackToTheBuiltInFont) {
  TempGameFolder folder(false);
  fs::create_directory_symlink(GameAssetsDir() / "gfx", "gfx");
  ScriptedFramework fw;
  Game game(fw);
  ASSERT_TRUE(game.InitGame());
  EXPECT_EQ(game.FontSmall, nullptr);
  EXPECT_EQ(game.FontMedium, nullptr);
  EXPECT_EQ(game.FontLarge, nullptr);
  EXPECT_EQ(fw.TextWidth("SINGLEPLAYER"), 96);
  EXPECT_EQ(fw.TextHeight("x"), 16);
  // The box is the same as with the font: x 11..201, y 101..131.
  fw.MoveMouse(201, 131);
  EXPECT_TRUE(game.ButtonSingleplayer.IsHovered(fw));
  fw.Click(201, 131);
  game.RunFrame();
  EXPECT_EQ(game.GameState, STATE_PLAYING);
}
