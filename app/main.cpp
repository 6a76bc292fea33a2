// sirenroute: the game binary. Plays in a window, runs scenarios headless,
// validates content, lists pending reminders.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <random>

#include "app/game_setup.h"
#include "app/recording.h"
#include "app/settings.h"
#include "engine/core/file_text.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_file.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/pref_store.h"
#include "engine/scenario/scenario.h"

namespace {

// Exit codes besides the scenario runner's 0, 1 and 2.
constexpr int kExitStoreUnusable = 3;  // the data directory is in use by another instance, or cannot be used
// A script is text a person wrote; anything larger is the wrong file.
constexpr std::size_t kMaxScriptBytes = 8 * sr::kMiB;
// A recording holds about 25 MB an hour of play: this is ten hours. A replay
// holds the file and little more, so this is also what a replay costs at most.
constexpr std::size_t kMaxRecordingBytes = 256 * sr::kMiB;
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 8192;
constexpr double kMaxScreenshotAfter = 86400.0;
// The log of this run and of the three before it (sirenroute.log, .1 to .3).
constexpr const char* kLogFileName = "sirenroute.log";
constexpr int kKeptLogs = 3;

int fail(int code, const std::string& message) {
  std::fprintf(stderr, "sirenroute: %s\n", message.c_str());
  return code;
}

// Where the game's content is: --content, else an installed game's (the
// configured data folder, relative to the binary), else the source tree's for
// the binary built in the build tree. A copy of the binary anywhere else finds
// none; `lookedIn` then says where it searched.
struct ContentLookup {
  std::filesystem::path dir;
  std::string lookedIn;
};

ContentLookup contentDir(const sr::app::Settings& s) {
  std::string given = s.get("--content");
  if (!given.empty()) return {given, {}};
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {SR_CONTENT_DIR, {}};  // no /proc: nothing to tell copies from the built binary
  auto installed = (exe.parent_path() / SR_CONTENT_FROM_BINARY).lexically_normal();
  if (std::filesystem::is_regular_file(installed / "content.json", ec)) return {installed, {}};
  if (std::filesystem::equivalent(exe.parent_path(), SR_BUILD_BINARY_DIR, ec)) return {SR_CONTENT_DIR, {}};
  return {{}, installed.string()};
}

int noContent(const ContentLookup& found) {
  return fail(2, "no game content found: looked in " + found.lookedIn +
                     " (where an installed game keeps it); name a content folder with --content DIR");
}

int checkContent(const sr::app::Settings& s) {
  sr::app::registerEverything();
  sr::app::RunOptions options;
  options.temporaryDataDir = true;
  sr::app::registerAssets(options);
  std::string dir = s.get("--check-content");
  std::filesystem::path path = dir;
  if (dir.empty()) {
    ContentLookup found = contentDir(s);
    if (found.dir.empty()) return noContent(found);
    path = found.dir;
  }
  auto assetProblems = sr::app::registerContentAssets(path);
  auto issues = sr::checkContent(path);
  for (const auto& problem : assetProblems) std::fprintf(stderr, "%s\n", problem.c_str());
  for (const auto& issue : issues) std::fprintf(stderr, "%s\n", issue.text().c_str());
  if (!issues.empty() || !assetProblems.empty()) {
    std::fprintf(stderr, "%zu problem(s) in %s\n", issues.size() + assetProblems.size(), path.string().c_str());
    return 1;
  }
  std::printf("content in %s is valid\n", path.string().c_str());
  return 0;
}

// What the numeric settings say, checked before anything starts.
struct Numbers {
  std::optional<std::uint64_t> seed;
  double fps = 60.0;
  sr::app::WindowRequest window;
};

Numbers readNumbers(const sr::app::Settings& s) {
  Numbers n;
  if (s.has("--seed"))
    n.seed = static_cast<std::uint64_t>(s.wholeNumber("--seed", 0, std::numeric_limits<std::int64_t>::max()));
  if (s.has("--fps")) n.fps = s.number("--fps", 1, sr::scenario::kMaxFps);
  if (s.has("--size")) {
    auto [w, h] = s.size("--size", kMinWindowSide, kMaxWindowSide);
    n.window.width = w;
    n.window.height = h;
    n.window.sizeGiven = true;
  }
  if (s.has("--after")) n.window.screenshotAfter = s.number("--after", 0, kMaxScreenshotAfter);
  if (s.has("--quality")) n.window.quality = static_cast<int>(s.wholeNumber("--quality", 0, 2));
  if (s.has("--max-fps")) n.window.maxFps = static_cast<int>(s.wholeNumber("--max-fps", 0, sr::app::kMaxMaxFps));
  if (s.has("--dynamic-resolution"))
    n.window.dynamicResolution = static_cast<int>(s.wholeNumber("--dynamic-resolution", 0, 1));
  return n;
}

// A data folder made for this run only goes however the run ends.
struct TemporaryFolder {
  std::filesystem::path path;
  ~TemporaryFolder() {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The player's store is used only when no folder is named and the run is not headless.
int chooseDataDir(const sr::app::Settings& s, bool headless, sr::app::RunOptions& options, TemporaryFolder& temp) {
  try {
    if (s.has("--data-dir")) {
      options.dataDir = sr::resolveDataDir(s.get("--data-dir"));
    } else if (headless) {
      options.dataDir = sr::makeTempDataDir();
      options.temporaryDataDir = true;
      temp.path = options.dataDir;
    } else {
      options.dataDir = sr::resolveDataDir();
    }
  } catch (const std::exception& e) {
    return fail(kExitStoreUnusable, e.what());
  }
  return 0;
}

// Where a run keeps its log and its synthesized sounds. A named data folder
// holds both, so such a run (a test's, a second profile's) writes nothing into
// the player's home; the player's own store puts them in the XDG state and
// cache folders; a run on a throw-away store keeps no log and shares the
// user's cache (sounds are made again when missing, and a scenario starts fast).
struct RunFiles {
  std::filesystem::path logFile;
  std::filesystem::path cacheDir;
};

RunFiles runFiles(const sr::app::Settings& s, const sr::app::RunOptions& options, bool keepsLog) {
  if (s.has("--data-dir")) return {keepsLog ? options.dataDir / kLogFileName : std::filesystem::path(), options.dataDir};
  if (options.temporaryDataDir) return {{}, sr::userCacheDir()};
  std::filesystem::path state = sr::userStateDir();
  return {keepsLog && !state.empty() ? state / kLogFileName : std::filesystem::path(), sr::userCacheDir()};
}

// Opens the run's log file with what was logged before it could be chosen,
// and says where it is. A log that cannot be written costs a warning, not the run.
int startLogFile(const std::filesystem::path& file, const sr::LogCapture& early) {
  try {
    sr::ensureDataDir(file.parent_path());
  } catch (const std::exception& e) {
    sr::Log::warning(std::string("no log file: ") + e.what());
    return -1;
  }
  std::vector<sr::LogLine> earlier{{sr::LogLevel::Info, "sirenroute " SR_VERSION}};
  for (const auto& line : early.lines()) earlier.push_back(line);
  std::string error;
  int id = sr::Log::addFileSink(file, kKeptLogs, earlier, &error);
  if (id < 0) sr::Log::warning("no log file: " + error);
  else sr::Log::info("log file: " + file.string());
  return id;
}

int runScenario(sr::app::Game& game, const sr::app::Settings& s, double fps, sr::scenario::Hooks hooks) {
  const std::string file = s.get("--scenario");
  std::string script;
  if (std::string why = sr::readWholeFile(file, script, kMaxScriptBytes); !why.empty())
    return fail(2, "scenario " + file + " " + why);
  sr::scenario::Options run;
  run.fps = fps;  // the script's own `fps` overrides it
  return sr::scenario::run(game.world(), script, hooks, stdout, stderr, run).exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  sr::app::Settings settings;
  sr::app::AppIdentity identity;
  sr::app::declareModuleSettings(settings, identity);
  if (auto error = settings.parse(argc, argv)) return fail(2, *error);
  if (auto error = sr::app::checkModuleFlags(settings.passthrough())) return fail(2, *error);
  if (settings.has("--help")) {
    std::printf("%s\n%s\n%s", settings.help().c_str(), sr::scenario::scenarioHelp().c_str(),
                sr::app::Settings::filesHelp().c_str());
    return 0;
  }
  if (settings.has("--version")) {
    std::printf("sirenroute %s\n", SR_VERSION);
    return 0;
  }
  if (settings.has("--check-content")) return checkContent(settings);

  const bool replaying = settings.has("--replay");
  const bool recording = settings.has("--record");
  if (replaying && (recording || settings.has("--scenario")))
    return fail(2, "--replay plays a recording alone (no --record or --scenario)");
  // The replay starts from a fresh store; a run on another could not be reproduced.
  if ((recording || replaying) && settings.has("--data-dir"))
    return fail(2, std::string(recording ? "--record" : "--replay") + " runs on a fresh store; leave out --data-dir");
  bool headless = settings.has("--headless");
  bool listOnly = settings.has("--notifications");
  if (headless && !replaying && !settings.has("--scenario")) return fail(2, "--headless needs --scenario FILE");
  Numbers numbers;
  try {
    numbers = readNumbers(settings);
  } catch (const sr::app::SettingError& e) {
    return fail(2, e.what());
  }
  ContentLookup found = contentDir(settings);
  if (!listOnly && found.dir.empty()) return noContent(found);
  std::filesystem::path content = found.dir;
  std::error_code ec;
  if (!listOnly && !std::filesystem::is_directory(content, ec))
    return fail(2, "--content: " + content.string() + " is not a folder");
  // A recording always knows its seed: the clock's when none is given.
  if (recording && !numbers.seed) numbers.seed = static_cast<std::uint64_t>(std::random_device{}()) & 0x7fffffffffffull;
  if (numbers.seed) sr::Random::seed(*numbers.seed);
  std::string replayText;
  if (replaying) {
    if (std::string why = sr::readWholeFile(settings.get("--replay"), replayText, kMaxRecordingBytes); !why.empty())
      return fail(2, "recording " + settings.get("--replay") + " " + why);
  }

  sr::app::RunOptions options;
  options.headless = headless || listOnly;
  options.moduleFlags = settings.passthrough();
  options.mute = settings.has("--mute");
  options.identity = identity;
  TemporaryFolder temp;
  // A recording starts from a fresh store, as its replay does.
  if (int code = chooseDataDir(settings, headless || recording || replaying, options, temp)) return code;

  // Listing reminders is a query, not a run worth a log of its own.
  RunFiles files = runFiles(settings, options, !listOnly);
  options.cacheDir = files.cacheDir;

  int stdoutSink = sr::Log::addStdoutSink();
  int logFileSink = -1;
  int code = 0;
  try {
    // The log file opens once the store is ours: a second instance, refused, must not rotate the first one's log away.
    std::optional<sr::LogCapture> early(std::in_place);
    sr::app::Game game(options);
    if (!files.logFile.empty()) logFileSink = startLogFile(files.logFile, *early);
    early.reset();
    if (listOnly) {
      auto lines = game.pendingNotifications();
      if (lines.empty()) std::printf("no pending notifications\n");
      for (const auto& l : lines) std::printf("%s\n", l.c_str());
    } else {
      game.openContent(content);
      std::unique_ptr<sr::app::Recorder> recorder;
      sr::scenario::Hooks hooks = game.scenarioHooks();
      if (recording) {
        recorder = std::make_unique<sr::app::Recorder>(game.world(), sr::app::contentHash(content), *numbers.seed);
        recorder->wrap(hooks);
      }
      if (replaying && !headless) {
        sr::app::ReplayResult result;
        if (auto refused = sr::app::ReplayPlayer::check(replayText, sr::app::contentHash(content))) {
          result = *refused;
        } else {
          sr::app::ReplayPlayer player(game.world(), replayText, hooks);
          sr::app::WindowRequest request = numbers.window;
          // The window the run was recorded in, unless another is asked for.
          if (auto size = sr::app::recordedScreen(replayText); size && !settings.has("--size")) {
            request.width = std::clamp(size->first, kMinWindowSide, kMaxWindowSide);
            request.height = std::clamp(size->second, kMinWindowSide, kMaxWindowSide);
          }
          request.fullscreen = settings.has("--fullscreen");
          request.screenshot = settings.get("--screenshot");
          request.scriptedFrames = [&player] { return player.next(); };
          code = game.runWindowed(game.firstScene(), request);
          result = player.result(game.store());
          // A screenshot ends the window early on purpose: nothing to compare then.
          if (settings.has("--screenshot") && !player.finished()) result = {0, "the replay stopped for the screenshot"};
        }
        std::fprintf(result.exitCode == 0 ? stdout : stderr, "%s%s\n",
                     result.exitCode == 2 ? "sirenroute: replay refused: " : "", result.message.c_str());
        code = code != 0 ? code : result.exitCode;
      } else if (replaying) {
        auto result = sr::app::replay(game.world(), game.store(), replayText, sr::app::contentHash(content), hooks);
        std::fprintf(result.exitCode == 0 ? stdout : stderr, "%s%s\n",
                     result.exitCode == 2 ? "sirenroute: replay refused: " : "", result.message.c_str());
        code = result.exitCode;
      } else if (headless) {
        code = runScenario(game, settings, numbers.fps, hooks);
      } else {
        sr::app::WindowRequest request = numbers.window;
        request.fullscreen = settings.has("--fullscreen");
        request.screenshot = settings.get("--screenshot");
        std::string scene = settings.has("--scene") ? settings.get("--scene") : game.firstScene();
        if (recorder) recorder->note("start " + scene);
        code = game.runWindowed(scene, request);
      }
      if (recorder) {
        if (std::string why = recorder->finish(settings.get("--record"), game.store()); !why.empty())
          code = fail(1, why);
      }
    }
  } catch (const sr::PrefStoreError& e) {
    code = fail(kExitStoreUnusable, e.what());
  } catch (const std::invalid_argument& e) {
    code = fail(2, e.what());
  }
  sr::Log::removeSink(stdoutSink);
  if (logFileSink >= 0) sr::Log::removeSink(logFileSink);
  return code;
}
