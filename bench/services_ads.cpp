// Per-frame cost of the simulated ad networks: an idle tick (every frame of
// every run pays it) and a full load round trip through the worker thread.
#include <benchmark/benchmark.h>

#include "engine/core/main_queue.h"
#include "engine/services/ad_services.h"

namespace {

void BM_services_idleTick(benchmark::State& state) {
  sr::MainQueue queue;
  sr::AdServices ads(queue);
  double now = 0;
  for (auto _ : state) {
    now += 1.0 / 60.0;
    ads.tick(now);
    queue.drain();
  }
}
BENCHMARK(BM_services_idleTick);

void BM_services_loadRoundTrip(benchmark::State& state) {
  sr::MainQueue queue;
  sr::AdServices ads(queue);
  ads.setLoadBehaviour(sr::AdNetworkId::Primary, sr::AdFormat::Interstitial, sr::LoadOutcome::Ok, 0);
  double now = 0;
  int answered = 0;
  for (auto _ : state) {
    ads.primary().loadInterstitial("bench", {}, [&](std::shared_ptr<sr::InterstitialAd>, std::optional<sr::AdError>) {
      ads.primary().runOnMainLoop([&] { ++answered; });
    });
    now += 1.0 / 60.0;
    ads.tick(now);
    queue.drain();
  }
  benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_services_loadRoundTrip);

}  // namespace
