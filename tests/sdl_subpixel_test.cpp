// Filtered pictures between whole pixels, on the SDL backend drawing into a
// surface in memory: what bilinear sampling at the position gives, while whole
// positions and unfiltered pictures keep their whole pixels.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "sdl_offscreen.h"
#include "sdl_textures.h"

namespace {

const Rgba kWhite{255, 255, 255, 255};

class SubpixelTest : public OffscreenTest {
 protected:
  SubpixelTest() : OffscreenTest(16) {}

  void SetUp() override {
    OffscreenTest::SetUp();
    if (HasFatalFailure()) return;
    sdl_.SetBlend(ALPHABLEND);
  }
};

// The lit pixels must be exactly these, each channel within 2 of its value.
void ExpectLit(const std::map<Pixel, uint32_t>& got, const std::map<Pixel, uint32_t>& expected) {
  std::map<Pixel, uint32_t> missing = expected;
  for (const auto& [pixel, color] : got) {
    const auto wanted = expected.find(pixel);
    if (wanted == expected.end()) {
      ADD_FAILURE() << "(" << pixel.first << ", " << pixel.second << ") lit with 0x" << std::hex << color;
      continue;
    }
    missing.erase(pixel);
    SCOPED_TRACE(testing::Message() << "(" << pixel.first << ", " << pixel.second << ")");
    ExpectNear(color, wanted->second, 2);
  }
  for (const auto& [pixel, color] : missing)
    ADD_FAILURE() << "(" << pixel.first << ", " << pixel.second << ") dark, expected 0x" << std::hex << color;
}

uint32_t Grey(int level) {
  return Rgb(level, level, level);
}

TEST_F(SubpixelTest, OneWhitePixelSpreadsAsBilinearSamplingGives) {
  struct Case {
    float x, y;
    std::map<Pixel, uint32_t> expected;
  };
  const Case cases[] = {
      {3, 5, {{{3, 5}, Grey(255)}}},
      {3.5f, 5, {{{3, 5}, Grey(128)}, {{4, 5}, Grey(128)}}},
      {3.25f, 5, {{{3, 5}, Grey(191)}, {{4, 5}, Grey(64)}}},
      {3.75f, 5, {{{3, 5}, Grey(64)}, {{4, 5}, Grey(191)}}},
      {3, 5.5f, {{{3, 5}, Grey(128)}, {{3, 6}, Grey(128)}}},
      {3, 5.25f, {{{3, 5}, Grey(191)}, {{3, 6}, Grey(64)}}},
      {3.5f, 5.5f, {{{3, 5}, Grey(64)}, {{4, 5}, Grey(64)}, {{3, 6}, Grey(64)}, {{4, 6}, Grey(64)}}},
      {3.25f, 5.75f, {{{3, 5}, Grey(48)}, {{4, 5}, Grey(16)}, {{3, 6}, Grey(143)}, {{4, 6}, Grey(48)}}},
      // Nearer the next pixel than a sixteenth: drawn there whole.
      {3.99f, 5, {{{4, 5}, Grey(255)}}},
      // Left of the edge, half of it still shows.
      {-0.5f, 5, {{{0, 5}, Grey(128)}}},
  };
  const auto dot = Picture(1, 1, {kWhite}, /*filtered=*/true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at (" << c.x << ", " << c.y << ")");
    sdl_.Cls();
    sdl_.DrawImage(dot, c.x, c.y, 0);
    ExpectLit(LitColors(), c.expected);
  }
}

TEST_F(SubpixelTest, UnfilteredPicturesSnapToWholePixels) {
  struct Case {
    const char* name;
    int blend;
  };
  const Case cases[] = {
      {"mask blend", MASKBLEND},
      {"alpha blend", ALPHABLEND},
  };
  const auto dot = Picture(1, 1, {kWhite}, /*filtered=*/false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdl_.SetBlend(c.blend);
    for (float x : {3.25f, 3.5f, 3.75f}) {
      SCOPED_TRACE(x);
      sdl_.Cls();
      sdl_.DrawImage(dot, x, 5.5f, 0);
      ExpectLit(LitColors(), {{{3, 5}, Grey(255)}});
    }
  }
}

TEST_F(SubpixelTest, TintAndBlendModesApplyToTheSpreadPicture) {
  struct Case {
    const char* name;
    int blend;
    int red, green, blue;
    float x;
    std::map<Pixel, uint32_t> expected;  // over a blue background at (2..5, 5)
  };
  const uint32_t blue = Rgb(0, 0, 255);
  const Case cases[] = {
      {"alpha, red tint",
       ALPHABLEND,
       255,
       0,
       0,
       3.5f,
       {{{2, 5}, blue}, {{3, 5}, Rgb(128, 0, 127)}, {{4, 5}, Rgb(128, 0, 127)}, {{5, 5}, blue}}},
      {"mask cuts at half",
       MASKBLEND,
       255,
       255,
       255,
       3.25f,
       {{{2, 5}, blue}, {{3, 5}, Grey(255)}, {{4, 5}, blue}, {{5, 5}, blue}}},
      {"mask keeps the nearer half",
       MASKBLEND,
       255,
       255,
       255,
       3.75f,
       {{{2, 5}, blue}, {{3, 5}, blue}, {{4, 5}, Grey(255)}, {{5, 5}, blue}}},
  };
  const auto background = FilledImage(4, 1, {{0, 0, 255, 255}});
  const auto dot = Picture(1, 1, {kWhite}, /*filtered=*/true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdl_.Cls();
    sdl_.SetBlend(ALPHABLEND);
    sdl_.SetColor(255, 255, 255);
    sdl_.DrawImage(background, 2, 5, 0);
    sdl_.SetBlend(c.blend);
    sdl_.SetColor(c.red, c.green, c.blue);
    sdl_.DrawImage(dot, c.x, 5, 0);
    ExpectLit(LitColors(), c.expected);
  }
}

// A transparent pixel's colour is not seen: it neither tints its opaque
// neighbour's spread nor shows where only it is sampled.
TEST_F(SubpixelTest, TransparentPixelsLendNoColour) {
  const auto picture = Picture(2, 1, {kWhite, {255, 0, 0, 0}}, /*filtered=*/true);
  sdl_.DrawImage(picture, 3.5f, 5, 0);
  ExpectLit(LitColors(), {{{3, 5}, Grey(128)}, {{4, 5}, Grey(128)}});
}

TEST_F(SubpixelTest, NeighbouringColoursMixWhereTheyShareAPixel) {
  const auto picture = Picture(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}}, /*filtered=*/true);
  sdl_.DrawImage(picture, 3.25f, 5, 0);
  ExpectLit(LitColors(), {{{3, 5}, Rgb(191, 0, 0)}, {{4, 5}, Rgb(64, 0, 191)}, {{5, 5}, Rgb(0, 0, 64)}});
}

// Frames of a sheet lie one above the other in one texture; moving one down
// must not bring in a row of the next.
TEST_F(SubpixelTest, AFrameMovedDownReadsNoOtherFrame) {
  const auto sheet = Picture(1, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}, /*filtered=*/true);
  sdl_.DrawImage(sheet, 3, 5.5f, 1);
  ExpectLit(LitColors(), {{{3, 5}, Rgb(0, 128, 0)}, {{3, 6}, Rgb(0, 128, 0)}});
}

// The handle counts toward the fraction: a picture three pixels wide with its
// handle at its centre (1.5) starts half-way across a pixel when drawn at a
// whole position, and on a whole pixel when drawn at a half one.
TEST_F(SubpixelTest, TheHandleMovesTheFraction) {
  auto bar = Picture(3, 1, {kWhite, kWhite, kWhite}, /*filtered=*/true);
  bar->handleX = 1.5f;
  sdl_.DrawImage(bar, 6, 5, 0);
  ExpectLit(LitColors(), {{{4, 5}, Grey(128)}, {{5, 5}, Grey(255)}, {{6, 5}, Grey(255)}, {{7, 5}, Grey(128)}});
  sdl_.Cls();
  sdl_.DrawImage(bar, 6.5f, 5, 0);
  ExpectLit(LitColors(), {{{5, 5}, Grey(255)}, {{6, 5}, Grey(255)}, {{7, 5}, Grey(255)}});
}

// At whole positions a filtered picture is drawn as before: exactly what the
// same picture unfiltered gives, which is placed on the pixel below it.
TEST_F(SubpixelTest, WholePositionsDrawAsTheUnfilteredPicture) {
  std::vector<Rgba> pixels;
  for (int i = 0; i < 36; ++i)
    pixels.push_back({uint8_t(i * 7), uint8_t(255 - i * 5), uint8_t(i * 13 % 256), uint8_t(i * 29 % 256)});
  auto filtered = Picture(6, 6, pixels, /*filtered=*/true);
  filtered->handleX = filtered->handleY = 3;
  auto unfiltered = Picture(6, 6, pixels, /*filtered=*/false);
  unfiltered->handleX = unfiltered->handleY = 3;
  struct Case {
    int blend;
    float x, y;
  };
  for (const Case& c : {Case{ALPHABLEND, 8, 8}, Case{MASKBLEND, 8, 8}, Case{MASKBLEND, 4, 9}, Case{ALPHABLEND, 2, 1}}) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend << " at (" << c.x << ", " << c.y << ")");
    sdl_.SetBlend(c.blend);
    sdl_.SetColor(200, 120, 255);
    sdl_.Cls();
    sdl_.DrawImage(unfiltered, c.x, c.y, 0);
    const std::vector<uint32_t> before = Screen();
    sdl_.Cls();
    sdl_.DrawImage(filtered, c.x, c.y, 0);
    EXPECT_EQ(Screen(), before);
  }
}

// A picture too big for copies at every fraction is drawn on the nearest whole
// pixel and gets no copies at all, whether one big frame or many small ones.
TEST_F(SubpixelTest, ABigPictureIsDrawnAtTheNearestWholePixel) {
  struct Case {
    const char* name;
    std::shared_ptr<Image> picture;
  };
  const Case cases[] = {
      {"one big frame", FilledImage(320, 320, {kWhite}, /*filtered=*/true)},
      {"many small frames", FilledImage(16, 16, std::vector<Rgba>(16, kWhite), /*filtered=*/true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DrawsBetweenPixels(*c.picture));
    for (int blend : {ALPHABLEND, MASKBLEND}) {
      sdl_.SetBlend(blend);
      for (int step = 1; step < 16; ++step) {
        SCOPED_TRACE(testing::Message() << "blend " << blend << ", x " << step << "/16");
        sdl_.Cls();
        sdl_.DrawImage(c.picture, step / 16.0f, 0, c.picture->frameCount - 1);
        EXPECT_EQ(sdl_.ReadPixel(0, 0), step < 8 ? Grey(255) : 0u);
        EXPECT_EQ(sdl_.ReadPixel(1, 0), Grey(255));
      }
    }
    EXPECT_EQ(ShiftedCopyCount(*c.picture), 0u);
  }
}

// The biggest square picture still drawn between pixels keeps every copy it
// was drawn from: drawn at every fraction in both alpha forms twice, none is
// let go and made again, and each draw is still right.
TEST_F(SubpixelTest, TheBiggestGlidingPictureKeepsAllItsCopies) {
  int side = 1;
  while (DrawsBetweenPixels(*FilledImage(side + 1, side + 1, {kWhite}, /*filtered=*/true))) ++side;
  // The spark is 16 by 16; a picture a few times that size still glides.
  ASSERT_GE(side, 32);
  const auto picture = FilledImage(side, side, {kWhite}, /*filtered=*/true);
  ASSERT_TRUE(DrawsBetweenPixels(*picture));
  constexpr size_t kCopies = 2 * (16 * 16 - 1);
  for (int round = 0; round < 2; ++round) {
    for (int blend : {ALPHABLEND, MASKBLEND}) {
      sdl_.SetBlend(blend);
      for (int stepY = 0; stepY < 16; ++stepY) {
        for (int stepX = 0; stepX < 16; ++stepX) {
          sdl_.Cls();
          sdl_.DrawImage(picture, stepX / 16.0f, stepY / 16.0f, 0);
          if (blend != ALPHABLEND) continue;
          SCOPED_TRACE(testing::Message() << "round " << round << " at (" << stepX << ", " << stepY << ")/16");
          EXPECT_NEAR(int(sdl_.ReadPixel(0, 0) & 0xFF), 255 * (16 - stepX) * (16 - stepY) / 256, 2);
          EXPECT_EQ(sdl_.ReadPixel(1, 1), Grey(255));
        }
      }
    }
    EXPECT_EQ(ShiftedCopyCount(*picture), kCopies) << "round " << round;
  }
  // One pixel more each way and it is drawn on whole pixels instead.
  EXPECT_FALSE(DrawsBetweenPixels(*FilledImage(side + 1, side + 1, {kWhite}, /*filtered=*/true)));
}

}  // namespace
