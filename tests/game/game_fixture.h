#pragma once
// A world as the game runs it headless: every engine and game type registered,
// physics, pointer dispatch and a null audio output, an in-memory preference
// store, and a log recorder. Scenes are given as JSON text or taken from the
// shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/register.h"
#include "engine/ui/ui.h"
#include "game/core/process_state.h"
#include "game/game.h"

namespace sr::test {

// Every engine and game type registered, and the game's process-wide state
// (managers' instances, shared textures and counts) as a fresh run has it, so
// no test depends on the ones before it.
inline void startFromACleanSlate();

inline void registerEverythingForGameTests() {
  Registry& r = Registry::instance();
  registerUiTypes(r);
  registerAudioTypes(r);
  registerPhysicsTypes(r);
  registerRenderTypes(r);
  game::registerGameTypes(r);
}

inline void startFromACleanSlate() {
  registerEverythingForGameTests();
  game::process_state::clear();
}

struct GameWorld : ::testing::Test {
  static constexpr double kFrame = 1.0 / 60.0;

  MemoryPrefStore prefs;
  Prefs::Scope prefsScope{prefs};
  World world;
  std::vector<LogLine> lines;
  int sink = 0;

  GameWorld() {
    startFromACleanSlate();
    world.addModule(makePhysicsModule(world));
    world.addModule(makeUiEventModule(world));
    AudioModule::install(world, true);
    sink = Log::addSink([this](const LogLine& l) { lines.push_back(l); });
  }
  ~GameWorld() override { Log::removeSink(sink); }

  // Adds a scene from JSON text (a full file) and loads it now.
  bool loadText(const std::string& name, const std::string& json) {
    world.content().addScene(name, json);
    return world.loadSceneNow(name);
  }
  // Opens the shipped content folder and loads one of its scenes.
  bool loadShipped(const std::string& scene) {
    auto library = std::make_shared<SceneLibrary>();
    library->open(SR_CONTENT_DIR);
    world.setContent(library);
    return world.loadSceneNow(scene);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  // Runs frames until that much real time has passed.
  void advance(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }

  bool logged(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; });
  }
  int logCount(const std::string& text) const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }));
  }
  SceneObject* find(const std::string& path) const { return world.findByPath(path); }
};

}  // namespace sr::test
