// The real gameplay scene drawn at 1280x720 (software GL under Xvfb where there
// is no GPU): each environment in each weather from its free-mode start with
// the police bus, at each quality level, and the load of the scene with the
// village map.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include <epoxy/gl.h>

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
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

// CPU time of every thread of the process so far, in seconds.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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
    prefs.setInt("SelectedSeason", season);
    prefs.setInt("EnvironmentType", environment);
    prefs.setInt("WeatherType", weather);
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

// The environment each case names, as spawned by the gameplay scene.
const char* const kEnvironmentRoots[] = {"BiggerEnvironment", "SmallRacingTrackEnvironment", "TerrainEnviroment"};
// The weather's particle systems (0 dust storm, 1 rain, 2 fog: neither).
bool weatherShown(World& world, int weather) {
  SceneObject* dust = world.findByName("DustStorm", true);
  SceneObject* rain = world.findByName("Rain", true);
  bool dustOn = dust && dust->activeInHierarchy(), rainOn = rain && rain->activeInHierarchy();
  return dustOn == (weather == 0) && rainOn == (weather == 1);
}

// Arguments: environment (0 village, 1 track, 2 terrain), weather (0 dust storm, 1 rain, 2 fog),
// quality level, season (0 snow, with its snowfall; 2 summer). The targets: 10 ms at quality 1
// and 7 ms at quality 0, under 300 draw calls.
// Each case loads its own world, and the view is held still once the chase camera has
// settled (game time stops; every module still runs), so every frame measured draws the
// same scene and the counters describe it.
void BM_render_GameplayFrame(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  registerOnce();
  const int environment = static_cast<int>(state.range(0)), weather = static_cast<int>(state.range(1)),
            quality = static_cast<int>(state.range(2)), season = static_cast<int>(state.range(3));
  QualitySettings::setLevel(quality, true);
  Random::seed(7);  // the same traffic, hazards and weather every run
  GameplayWorld g(environment, quality, weather, season);
  if (!g.load()) {
    state.SkipWithError("the GamePlay scene did not load");
    return;
  }
  // The intro shot and the chase camera settling, uploads and first-use costs stay out of the figure.
  for (int i = 0; i < 240; ++i) drawFrame(*window, g.world);
  if (!g.world.findByName(kEnvironmentRoots[environment])) {
    state.SkipWithError((std::string("the scene did not spawn ") + kEnvironmentRoots[environment]).c_str());
    return;
  }
  if (!weatherShown(g.world, weather)) {
    state.SkipWithError("the scene does not show the weather the case names");
    return;
  }
  g.world.setTimeScale(0.0);
  for (int i = 0; i < 10; ++i) drawFrame(*window, g.world);
  glFinish();
  const double cpuBefore = processCpuSeconds();
  for (auto _ : state) {
    drawFrame(*window, g.world);
    glFinish();
  }
  // Every thread's time, the rasteriser's included: what a frame costs the machine, which
  // other jobs on it change far less than the wall time.
  state.counters["core_ms"] = (processCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(state.iterations());
  const auto& s = g.renderer->lastFrameStats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["canvas_draw_calls"] = g.hud->drawCalls();
  state.counters["cameras"] = s.cameras;
  state.counters["visible"] = s.visibleObjects;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["particles"] = static_cast<double>(s.particles);
  state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_render_GameplayFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}, {1, 0}, {0, 2}})
    ->ArgNames({"env", "weather", "quality", "season"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();  // the rasteriser's threads do the drawing: the main thread's CPU time says little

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
