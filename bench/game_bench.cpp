// What a frame of the game costs, on two backends: the scripted framework (the
// game's own work plus the recording of its calls) and SDL's software renderer
// drawing into a surface in memory (the game's work plus the pixels, without
// showing them on a display). Also single draws of the spark picture on that
// renderer, on whole pixels and between them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "game_fixture.h"
#include "scripted_framework.h"
#include "sdl_framework.h"

namespace {

// Frames the trail needs to reach its steady count: a trail spark lives at most 10 frames.
constexpr int kWarmUpFrames = 30;
// Frames before sparks made to last are put back where they started, so they stay on screen.
constexpr int kFlightFrames = 10;

// SDL's software renderer into a surface in memory, whose timer never keeps a
// frame waiting: the real wait takes the rest of the 16 ms.
class UnpacedSdlFramework : public SdlFramework {
 public:
  UnpacedSdlFramework() : SdlFramework(SdlTarget::kOffscreen) {}
  int WaitTimer(const TTimer&) override { return 1; }
};

// A started game over one backend.
struct Target {
  std::string name;
  Game& game;
  ScriptedFramework* recorder;  // null for the software renderer

  // One pass of the frame loop; neither backend's wait takes any time (the
  // scripted one moves its clock on by 16 ms).
  void Frame() {
    benchmark::DoNotOptimize(game.RunFrame());
    Forget();
  }
  // The recorder keeps every call; a benchmark of many frames must not keep them all.
  void Forget() {
    if (!recorder) return;
    recorder->calls.clear();
    recorder->randCalls.clear();
  }
  void Warm() {
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }
  // Whether the next frame draws the text (and the image); only the recorder can
  // tell, the renderer is taken at its word. Keeps a benchmark from timing the wrong screen.
  bool Shows(const std::string& text, const TImage& image = nullptr) {
    if (!recorder) return true;
    recorder->ClearCalls();
    game.RunFrame();
    const bool shown = recorder->FindText(text) != nullptr && (!image || recorder->CountImages(image.get()) > 0);
    if (!shown) {
      std::cerr << name << ": expected \"" << text << "\", the frame drew:";
      for (const std::string& drawn : recorder->Texts()) std::cerr << " \"" << drawn << "\"";
      std::cerr << " and " << recorder->CountCalls(Call::kImage) << " images\n";
    }
    Forget();
    return shown;
  }
};

// Sparks that were made to last, and how each one started.
class PinnedSparks {
 public:
  explicit PinnedSparks(Game& game) {
    for (const auto& spark : game.ParticleList) {
      spark->life = 1 << 30;
      start_.emplace_back(spark, *spark);
    }
  }
  void Restore() {
    for (auto& [spark, start] : start_) *spark = start;
  }

 private:
  std::vector<std::pair<std::shared_ptr<TParticle>, TParticle>> start_;
};

// Runs the timed frames and reports how many sparks a frame had on average.
void RunFrames(benchmark::State& state, Target& target, const std::function<void()>& beforeFrame = nullptr) {
  double sparks = 0;
  for (auto _ : state) {
    if (beforeFrame) beforeFrame();
    target.Frame();
    sparks += double(target.game.ParticleList.size());
  }
  state.counters["sparks"] = benchmark::Counter(sparks, benchmark::Counter::kAvgIterations);
}

void MenuFrame(benchmark::State& state, Target& target) {
  Game& game = target.game;
  game.ParticleList.clear();
  game.GameState = STATE_MENU;
  // Away from the buttons: the trail follows the pointer.
  game.fw.Input().MouseMove(150, 60);
  target.Warm();
  if (!target.Shows("Vandro")) return state.SkipWithError("no menu");
  RunFrames(state, target);
}

// A right key just answered an arrow: its burst of 16 sparks flies, the next
// arrow is up, and the clock and the reaction time are shown.
void PlayFrame(benchmark::State& state, Target& target) {
  Game& game = target.game;
  game.ParticleList.clear();
  game.GameState = STATE_PLAYING;
  game.ResetGame();
  game.PlayStarted = 1;
  game.ArrowDirection = 1;
  game.ReactionTime = 180;
  game.fw.Input().KeyDown(KEY_RIGHT);
  game.PollArrowKeys();
  target.Forget();
  if (game.ParticleList.size() != 16 || game.Points != 1) return state.SkipWithError("the right key made no burst");
  game.ArrowDirection = 2;
  game.ReactionTime = 0;
  game.TimeLeft = 10999;
  game.LastClockTick = game.fw.Millisecs();
  PinnedSparks burst(game);
  if (!target.Shows("00:10", game.ArrowImage)) return state.SkipWithError("no clock or arrow on the play screen");
  burst.Restore();
  int frame = 0;
  RunFrames(state, target, [&] {
    if (++frame < kFlightFrames) return;
    frame = 0;
    burst.Restore();
    // The clock runs down while an arrow is up; it is wound back so play never ends.
    game.TimeLeft = 10999;
    game.ReactionTime = 0;
  });
  if (game.GameState != STATE_PLAYING) state.SkipWithError("play ended during the benchmark");
}

// The results of a game that made the table: the notice and the name being typed.
void ResultsFrame(benchmark::State& state, Target& target) {
  Game& game = target.game;
  game.ParticleList.clear();
  game.GameState = STATE_GAMEOVER;
  game.Points = 7;
  game.MissClicks = 2;
  game.BonusTimeTotal = 13000;
  game.FastestHit = 187;
  game.NewHighscore = 1;
  game.ResultFade = 0;
  game.PlayerName = "Spieler";
  game.fw.Input().MouseMove(250, 60);
  target.Warm();
  if (!target.Shows("New Highscore!")) return state.SkipWithError("no name entry on the results screen");
  RunFrames(state, target);
  if (game.GameState != STATE_GAMEOVER) state.SkipWithError("the results screen was left");
}

void TableFrame(benchmark::State& state, Target& target) {
  Game& game = target.game;
  game.ParticleList.clear();
  game.GameState = STATE_HIGHSCORE;
  game.fw.Input().MouseMove(150, 30);
  target.Warm();
  if (!target.Shows("1. " + game.HighscoreNames[0])) return state.SkipWithError("no table");
  RunFrames(state, target);
}

// Moving and drawing a number of sparks that stay alive, as after many bursts.
void Sparks(benchmark::State& state, Target& target) {
  Game& game = target.game;
  const auto count = int32_t(state.range(0));
  game.ParticleList.clear();
  game.SpawnParticles(150, 150, count - 1, 5, 25, 255, 255, 0);
  target.Forget();
  PinnedSparks sparks(game);
  int frame = 0;
  for (auto _ : state) {
    if (++frame == kFlightFrames) {
      frame = 0;
      state.PauseTiming();
      sparks.Restore();
      state.ResumeTiming();
    }
    game.UpdateParticles();
    game.DrawParticles();
    target.Forget();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  state.SetComplexityN(count);
  state.counters["per_spark"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Positions that visit every sixteenth of a pixel across and down.
float Fraction(int64_t draw, int shift) {
  return float((draw >> shift) & 15) / 16.0f;
}

// Single draws of a picture on whole pixels or between them.
void DrawPicture(benchmark::State& state, Framework& fw, const TImage& image, bool between) {
  fw.SetColor(255, 200, 0);
  fw.SetBlend(ALPHABLEND);
  int64_t draw = 0;
  for (auto _ : state) {
    const float x = between ? 100.03125f + Fraction(draw, 0) : 100, y = between ? 120.03125f + Fraction(draw, 4) : 120;
    fw.DrawImage(image, x, y, 0);
    ++draw;
  }
}

// The spark picture as drawn in play (filtered, so placed between pixels from
// resampled copies), and unfiltered (snapped to whole pixels).
void RegisterSparkDraws(Framework& fw, const TImage& spark) {
  benchmark::RegisterBenchmark("draw_spark/whole",
                               [&fw, spark](benchmark::State& state) { DrawPicture(state, fw, spark, false); });
  benchmark::RegisterBenchmark("draw_spark/between",
                               [&fw, spark](benchmark::State& state) { DrawPicture(state, fw, spark, true); });
  auto snapped = std::make_shared<Image>(*spark);
  snapped->filtered = false;
  snapped->texture.reset();
  benchmark::RegisterBenchmark("draw_spark/unfiltered",
                               [&fw, snapped](benchmark::State& state) { DrawPicture(state, fw, snapped, true); });
  // What the copies save: each draw between pixels resamples the picture and
  // makes its texture anew.
  benchmark::RegisterBenchmark("draw_spark/between_uncached", [&fw, spark](benchmark::State& state) {
    fw.SetColor(255, 200, 0);
    fw.SetBlend(ALPHABLEND);
    int64_t draw = 0;
    for (auto _ : state) {
      auto fresh = std::make_shared<Image>(*spark);
      fresh->texture.reset();
      fw.DrawImage(fresh, 100.25f + Fraction(draw, 0) / 2, 120.5f, 0);
      ++draw;
    }
  });
}

// What start-up adds to opening a window: the pictures, three sizes of the font
// and the table are read before the window opens.
void InitGame(benchmark::State& state) {
  for (auto _ : state) {
    ScriptedFramework fw;
    Game game(fw);
    if (!game.InitGame()) return state.SkipWithError("InitGame failed");
  }
}

void Register(Target& target) {
  const auto add = [&target](const std::string& what, void (*run)(benchmark::State&, Target&)) {
    return benchmark::RegisterBenchmark((what + "/" + target.name).c_str(),
                                        [run, &target](benchmark::State& state) { run(state, target); });
  };
  add("menu_frame", MenuFrame);
  add("play_frame", PlayFrame);
  add("results_frame", ResultsFrame);
  add("table_frame", TableFrame);
  add("sparks", Sparks)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The recorder frees the calls of a frame at its end, thousands of blocks
  // with many sparks; glibc would give the top of the heap back to the system
  // each time and fault it in again the next frame, and the figures would be
  // the allocator's. Kept, the blocks are reused as a long-running game would.
  // A fixed trim threshold also fixes the one for mapping big blocks apart, so
  // that one is raised as well: otherwise every decoded picture would be mapped
  // and faulted in anew.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);

  // The game reads gfx/ and font/ from its working folder and may write its table there.
  TempGameFolder folder;
  ScriptedFramework scripted;
  UnpacedSdlFramework software;
  Game scriptedGame(scripted);
  Game softwareGame(software);
  if (!scriptedGame.InitGame()) return 1;
  if (!softwareGame.InitGame()) {
    std::cerr << "game_bench: the offscreen SDL backend did not start: " << software.FailureReason() << "\n";
    return 1;
  }
  Target targets[] = {{"scripted", scriptedGame, &scripted}, {"software", softwareGame, nullptr}};
  targets[0].Forget();
  for (Target& target : targets) Register(target);
  RegisterSparkDraws(software, softwareGame.ParticleImage);
  benchmark::RegisterBenchmark("init_game/scripted", InitGame)->Unit(benchmark::kMillisecond);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
