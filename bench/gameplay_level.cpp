// 120 s of game time of a level in the shipped "GamePlay" content, headless
// at 60 frames per second, the police bus driving its first level.
#include <benchmark/benchmark.h>

#ifdef SR_HAS_GAME
#include <memory>

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/asset_file.h"
#include "engine/render/register.h"
#include "engine/ui/ui.h"
#include "game/game.h"

namespace {

void BM_gameplay_Level120s(benchmark::State& state) {
  sr::Registry& r = sr::Registry::instance();
  sr::registerUiTypes(r);
  sr::registerAudioTypes(r);
  sr::registerPhysicsTypes(r);
  sr::registerRenderTypes(r);
  sr::game::registerGameTypes(r);
  sr::registerRenderAssets();
  const std::string content = std::string(SR_SOURCE_DIR) + "/content";
  sr::loadRenderAssets(content + "/assets.json");
  int quiet = sr::Log::addSink([](const sr::LogLine&) {});
  for (auto _ : state) {
    state.PauseTiming();
    sr::MemoryPrefStore prefs;
    sr::Prefs::Scope scope(prefs);
    auto world = std::make_unique<sr::World>();
    world->addModule(sr::makePhysicsModule(*world));
    world->addModule(sr::makeUiEventModule(*world));
    sr::AudioModule::install(*world, true);
    auto library = std::make_shared<sr::SceneLibrary>();
    library->open(content);
    world->setContent(library);
    world->loadSceneNow("GamePlay");
    state.ResumeTiming();
    for (int frame = 0; frame < 120 * 60; ++frame) {
      // Full throttle with a slow weave, so the vehicle keeps meeting the level.
      world->input().setAnalog("DriveThrottle", 1.0f);
      world->input().setAnalog("DriveSteer", (frame / 240) % 2 ? 0.15f : -0.15f);
      world->frame(1.0 / 60.0);
    }
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  sr::Log::removeSink(quiet);
}
BENCHMARK(BM_gameplay_Level120s)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
#endif
