// Scenes of the game's own text and pictures drawn by the SDL backend into a
// surface in memory, each compared with a checksum of the pixels, alpha
// included, as an earlier way of drawing (SDL's own clear, whole-font glyph
// atlases) gave them. A change in how the backend clears, makes its textures or
// places glyphs must leave every byte where it was; a scene that differs names
// its new checksum. The checksums hold for the build's SDL and FreeType
// (Debian 12: SDL 2.26.5, FreeType 2.12.1); another version of either may round
// a blend or a glyph differently.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "sdl_framework.h"

namespace {

constexpr int kSide = 300;

struct Rgb {
  int red, green, blue;
};

struct Assets {
  TImage arrows, spark, mask;
  TImageFont small, medium, large, sharp;
};

// FNV-1a over the pixels as 0xAARRGGBB words, row by row.
uint64_t Checksum(const std::vector<uint32_t>& pixels) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (uint32_t pixel : pixels) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (pixel >> shift) & 0xFF;
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

using Draw = std::function<void(SdlFramework&, const Assets&)>;

// Rows of 32 characters, codes 32 to last, in a font (null: the built-in one),
// from (x, y) down by step.
Draw EveryCharacter(TImageFont Assets::*font, int blend, Rgb color, int last, float x, float y, float step) {
  return [=](SdlFramework& sdl, const Assets& assets) {
    sdl.SetBlend(blend);
    sdl.SetColor(color.red, color.green, color.blue);
    sdl.SetImageFont(font ? assets.*font : nullptr);
    float top = y;
    for (int code = 32; code <= last; code += 32, top += step) {
      std::string row;
      for (int c = code; c < code + 32 && c <= last; ++c) row += char(c);
      sdl.DrawText(row, x, top);
    }
  };
}

struct Scene {
  const char* name;
  uint64_t checksum;
  Draw draw;
};

const Scene kScenes[] = {
    {"a cleared screen", 0x30278256409621a5u, [](SdlFramework& sdl, const Assets&) { sdl.Cls(); }},
    {"a screen cleared over pictures and text", 0x30278256409621a5u,
     [](SdlFramework& sdl, const Assets& a) {
       sdl.SetBlend(ALPHABLEND);
       sdl.DrawImage(a.arrows, 150, 150, 1);
       sdl.SetImageFont(a.large);
       sdl.DrawText("Vandro", 10, 10);
       sdl.Cls();
     }},
    {"small font, every character, blended", 0xc4ec15aa4a632b96u,
     EveryCharacter(&Assets::small, ALPHABLEND, {255, 255, 255}, 255, 2, 3, 20)},
    {"medium font, every character, masked, tinted", 0x7fc12e4a9e986736u,
     EveryCharacter(&Assets::medium, MASKBLEND, {0, 200, 255}, 255, -3.5f, 0.75f, 33)},
    {"large font over the edges, blended, tinted", 0x4ac859370af7fe51u,
     [](SdlFramework& sdl, const Assets& a) {
       sdl.SetBlend(ALPHABLEND);
       sdl.SetColor(255, 255, 0);
       sdl.SetImageFont(a.large);
       sdl.DrawText("Namen eingeben!", -12.5f, -20.25f);
       sdl.SetColor(255, 60, 20);
       sdl.DrawText("\xE4\xF6\xFC\xDF\xE9 Vorbel#67", 40.4f, 120.6f);
       sdl.DrawText("WWWWWWWWWW", 150, 270);
     }},
    {"large font, masked", 0x7d7015f2d5edb784u,
     [](SdlFramework& sdl, const Assets& a) {
       sdl.SetBlend(MASKBLEND);
       sdl.SetImageFont(a.large);
       sdl.DrawText("SINGLEPLAYER", 3, 40);
       sdl.DrawText("gjpqy@&%", 3.99f, 140.01f);
     }},
    {"the same text twice in two colours", 0x2ad4a48475a3a4ebu,
     [](SdlFramework& sdl, const Assets& a) {
       sdl.SetBlend(ALPHABLEND);
       sdl.SetImageFont(a.medium);
       sdl.SetColor(255, 0, 0);
       sdl.DrawText("00:10 Punkte: 12", 10, 100);
       sdl.SetColor(0, 255, 0);
       sdl.DrawText("00:10 Punkte: 12", 12, 103);
       sdl.SetColor(300, -5, 128);
       sdl.DrawText("Bonus +500", 10, 160);
     }},
    {"a font without smoothing", 0xdb9504408aae8c3eu,
     EveryCharacter(&Assets::sharp, ALPHABLEND, {255, 255, 255}, 159, 1.5f, 1.5f, 30)},
    {"the built-in font, both blend modes", 0xbaf8c68d41f7717cu,
     [](SdlFramework& sdl, const Assets& a) {
       EveryCharacter(nullptr, MASKBLEND, {255, 255, 255}, 127, 0, 0, 17)(sdl, a);
       EveryCharacter(nullptr, ALPHABLEND, {90, 160, 250}, 127, -4.5f, 100.5f, 17)(sdl, a);
     }},
    {"text over the arrow and sparks", 0x9cad18a3ef8a4142u,
     [](SdlFramework& sdl, const Assets& a) {
       sdl.SetBlend(ALPHABLEND);
       sdl.SetColor(255, 255, 0);
       for (int i = 0; i < 16; ++i) sdl.DrawImage(a.spark, 150 + 7.3f * float(i), 150 - 3.1f * float(i), 0);
       sdl.SetColor(255, 255, 255);
       sdl.DrawImage(a.arrows, 150, 150, 2);
       sdl.SetImageFont(a.large);
       sdl.SetColor(255, 128, 0);
       sdl.DrawText("180 ms", 90, 125);
       sdl.SetImageFont(a.small);
       sdl.DrawText("Reaktionszeit", 100.5f, 180.5f);
     }},
    // The arrow's 100 by 100 frames are too big to keep copies between pixels
    // of, so the fractional ones land on the nearest whole pixel.
    {"arrows at whole and fractional positions", 0x57b03f071b433c59u,
     [](SdlFramework& sdl, const Assets& a) {
       sdl.SetBlend(ALPHABLEND);
       sdl.DrawImage(a.arrows, 50, 50, 0);
       sdl.DrawImage(a.arrows, 200.25f, 50.5f, 1);
       sdl.SetColor(255, 0, 0);
       sdl.DrawImage(a.arrows, 50.75f, 200.125f, 2);
       sdl.SetBlend(MASKBLEND);
       sdl.DrawImage(a.arrows, 240.5f, 260, 3);
     }},
    {"sparks over the edges", 0x50eed2a521965108u,
     [](SdlFramework& sdl, const Assets& a) {
       sdl.SetBlend(ALPHABLEND);
       for (int i = 0; i < 40; ++i) {
         sdl.SetColor(255, 6 * i, 255 - 6 * i);
         sdl.DrawImage(a.spark, -6 + 7.9f * float(i), -5 + 7.7f * float(i), 0);
         sdl.DrawImage(a.spark, 305 - 7.9f * float(i), -3 + 7.9f * float(i), 0);
       }
     }},
    {"a masked picture without filtering and lines", 0xe67d7ca5eaf1944au,
     [](SdlFramework& sdl, const Assets& a) {
       sdl.SetBlend(MASKBLEND);
       sdl.DrawImage(a.mask, -1.5f, 10.75f, 0);
       sdl.SetBlend(ALPHABLEND);
       sdl.SetColor(0, 255, 128);
       sdl.DrawImage(a.mask, 200.5f, 290.5f, 0);
       sdl.DrawLine(0, 0, 299, 299, true);
       sdl.DrawLine(10.5f, 250, 280, 20.25f, false);
     }},
};

class PixelsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string folder = GameAssetsDir().string();
    SdlFramework loader(SdlTarget::kOffscreen);
    loader.AutoMidHandle(true);
    assets_.arrows = loader.LoadAnimImage(folder + "/gfx/Arrow2.png", 100, 100, 0, 4, -1);
    assets_.spark = loader.LoadImage(folder + "/gfx/Particle.png", -1);
    loader.AutoMidHandle(false);
    assets_.mask = loader.LoadImage(folder + "/gfx/Arrow2.png", MASKEDIMAGE);
    assets_.small = loader.LoadImageFont(folder + "/font/comic.ttf", 15, SMOOTHFONT);
    assets_.medium = loader.LoadImageFont(folder + "/font/comic.ttf", 25, SMOOTHFONT);
    assets_.large = loader.LoadImageFont(folder + "/font/comic.ttf", 50, SMOOTHFONT);
    assets_.sharp = loader.LoadImageFont(folder + "/font/comic.ttf", 22, 0);
  }

  static Assets assets_;
};

Assets PixelsTest::assets_;

TEST_F(PixelsTest, ScenesDrawTheSameBytesAsBefore) {
  const Assets& a = assets_;
  ASSERT_TRUE(a.arrows && a.spark && a.mask && a.small && a.medium && a.large && a.sharp);
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    SdlFramework sdl(SdlTarget::kOffscreen);
    ASSERT_TRUE(sdl.Graphics(kSide, kSide, 0, 60, 0)) << sdl.FailureReason();
    scene.draw(sdl, a);
    const std::vector<uint32_t> pixels = sdl.ReadScreen();
    ASSERT_EQ(pixels.size(), size_t(kSide) * kSide);
    EXPECT_EQ(Checksum(pixels), scene.checksum) << std::hex << "got 0x" << Checksum(pixels);
  }
}

}  // namespace
