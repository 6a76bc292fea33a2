// The real gameplay scene drawn at 1280x720 (software GL under Xvfb where there
// is no GPU): each environment from its free-mode start with the police bus,
// at each quality level, and the load of the scene with the village map.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <epoxy/gl.h>

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/asset_file.h"
#include "engine/render/register.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_renderer.h"
#include "tests/render/display.h"
#ifdef SR_HAS_GAME
#include "game/game.h"
#endif

namespace {

using namespace sr;

const char* kContent = SR_SOURCE_DIR "/content";

// Peak resident memory of the process so far, in MB.
double peakResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

void registerOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry& r = Registry::instance();
  registerUiTypes(r);
  registerAudioTypes(r);
  registerPhysicsTypes(r);
  registerRenderTypes(r);
#ifdef SR_HAS_GAME
  game::registerGameTypes(r);
#endif
  registerRenderAssets();
  ui::loadSprites(std::string(kContent) + "/sprites");
  loadRenderAssets(std::string(kContent) + "/assets.json");
}

// A world as the windowed game builds it, with its stored choices.
struct GameplayWorld {
  MemoryPrefStore prefs;
  Prefs::Scope scope{prefs};
  World world;
  std::shared_ptr<RenderModule> renderer;
  std::shared_ptr<UiRenderer> hud;

  GameplayWorld(int environment, int quality, int weather = 0, int season = 0) {
    prefs.setInt("EnvironmentType", environment);
    prefs.setInt("WeatherType", weather);
    prefs.setInt("SelectedSeason", season);
    prefs.setInt("FreeMode", 1);
    prefs.setInt("SelectedVehicle", 0);
    prefs.setInt("QualitySetting", quality);
    world.addModule(makePhysicsModule(world));
    world.addModule(makeUiEventModule(world));
    AudioModule::install(world, true);
    auto module = makeRenderModule();
    renderer = module;
    world.addModule(module);
    hud = std::static_pointer_cast<UiRenderer>(makeUiRenderer(world));
    world.addModule(hud);
    world.setRendering(true);
  }
  ~GameplayWorld() { hud->releaseGl(); }

  bool load() {
    auto library = std::make_shared<SceneLibrary>();
    library->open(kContent);
    world.setContent(library);
    return world.loadSceneNow("GamePlay");
  }
};

std::unique_ptr<Window> openWindow(benchmark::State& state) {
  std::string why = sr::test::ensureDisplay();
  if (!why.empty()) {
    state.SkipWithError(("no display: " + why).c_str());
    return nullptr;
  }
  WindowOptions opts;
  opts.vsync = false;
  opts.width = 1280;
  opts.height = 720;
  std::string error;
  auto window = Window::open(opts, &error);
  if (!window) state.SkipWithError(("no GL window: " + error).c_str());
  return window;
}

void drawFrame(Window& window, World& world) {
  window.pollEvents(world);
  world.frame(1.0 / 60.0);
  window.present();
}

// Arguments: environment (0 village, 1 track, 2 terrain), quality level, weather (0 dust storm,
// 1 rain, 2 fog), season (0 snow, 1 desert, 2 summer). The target is 16.7 ms and under 300 draw
// calls at quality 1 in every one.
void BM_render_GameplayFrame(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  registerOnce();
  QualitySettings::setLevel(static_cast<int>(state.range(1)), true);
  GameplayWorld g(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                  static_cast<int>(state.range(3)));
  if (!g.load()) {
    state.SkipWithError("the GamePlay scene did not load");
    return;
  }
  // The intro shot and the chase camera settling, uploads and first-use costs stay out of the figure.
  for (int i = 0; i < 240; ++i) drawFrame(*window, g.world);
  glFinish();
  for (auto _ : state) {
    drawFrame(*window, g.world);
    glFinish();
  }
  const auto& s = g.renderer->lastFrameStats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["canvas_draw_calls"] = g.hud->drawCalls();
  state.counters["cameras"] = s.cameras;
  state.counters["visible"] = s.visibleObjects;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_render_GameplayFrame)
    ->ArgsProduct({{0, 1, 2}, {1}, {0, 1, 2}, {0, 1, 2}})
    ->ArgsProduct({{0, 1, 2}, {0}, {0}, {0, 2}})
    ->ArgNames({"env", "quality", "weather", "season"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// Opening the content (parse), loading "GamePlay" with the village map (spawn) and its
// first drawn frame (upload). Target: 300 ms.
void BM_render_GameplayLoad(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  registerOnce();
  QualitySettings::setLevel(1, true);
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<GameplayWorld>(0, 1);
    state.ResumeTiming();
    if (!g->load()) {
      state.SkipWithError("the GamePlay scene did not load");
      return;
    }
    drawFrame(*window, g->world);  // the environment is spawned in the first frame
    glFinish();
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_render_GameplayLoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
