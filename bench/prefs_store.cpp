// The preference store on the main loop: reads come from memory, sets go to
// disk before they return. Runs on a real file system: $SR_BENCH_DIR, else the
// system temp dir.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/prefs/data_dir.h"
#include "engine/prefs/sqlite_pref_store.h"

namespace {

std::filesystem::path benchDataDir() {
  if (const char* base = std::getenv("SR_BENCH_DIR"); base && *base) {
    auto dir = std::filesystem::path(base) / ("sirenroute-bench-" + std::to_string(::getpid()));
    sr::ensureDataDir(dir);
    return dir;
  }
  return sr::makeTempDataDir();
}

struct BenchStore {
  std::filesystem::path dir = benchDataDir();
  sr::SqlitePrefStore* store = new sr::SqlitePrefStore(dir);
  ~BenchStore() {
    delete store;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// A store about the size of the game's: a few dozen keys of every kind.
void fillLikeTheGame(sr::PrefStore& store) {
  for (int i = 0; i < 40; ++i) store.setInt("1Jeep" + std::to_string(i), 1);
  store.setInt("TotalCoins", 12500);
  store.setInt("SelectedVehicle", 3);
  store.setFloat("AudioState", 0.8f);
  store.setString("SceneToLoad", "GamePlay");
}

void BM_engine_PrefCachedRead(benchmark::State& state) {
  BenchStore bench;
  fillLikeTheGame(*bench.store);
  sr::PrefStore& prefs = *bench.store;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prefs.getInt("TotalCoins"));
  }
}
BENCHMARK(BM_engine_PrefCachedRead);

void BM_engine_PrefDurableSet(benchmark::State& state) {
  BenchStore bench;
  fillLikeTheGame(*bench.store);
  sr::PrefStore& prefs = *bench.store;
  std::int32_t coins = 0;
  for (auto _ : state) {
    prefs.setInt("TotalCoins", coins += 500);
  }
}
BENCHMARK(BM_engine_PrefDurableSet);

}  // namespace
