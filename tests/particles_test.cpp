/*
 * Checks how the game makes, moves and draws its sparks. The tests script the framework's random
 * numbers and read back its recorded draws and image calls. SpawnParticles makes count + 1 sparks,
 * or none for a negative count. Each spark takes four draws in order: an angle from 0 to 360, a
 * horizontal and a vertical speed each from (speed, 1), and a life from (life, 1). The step is the
 * horizontal speed times Sin of the angle and the vertical speed times Cos. UpdateParticles moves
 * each spark, lowers its life and drops the expired ones, and DrawParticles draws the sparks
 * oldest first in their own tints.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "game_fixture.h"

namespace {

// Lists the (min, max) of every recorded random draw, in order.
std::vector<std::pair<int, int>> Bounds(const ScriptedFramework& fw) {
  std::vector<std::pair<int, int>> bounds;
  for (const auto& call : fw.randCalls) bounds.push_back({call.min, call.max});
  return bounds;
}

}  // namespace

// A count of 15 gives 16 sparks and 64 draws, and 0 still gives one spark. A count of -1 or -5
// gives none.
TEST_F(GameTest, SpawnMakesOneMoreSparkThanCount) {
  const struct {
    int count;
    size_t sparks;
  } cases[] = {{15, 16}, {1, 2}, {0, 1}, {-1, 0}, {-5, 0}};
  for (const auto& c : cases) {
    game.ParticleList.clear();
    fw.randCalls.clear();
    game.SpawnParticles(150, 150, c.count, 3, 25, 1, 2, 3);
    EXPECT_EQ(game.ParticleList.size(), c.sparks) << "count " << c.count;
    EXPECT_EQ(fw.randCalls.size(), 4 * c.sparks);
  }
}

TEST_F(GameTest, EachSparkDrawsAngleSpeedsAndLifeInThatOrder) {
  // The speed 2.9 shows up as the bound 2, so it is cut to a whole number before the draw.
  game.SpawnParticles(5, 6, 1, 2.9f, 25, 1, 2, 3);
  const std::vector<std::pair<int, int>> expected = {{0, 360}, {2, 1}, {2, 1}, {25, 1},
                                                     {0, 360}, {2, 1}, {2, 1}, {25, 1}};
  EXPECT_EQ(Bounds(fw), expected);
  ASSERT_EQ(game.ParticleList.size(), 2u);
  const TParticle& first = *game.ParticleList.front();
  EXPECT_EQ(first.x, 5.0f);
  EXPECT_EQ(first.y, 6.0f);
  EXPECT_EQ((std::array{first.red, first.green, first.blue}), (std::array<uint8_t, 3>{1, 2, 3}));
}

// At 0 degrees, dx = 3 * sin 0 = 0 and dy = 2 * cos 0 = 2. At 180, dy = 4 * cos 180 = -4. An angle
// of 360 acts as 0.
TEST_F(GameTest, AngleZeroFliesDownAndNinetyRight) {
  const struct {
    int angle, speedX, speedY;
    float dx, dy;
  } cases[] = {
      {0, 3, 2, 0, 2}, {90, 3, 2, 3, 0}, {180, 1, 4, 0, -4}, {270, 5, 5, -5, 0}, {360, 2, 2, 0, 2},
  };
  for (const auto& c : cases) {
    game.ParticleList.clear();
    fw.randValues = {c.angle, c.speedX, c.speedY, 7};
    game.SpawnParticles(0, 0, 0, 5, 10, 0, 0, 0);
    ASSERT_EQ(game.ParticleList.size(), 1u);
    const TParticle& spark = *game.ParticleList.front();
    EXPECT_NEAR(spark.dx, c.dx, 1e-6) << c.angle;
    EXPECT_NEAR(spark.dy, c.dy, 1e-6) << c.angle;
    EXPECT_EQ(spark.life, 7);
  }
  // Separate speed draws: the step need not point along the angle.
  game.ParticleList.clear();
  // At 45 degrees, dx = 5 * 0.7071 = 3.5355 but dy = 1 * 0.7071, since each axis has its own
  // speed.
  fw.randValues = {45, 5, 1, 7};
  game.SpawnParticles(0, 0, 0, 5, 10, 0, 0, 0);
  ASSERT_EQ(game.ParticleList.size(), 1u);
  EXPECT_NEAR(game.ParticleList.front()->dx, 3.5355f, 1e-3);
  EXPECT_NEAR(game.ParticleList.front()->dy, 0.7071f, 1e-3);
}

// The step is the speed times the sine (or cosine) formed in 64-bit precision,
// then rounded once to 32 bits. For these angles and speeds a product of the
// 32-bit sine would land one unit in the last place away.
TEST_F(GameTest, StepIsRoundedOnceFromTheWideProduct) {
  const struct {
    int angle, speedX, speedY;
  } cases[] = {
      {9, 3, 3}, {25, 5, 3}, {38, 3, 5}, {112, 5, 3}, {158, 3, 5}, {218, 5, 5}, {266, 5, 3}, {351, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    // The expected steps: the speed widened to double, times Sin or Cos, then rounded once to
    // float.
    const float dx = float(double(c.speedX) * Sin(c.angle));
    const float dy = float(double(c.speedY) * Cos(c.angle));
    // The row tells the two products apart, or it proves nothing.
    ASSERT_NE(std::bit_cast<uint32_t>(float(c.speedX) * float(Sin(c.angle))), std::bit_cast<uint32_t>(dx));
    ASSERT_NE(std::bit_cast<uint32_t>(float(c.speedY) * float(Cos(c.angle))), std::bit_cast<uint32_t>(dy));
    game.ParticleList.clear();
    fw.randValues = {c.angle, c.speedX, c.speedY, 7};
    game.SpawnParticles(0, 0, 0, 5, 10, 0, 0, 0);
    ASSERT_EQ(game.ParticleList.size(), 1u);
    const TParticle& spark = *game.ParticleList.front();
    EXPECT_EQ(std::bit_cast<uint32_t>(spark.dx), std::bit_cast<uint32_t>(dx)) << std::hexfloat << spark.dx;
    EXPECT_EQ(std::bit_cast<uint32_t>(spark.dy), std::bit_cast<uint32_t>(dy)) << std::hexfloat << spark.dy;
  }
}

// Life L is drawn L - 1 times, first one step from where it was made.
TEST_F(GameTest, SparkIsDrawnOneFrameFewerThanItsLife) {
  game.GameState = STATE_HIGHSCORE + 10;  // no screen: only the sparks run
  for (int life : {1, 2, 5}) {
    game.ParticleList.clear();
    fw.randValues = {90, 2, 2, life};  // dx 2, dy 0
    game.SpawnParticles(100, 50, 0, 2, life, 9, 9, 9);
    fw.ClearCalls();
    std::vector<float> xs;
    // Running two frames past the life would catch a spark that outlived it. For life 5 the draws
    // land at x 102, 104, 106 and 108, because each frame moves the spark by dx 2 before drawing
    // it.
    for (int frame = 0; frame < life + 2; ++frame) {
      fw.ClearCalls();
      game.RunFrame();
      for (const Call& call : fw.calls)
        if (call.kind == Call::kImage) xs.push_back(call.x);
    }
    ASSERT_EQ(int(xs.size()), life - 1) << "life " << life;
    for (size_t j = 0; j < xs.size(); ++j) EXPECT_FLOAT_EQ(xs[j], 100 + 2 * (j + 1));
    EXPECT_TRUE(game.ParticleList.empty());
  }
}

TEST_F(GameTest, ExpiringSparksDoNotMakeTheUpdateSkipTheirNeighbours) {
  // A count of 2 makes three sparks, all at angle 0 with dy 1. The first update removes the two
  // with life 1 and still moves the third, to life 2 and y 1.
  fw.randValues = {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 3};  // lives 1, 1, 3
  game.SpawnParticles(0, 0, 2, 1, 3, 0, 0, 0);
  game.UpdateParticles();
  ASSERT_EQ(game.ParticleList.size(), 1u);
  EXPECT_EQ(game.ParticleList.front()->life, 2);
  EXPECT_FLOAT_EQ(game.ParticleList.front()->y, 1);
  game.UpdateParticles();
  EXPECT_EQ(game.ParticleList.size(), 1u);
  game.UpdateParticles();
  EXPECT_TRUE(game.ParticleList.empty());

  // Alternating lives: every survivor is moved exactly once.
  for (int i = 0; i < 6; ++i) {
    // Count 0 spawns one spark per turn, with life 1 on odd turns and life 4 on even ones. One
    // update must therefore leave three sparks, each at life 3 and y 1.
    fw.randValues = {0, 1, 1, (i % 2) ? 1 : 4};
    game.SpawnParticles(0, 0, 0, 1, 4, 0, 0, 0);
  }
  game.UpdateParticles();
  ASSERT_EQ(game.ParticleList.size(), 3u);
  for (const auto& spark : game.ParticleList) {
    EXPECT_EQ(spark->life, 3);
    EXPECT_FLOAT_EQ(spark->y, 1);
  }
}

TEST_F(GameTest, SparksAreDrawnOldestFirstTintedAtTheirFloatPosition) {
  fw.randValues = {90, 1, 1, 5};
  game.SpawnParticles(10, 10, 0, 1, 5, 200, 100, 50);
  fw.randValues = {0, 1, 1, 5};
  game.SpawnParticles(20, 20, 0, 1, 5, 1, 2, 3);
  // The extra 0.25 shows that sparks are drawn at their float positions. The first spark (angle
  // 90, dx 1) moves from x 10 to 11.25, and the second (angle 0, dy 1) moves to x 20.25, y 21.
  for (auto& spark : game.ParticleList) spark->dx += 0.25f;
  game.UpdateParticles();
  game.DrawParticles();
  std::vector<Call> images;
  for (const Call& call : fw.calls)
    if (call.kind == Call::kImage) images.push_back(call);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].image, game.ParticleImage.get());
  EXPECT_FLOAT_EQ(images[0].x, 11.25f);
  EXPECT_EQ((std::array{images[0].red, images[0].green, images[0].blue}), (std::array{200, 100, 50}));
  EXPECT_FLOAT_EQ(images[1].x, 20.25f);
  EXPECT_FLOAT_EQ(images[1].y, 21);
  EXPECT_EQ(images[1].frame, 0);
  EXPECT_EQ(fw.ColorRed(), 1) << "the last spark's tint stays current";
}

TEST_F(GameTest, SparksOutliveTheScreenThatMadeThem) {
  // At (250, 20) the pointer is beside every button, so the menu frames only leave trail sparks.
  // The first playing frame must still draw them.
  fw.MoveMouse(250, 20);
  Frame();
  Frame();
  fw.Click(20, 110);  // SINGLEPLAYER
  Frame();
  ASSERT_EQ(game.GameState, STATE_PLAYING);
  const size_t before = game.ParticleList.size();
  EXPECT_GE(before, 2u);
  fw.ClearCalls();
  Frame();
  EXPECT_GT(fw.CountImages(game.ParticleImage.get()), 0);
}

// The trail's arguments are worked out from the last to the first, so the
// pointer's y is read before its x; the trail is each screen's last step.
TEST_F(GameTest, TrailReadsThePointerYBeforeXOnEveryScreen) {
  const struct {
    const char* name;
    uint8_t state;
  } screens[] = {{"menu", STATE_MENU}, {"table", STATE_HIGHSCORE}, {"results", STATE_GAMEOVER}};
  // Each screen runs with the pointer away from everything. Its last two pointer queries must be y
  // then x, and its newest spark must sit at the pointer.
  fw.MoveMouse(kPointerAwayX, kPointerAwayY);
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    game.GameState = screen.state;
    fw.pointerQueries.clear();
    Frame();
    ASSERT_EQ(game.GameState, screen.state);
    const std::string& queries = fw.pointerQueries;
    ASSERT_GE(queries.size(), 2u);
    EXPECT_EQ(queries.substr(queries.size() - 2), "yx") << "the frame's pointer queries: " << queries;
    EXPECT_EQ(game.ParticleList.back()->x, kPointerAwayX);
    EXPECT_EQ(game.ParticleList.back()->y, kPointerAwayY);
  }
}
