// Real levels of the shipped content, headless at 60 frames per second, as
// the game binary runs a scenario: the police bus driven by autodrive along
// the level's route (checkpoints, gates, collectibles and hazards) with every
// module, the ad services included. Each case plays a level's own scenario to
// its completion and fills the rest of 120 s of game time after it (7,200
// frames an iteration, or more when the level takes longer).
#include <benchmark/benchmark.h>

#if defined(SR_HAS_GAME) && defined(SR_HAS_APP)
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "engine/core/file_text.h"
#include "engine/core/log.h"
#include "engine/prefs/data_dir.h"
#include "engine/scenario/scenario.h"

namespace {

const char* const kEnvironments[] = {"village", "track", "terrain"};
constexpr std::uint64_t kFrames = 120 * 60;

// Arguments: environment (0 village, 1 track, 2 terrain) and level number: the shipped level
// scenario <environment>_level_<level>.scn (as the tests make it from tests/scenarios/levels), then free driving.
void BM_gameplay_Level120s(benchmark::State& state) {
  const int environment = static_cast<int>(state.range(0)), level = static_cast<int>(state.range(1));
  static bool registered = false;
  if (!registered) {
    registered = true;
    sr::app::registerEverything();
    sr::app::RunOptions options;
    options.temporaryDataDir = true;
    sr::app::registerAssets(options);
  }
  const std::string file = std::string(SR_LEVEL_SCENARIOS "/") + kEnvironments[environment] +
                           "_level_" + std::to_string(level) + ".scn";
  std::string script;
  if (std::string why = sr::readWholeFile(file, script, 1 << 20); !why.empty()) {
    state.SkipWithError((file + " " + why).c_str());
    return;
  }
  int quiet = sr::Log::addSink([](const sr::LogLine&) {});
  std::FILE* sink = std::fopen("/dev/null", "w");
  // Seeded, so every run plays the level alike; a first run, untimed, finds how long the level
  // takes, and the timed script fills the rest of the two minutes after it.
  script = "seed 7\n" + script;
  std::uint64_t levelFrames = 0;
  {
    sr::app::RunOptions options;
    options.dataDir = sr::makeTempDataDir();
    options.temporaryDataDir = true;
    {
      sr::app::Game game(options);
      game.openContent(SR_SOURCE_DIR "/content");
      sr::scenario::Hooks hooks = game.scenarioHooks();
      if (sr::scenario::run(game.world(), script, hooks, sink, sink).exitCode == 0)
        levelFrames = game.world().clock().frameCount;
    }
    std::error_code ec;
    std::filesystem::remove_all(options.dataDir, ec);
  }
  if (levelFrames == 0) {
    sr::Log::removeSink(quiet);
    if (sink) std::fclose(sink);
    state.SkipWithError(("the level scenario " + file + " does not pass").c_str());
    return;
  }
  if (levelFrames < kFrames) script += "\nframes " + std::to_string(kFrames - levelFrames) + "\n";
  std::uint64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sr::app::RunOptions options;
    options.dataDir = sr::makeTempDataDir();
    options.temporaryDataDir = true;
    std::string failure;
    {
      sr::app::Game game(options);
      game.openContent(SR_SOURCE_DIR "/content");
      sr::scenario::Hooks hooks = game.scenarioHooks();
      char* errText = nullptr;
      std::size_t errSize = 0;
      std::FILE* err = open_memstream(&errText, &errSize);
      state.ResumeTiming();
      sr::scenario::Result r = sr::scenario::run(game.world(), script, hooks, sink, err ? err : sink);
      state.PauseTiming();
      if (err) std::fclose(err);
      frames += game.world().clock().frameCount;
      if (r.exitCode != 0) failure = "the level scenario stopped: " + std::string(errText ? errText : "");
      std::free(errText);
    }
    std::error_code ec;
    std::filesystem::remove_all(options.dataDir, ec);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
    state.ResumeTiming();
  }
  if (sink) std::fclose(sink);
  sr::Log::removeSink(quiet);
  if (state.iterations() == 0) return;
  const auto n = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(frames) / n;
  state.counters["level_frames"] = static_cast<double>(levelFrames);
  state.counters["time_per_frame"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_gameplay_Level120s)
    ->Args({0, 6})
    ->Args({1, 6})
    ->Args({2, 6})
    ->ArgNames({"env", "level"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
#endif
