// Audio costs: the software mixer per frame, and building every game clip.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/mixer.h"
#include "engine/core/world.h"
#ifdef SR_HAS_GAME
#include "game/game.h"
#endif

namespace {

std::shared_ptr<sr::AudioClip> benchTone(int i) {
  constexpr int rate = 44100;
  std::vector<std::int16_t> s(rate * 2);
  const double hz = 110.0 * (1 + i % 7);
  for (std::size_t k = 0; k < s.size(); ++k) {
    s[k] = static_cast<std::int16_t>(8000.0 * std::sin(6.283185307179586 * hz * static_cast<double>(k) / rate));
  }
  return std::make_shared<sr::AudioClip>("bench_" + std::to_string(i), rate, 1, std::move(s));
}

// One frame of a 60 Hz game (735 samples at 44.1 kHz) with 32 voices: half
// positional, a few pitched like engines, all looping.
void BM_audio_Mix32Sources(benchmark::State& state) {
  sr::Mixer mixer(44100);
  std::vector<std::shared_ptr<sr::AudioClip>> clips;
  for (int i = 0; i < 32; ++i) clips.push_back(benchTone(i));
  for (int i = 0; i < 32; ++i) {
    sr::VoiceParams p;
    p.loop = true;
    p.gain = 0.05f;
    p.spatial = i % 2 == 0;
    p.position = {static_cast<float>(i) - 16.0f, 0.0f, 5.0f};
    p.pitch = i % 4 == 0 ? 1.37f : 1.0f;
    mixer.start(clips[static_cast<std::size_t>(i)], p);
  }
  std::vector<float> out(735 * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), 735);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 735 * 32);
}
BENCHMARK(BM_audio_Mix32Sources);

#ifdef SR_HAS_GAME
void BM_audio_SynthesizeAll(benchmark::State& state) {
  for (auto _ : state) {
    sr::Assets::clear();
    sr::ClipLibrary lib;
    lib.add(sr::game::gameClips());
    lib.finishAll();
    benchmark::DoNotOptimize(lib.readyCount());
  }
  sr::Assets::clear();
}
BENCHMARK(BM_audio_SynthesizeAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the main thread pays before the first frame with a warm cache: the
// first scene's effects read back, the worker started on everything else
// (its work is not timed: it runs beside the game).
void BM_audio_StartWarm(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "sr_bench_sound_cache";
  {
    sr::Assets::clear();
    sr::ClipLibrary lib;
    lib.setCacheDir(dir);
    lib.add(sr::game::gameClips());
    lib.finishAll();
  }
  for (auto _ : state) {
    sr::Assets::clear();
    sr::World world;
    sr::ClipLibrary lib;
    lib.setCacheDir(dir);
    lib.add(sr::game::gameClips());
    lib.start(world.mainQueue(), {"click", "pickup"});
    state.PauseTiming();
    lib.stop();
    state.ResumeTiming();
  }
  sr::Assets::clear();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_audio_StartWarm)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_audio_SynthesizeOne(benchmark::State& state) {
  const auto list = sr::game::gameClips();
  const auto& recipe = list[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(recipe.name);
  for (auto _ : state) {
    auto buffer = recipe.make(sr::synth::kSampleRate);
    benchmark::DoNotOptimize(buffer.data.data());
  }
}
BENCHMARK(BM_audio_SynthesizeOne)->DenseRange(0, 16)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

}  // namespace
