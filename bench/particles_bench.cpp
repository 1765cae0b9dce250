// What gliding sparks cost on SDL's software renderer drawing into a surface
// in memory: the game's sparks moved and drawn, and single draws of the spark
// picture on whole pixels, between pixels (from the resampled copies, made
// beforehand or made at each draw), and unfiltered (snapped to whole pixels).
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "game.h"
#include "game_fixture.h"
#include "sdl_framework.h"

namespace {

// Frames before the sparks are put back where they started, so they stay on screen.
constexpr int kFlightFrames = 10;

SdlFramework* software = nullptr;
Game* game = nullptr;

// UpdateParticles plus DrawParticles with sparks that stay alive, as after many bursts.
void Sparks(benchmark::State& state) {
  const auto count = int32_t(state.range(0));
  game->ParticleList.clear();
  game->SpawnParticles(150, 150, count - 1, 5, 25, 255, 255, 0);
  std::vector<std::pair<std::shared_ptr<TParticle>, TParticle>> start;
  for (const auto& spark : game->ParticleList) {
    spark->life = 1 << 30;
    start.emplace_back(spark, *spark);
  }
  int frame = 0;
  for (auto _ : state) {
    if (++frame == kFlightFrames) {
      frame = 0;
      state.PauseTiming();
      for (auto& [spark, first] : start) *spark = first;
      state.ResumeTiming();
    }
    game->UpdateParticles();
    game->DrawParticles();
  }
  game->ParticleList.clear();
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  state.counters["per_spark"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Positions that visit every sixteenth of a pixel across and down.
float Fraction(int64_t draw, int shift) {
  return float((draw >> shift) & 15) / 16.0f;
}

void Draw(benchmark::State& state, const TImage& image, bool between) {
  software->SetColor(255, 200, 0);
  software->SetBlend(ALPHABLEND);
  int64_t draw = 0;
  for (auto _ : state) {
    const float x = between ? 100.03125f + Fraction(draw, 0) : 100, y = between ? 120.03125f + Fraction(draw, 4) : 120;
    software->DrawImage(image, x, y, 0);
    ++draw;
  }
}

void DrawWhole(benchmark::State& state) {
  Draw(state, game->ParticleImage, false);
}

void DrawBetween(benchmark::State& state) {
  Draw(state, game->ParticleImage, true);
}

void DrawUnfiltered(benchmark::State& state) {
  auto snapped = std::make_shared<Image>(*game->ParticleImage);
  snapped->filtered = false;
  snapped->texture.reset();
  Draw(state, snapped, true);
}

// What the copies save: each draw between pixels resamples the picture and
// makes its texture anew.
void DrawBetweenUncached(benchmark::State& state) {
  software->SetColor(255, 200, 0);
  software->SetBlend(ALPHABLEND);
  int64_t draw = 0;
  for (auto _ : state) {
    auto fresh = std::make_shared<Image>(*game->ParticleImage);
    fresh->texture.reset();
    software->DrawImage(fresh, 100.25f + Fraction(draw, 0) / 2, 120.5f, 0);
    ++draw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The game reads gfx/ and font/ from its working folder.
  TempGameFolder folder;
  SdlFramework offscreen(SdlTarget::kOffscreen);
  Game offscreenGame(offscreen);
  if (!offscreenGame.InitGame()) {
    std::cerr << "particles_bench: the offscreen SDL backend did not start: " << offscreen.FailureReason() << "\n";
    return 1;
  }
  software = &offscreen;
  game = &offscreenGame;
  benchmark::RegisterBenchmark("sparks/software", Sparks)->RangeMultiplier(10)->Range(100, 10000);
  benchmark::RegisterBenchmark("draw_spark/whole", DrawWhole);
  benchmark::RegisterBenchmark("draw_spark/between", DrawBetween);
  benchmark::RegisterBenchmark("draw_spark/between_uncached", DrawBetweenUncached);
  benchmark::RegisterBenchmark("draw_spark/unfiltered", DrawUnfiltered);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
