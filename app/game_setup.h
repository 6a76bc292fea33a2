#pragma once
// Puts the engine together: registers every component type and built-in
// asset, adds the engine modules to a world, and answers the scenario hooks.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/scenario/scenario.h"

namespace sr::app {

struct RunOptions {
  bool headless = true;
  std::filesystem::path dataDir;
  bool temporaryDataDir = false;         // a fresh folder for this run only
  std::filesystem::path cacheDir;        // its audio/ keeps the synthesized sounds; empty: not kept
  std::vector<std::string> moduleFlags;  // --ads-... settings
  bool mute = false;
  AppIdentity identity;
};

// Registers every component type once per process.
void registerEverything();
// Builds and registers the built-in assets (clips, meshes, sprites) once per process.
void registerAssets(const RunOptions& options);
// Assets kept as files in a content folder (sprites).
// Registers the content's sprites and render assets; returns the problems found
// (each also logged), which --check-content counts as failures.
std::vector<std::string> registerContentAssets(const std::filesystem::path& dir);

class Game {
 public:
  explicit Game(const RunOptions& options);
  ~Game();
  World& world() { return *world_; }
  // The preference store of this run.
  CachedPrefStore& store();
  // Opens the content folder; returns false (after printing the problems) when templates are broken.
  void openContent(const std::filesystem::path& dir);
  // The first scene named by the content's content.json, else "Splash".
  std::string firstScene() const;
  scenario::Hooks scenarioHooks();
  int runWindowed(const std::string& startScene, const struct WindowRequest& request);
  // Pending local notifications as lines; empty when none.
  std::vector<std::string> pendingNotifications();

 private:
  struct Parts;
  RunOptions options_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Parts> parts_;
  std::filesystem::path contentDir_;
};

// Why one of the modules' NAME=VALUE settings is refused, if one is: checked
// before anything is opened, so a mistyped flag leaves no store behind.
std::optional<std::string> checkModuleFlags(const std::vector<std::string>& flags);
// Lists the modules' own NAME=VALUE settings in --help.
void declareModuleSettings(Settings& settings, const AppIdentity& identity = {});

// The highest frame-rate cap --max-fps takes.
inline constexpr int kMaxMaxFps = 1000;

struct WindowRequest {
  int width = 1280;
  int height = 720;
  bool sizeGiven = false;  // --size: else the stored window size
  bool fullscreen = false;
  std::string screenshot;
  double screenshotAfter = 3.0;
  int quality = -1;
  int maxFps = -1;  // -1: the stored choice (60 when none); 0: uncapped
  int dynamicResolution = -1;  // -1: the stored choice (on when none); 0 off; 1 on
  // A replay: frame deltas from here, no device input, and the scenes are the script's to start.
  std::function<std::optional<double>()> scriptedFrames;
};

}  // namespace sr::app
