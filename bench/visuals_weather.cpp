// Frame time of a scene as the game dresses it: the lake's reflection through
// the game's own MirrorReflection, the sky per environment and each weather
// (0 dust storm, 1 rain, 2 fog) with the winter snowfall, at 1280x720 at
// quality 1 (software GL under Xvfb where there is no GPU): the visuals test
// scene, and the shipped gameplay scene in free mode with its HUD.
#ifdef SR_HAS_GAME
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <filesystem>

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_file.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/asset_file.h"
#include "engine/render/register.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_renderer.h"
#include "game/core/prefs_keys.h"
#include "game/game.h"
#include "tests/render/display.h"

namespace {

using namespace sr;

// Runs `scene` of the content folder `content` with the stored weather, free
// mode (no objective dialog), measuring whole frames at quality 1.
void runWeatherFrame(benchmark::State& state, const std::filesystem::path& content, const char* scene) {
  std::string why = sr::test::ensureDisplay();
  if (!why.empty()) {
    state.SkipWithError(("no display: " + why).c_str());
    return;
  }
  WindowOptions opts;
  opts.vsync = false;
  std::string error;
  auto window = Window::open(opts, &error);
  if (!window) {
    state.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  Registry& r = Registry::instance();
  registerUiTypes(r);
  registerAudioTypes(r);
  registerPhysicsTypes(r);
  registerRenderTypes(r);
  game::registerGameTypes(r);
  registerRenderAssets();
  loadRenderAssets(content / "assets.json");
  QualitySettings::setLevel(1, true);
  RenderSettings::reset();

  MemoryPrefStore prefs;
  Prefs::Scope scope(prefs);
  game::keys::WeatherType.set(static_cast<std::int32_t>(state.range(0)));
  game::keys::FreeMode.set(1);

  World world;
  world.addModule(makePhysicsModule(world));
  world.addModule(makeUiEventModule(world));
  AudioModule::install(world, true);
  auto renderer = makeRenderModule();
  world.addModule(renderer);
  auto hud = std::static_pointer_cast<UiRenderer>(makeUiRenderer(world));
  world.addModule(hud);
  world.setRendering(true);
  auto library = std::make_shared<SceneLibrary>();
  library->open(content);
  world.setContent(library);
  if (!world.loadSceneNow(scene)) {
    state.SkipWithError("the scene did not load");
    return;
  }
  for (int i = 0; i < 120; ++i) {  // uploads, first-use costs, the particles' fill and the level's start stay out
    window->pollEvents(world);
    world.frame(1.0 / 60.0);
    window->present();
  }
  for (auto _ : state) {
    window->pollEvents(world);
    world.frame(1.0 / 60.0);
    window->present();
    glFinish();
  }
  const auto& s = renderer->lastFrameStats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["cameras"] = s.cameras;
  state.counters["particles"] = static_cast<double>(s.particles);
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["width"] = window->drawableWidth();
  hud->releaseGl();
  RenderSettings::reset();
}

std::filesystem::path sourcePath(const char* relative) {
  std::filesystem::path p(SR_SOURCE_DIR);
  p /= relative;
  return p;
}

void BM_visuals_WeatherFrame(benchmark::State& state) {
  runWeatherFrame(state, sourcePath("tests/game/visuals/content"), "VisualsTest");
}
// The gameplay scene in the village (the stored environment's default) with its lake.
void BM_visuals_GameplayWeatherFrame(benchmark::State& state) {
  runWeatherFrame(state, sourcePath("content"), "GamePlay");
}
// The argument is the stored weather. The budget is the gameplay frame's: 16.7 ms at quality 1.
BENCHMARK(BM_visuals_WeatherFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_visuals_GameplayWeatherFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
#endif
