// sirenroute: the game binary. Plays in a window, runs scenarios headless,
// validates content, lists pending reminders.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/game_setup.h"
#include "app/settings.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_file.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/pref_store.h"
#include "engine/scenario/scenario.h"

namespace {

std::filesystem::path contentDir(const sr::app::Settings& s) {
  std::string given = s.get("--content");
  return given.empty() ? std::filesystem::path(SR_CONTENT_DIR) : std::filesystem::path(given);
}

int checkContent(const sr::app::Settings& s) {
  sr::app::registerEverything();
  sr::app::RunOptions options;
  options.temporaryDataDir = true;
  sr::app::registerAssets(options);
  std::string dir = s.get("--check-content");
  std::filesystem::path path = dir.empty() ? contentDir(s) : std::filesystem::path(dir);
  sr::app::registerContentAssets(path);
  auto issues = sr::checkContent(path);
  for (const auto& issue : issues) std::fprintf(stderr, "%s\n", issue.text().c_str());
  if (!issues.empty()) {
    std::fprintf(stderr, "%zu problem(s) in %s\n", issues.size(), path.string().c_str());
    return 1;
  }
  std::printf("content in %s is valid\n", path.string().c_str());
  return 0;
}

bool readText(const std::string& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  sr::app::Settings settings;
  sr::app::declareModuleSettings(settings);
  if (auto error = settings.parse(argc, argv)) {
    std::fprintf(stderr, "sirenroute: %s\n", error->c_str());
    return 2;
  }
  if (settings.has("--help")) {
    std::printf("%s\n%s", settings.help().c_str(), sr::scenario::scenarioHelp().c_str());
    return 0;
  }
  if (settings.has("--check-content")) return checkContent(settings);

  bool headless = settings.has("--headless");
  bool listOnly = settings.has("--notifications");
  if (headless && !settings.has("--scenario")) {
    std::fprintf(stderr, "sirenroute: --headless needs --scenario FILE\n");
    return 2;
  }
  if (settings.has("--seed")) {
    try {
      sr::Random::seed(std::stoull(settings.get("--seed")));
    } catch (const std::exception&) {
      std::fprintf(stderr, "sirenroute: --seed needs a whole number\n");
      return 2;
    }
  }

  sr::app::RunOptions options;
  options.headless = headless || listOnly;
  options.moduleFlags = settings.passthrough();
  options.mute = settings.has("--mute");
  try {
    if (settings.has("--data-dir")) options.dataDir = sr::resolveDataDir(settings.get("--data-dir"));
    else if (headless) {
      options.dataDir = sr::makeTempDataDir();
      options.temporaryDataDir = true;
    }
    else options.dataDir = sr::resolveDataDir();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sirenroute: %s\n", e.what());
    return 1;
  }

  int stdoutSink = sr::Log::addStdoutSink();
  int code = 0;
  try {
    sr::app::Game game(options);
    if (settings.has("--notifications")) {
      auto lines = game.pendingNotifications();
      if (lines.empty()) std::printf("no pending notifications\n");
      for (const auto& l : lines) std::printf("%s\n", l.c_str());
      sr::Log::removeSink(stdoutSink);
      return 0;
    }
    game.openContent(contentDir(settings));
    if (headless) {
      std::string script;
      if (!readText(settings.get("--scenario"), script)) {
        std::fprintf(stderr, "sirenroute: cannot read scenario %s\n", settings.get("--scenario").c_str());
        sr::Log::removeSink(stdoutSink);
        return 2;
      }
      if (settings.has("--fps")) {
        // The runner's own `fps` command overrides this.
        script = "fps " + settings.get("--fps") + "\n" + script;
      }
      auto result = sr::scenario::run(game.world(), script, game.scenarioHooks());
      code = result.exitCode;
    } else {
      sr::app::WindowRequest request;
      std::string size = settings.get("--size");
      if (!size.empty() && std::sscanf(size.c_str(), "%dx%d", &request.width, &request.height) != 2) {
        std::fprintf(stderr, "sirenroute: --size needs WxH, like 1280x720\n");
        return 2;
      }
      request.fullscreen = settings.has("--fullscreen");
      request.screenshot = settings.get("--screenshot");
      if (settings.has("--after")) request.screenshotAfter = std::atof(settings.get("--after").c_str());
      if (settings.has("--quality")) request.quality = std::atoi(settings.get("--quality").c_str());
      if (settings.has("--max-fps")) {
        const std::string v = settings.get("--max-fps");
        int fps = -1;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), fps);
        if (ec != std::errc() || end != v.data() + v.size() || fps < 0 || fps > sr::app::kMaxMaxFps) {
          std::fprintf(stderr, "sirenroute: --max-fps %s: expected a whole number from 0 (no cap) to %d\n", v.c_str(),
                       sr::app::kMaxMaxFps);
          return 2;
        }
        request.maxFps = fps;
      }
      std::string scene = settings.has("--scene") ? settings.get("--scene") : game.firstScene();
      code = game.runWindowed(scene, request);
    }
  } catch (const sr::PrefStoreError& e) {
    std::fprintf(stderr, "sirenroute: %s\n", e.what());
    code = 1;
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "sirenroute: %s\n", e.what());
    code = 2;
  }
  sr::Log::removeSink(stdoutSink);
  if (options.temporaryDataDir) {
    std::error_code ec;
    std::filesystem::remove_all(options.dataDir, ec);
  }
  return code;
}
