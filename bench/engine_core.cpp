// Engine core costs: per-frame callbacks, scheduled calls, scene loading.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/scene_file.h"
#include "engine/core/world.h"

namespace {

struct Empty : sr::Component {
  int value = 0;
  void onUpdate() override {}
  void Ping() { ++value; }
  static void bind(sr::Binder<Empty>& b) { b.field("value", &Empty::value).op("Ping", &Empty::Ping); }
};

void registerOnce() {
  static bool done = [] {
    sr::Registry::instance().add<Empty>("BenchEmpty");
    return true;
  }();
  (void)done;
}

// Target: at most 6 ns per component per frame, the same from 1,000 to 100,000
// components (the walk must not slow down once the components outgrow the caches).
void BM_engine_EmptyUpdate(benchmark::State& state) {
  registerOnce();
  sr::World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) world.createObject("o")->addComponent<Empty>();
  world.frame(1.0 / 60);
  for (auto _ : state) world.frame(1.0 / 60);
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_engine_EmptyUpdate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Target: scheduling and cancelling 10,000 calls in at most 2 ms.
void BM_engine_ScheduleCancel(benchmark::State& state) {
  registerOnce();
  sr::World world;
  std::vector<Empty*> comps;
  for (int i = 0; i < 1000; ++i) comps.push_back(world.createObject("o")->addComponent<Empty>());
  world.frame(1.0 / 60);
  for (auto _ : state) {
    for (int k = 0; k < 10; ++k) {
      for (Empty* c : comps) c->invoke("Ping", 1.0 + k);
    }
    for (Empty* c : comps) c->cancelInvoke("Ping");
    world.frame(1.0 / 60);  // lets the heap drop the cancelled entries
  }
}
BENCHMARK(BM_engine_ScheduleCancel)->Unit(benchmark::kMillisecond);

std::string bigScene(int objects) {
  std::string s = R"({"scene": "Big", "objects": [)";
  for (int i = 0; i < objects; ++i) {
    if (i) s += ",";
    s += R"({"name": "Obj)" + std::to_string(i) +
         R"(", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [{"type": "BenchEmpty", "value": )" +
         std::to_string(i) + "}]}";
  }
  return s + "]}";
}

// Target: a scene file of 5,000 objects loads in at most 50 ms.
void BM_engine_LoadScene5000(benchmark::State& state) {
  registerOnce();
  std::string text = bigScene(5000);
  for (auto _ : state) {
    auto world = std::make_unique<sr::World>();
    // Parse and build, as a load from disk does; tearing the world down is not loading.
    world->content().addScene("Big", text);
    world->loadSceneNow("Big");
    benchmark::DoNotOptimize(world->roots().size());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_engine_LoadScene5000)->Unit(benchmark::kMillisecond);

}  // namespace
