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
#ifdef SR_HAS_GAME
#include "game/core/prefs_keys.h"
#include "game/gameplay/Timer.h"
#include "game/gameplay/UserLevelRun.h"
#include "game/gameplay/UserLevels.h"
#endif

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
#ifdef SR_HAS_GAME
  // The levels players added, in the data folder named (else the player's): each broken one named with its field.
  if (dir.empty() || s.has("--data-dir")) {
    std::filesystem::path levels;
    try {
      levels = sr::resolveDataDir(s.has("--data-dir") ? s.get("--data-dir") : std::string()) / "levels";
    } catch (const std::exception&) {
    }
    std::size_t good = 0;
    for (int e = 0; e < 3 && !levels.empty(); ++e) good += sr::game::loadUserLevels(levels, e, assetProblems).size();
    if (good > 0) std::printf("%zu added level(s) in %s are valid\n", good, levels.string().c_str());
  }
#endif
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
  // Empty when --seed is absent, which is not the same as a seed of 0.
  std::optional<std::uint64_t> seed;
  // Only scenario runs use this; the frame-rate cap of a window is window.maxFps.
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
    // An empty path means the folder is not ours to delete, as with --data-dir or the player's
    // store.
    if (path.empty()) return;
    // Without the error code a failed removal would throw out of a destructor and end the process.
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
      // Only a folder made here is handed over for removal.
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

int runScenario(sr::app::Game& game, const sr::app::Settings& s, double fps, const sr::scenario::Hooks& hooks) {
  const std::string file = s.get("--scenario");
  std::string script;
  if (std::string why = sr::readWholeFile(file, script, kMaxScriptBytes); !why.empty())
    return fail(2, "scenario " + file + " " + why);
  sr::scenario::Options run;
  run.fps = fps;  // the script's own `fps` overrides it
  return sr::scenario::run(game.world(), script, hooks, stdout, stderr, run).exitCode;
}

// What a run does once its settings are read.
struct RunPlan {
  bool headless = false;
  bool listOnly = false;  // --notifications
  bool recording = false;
  bool replaying = false;
  std::filesystem::path content;
  Numbers numbers;
  std::string replayText;
};

// Why the modes asked for cannot go together, if they cannot.
std::optional<std::string> conflictingModes(const sr::app::Settings& s) {
  const bool replaying = s.has("--replay");
  const bool recording = s.has("--record");
  if (replaying && (recording || s.has("--scenario")))
    return "--replay plays a recording alone (no --record or --scenario)";
  // The replay starts from a fresh store; a run on another could not be reproduced.
  if ((recording || replaying) && s.has("--data-dir"))
    return std::string(recording ? "--record" : "--replay") + " runs on a fresh store; leave out --data-dir";
  if (s.has("--headless") && !replaying && !s.has("--scenario")) return "--headless needs --scenario FILE";
  return std::nullopt;
}

int reportReplay(const sr::app::ReplayResult& result) {
  std::fprintf(result.exitCode == 0 ? stdout : stderr, "%s%s\n",
               result.exitCode == 2 ? "sirenroute: replay refused: " : "", result.message.c_str());
  return result.exitCode;
}

// A replay in a window: its frames from the file, in the window it was recorded in unless another is asked for.
int replayInWindow(sr::app::Game& game, const sr::app::Settings& s, const RunPlan& plan,
                   const sr::scenario::Hooks& hooks) {
  if (auto refused = sr::app::ReplayPlayer::check(plan.replayText, sr::app::contentHash(plan.content)))
    return reportReplay(*refused);
  sr::app::ReplayPlayer player(game.world(), plan.replayText, hooks);
  sr::app::WindowRequest request = plan.numbers.window;
  if (auto size = sr::app::recordedScreen(plan.replayText); size && !s.has("--size")) {
    request.width = std::clamp(size->first, kMinWindowSide, kMaxWindowSide);
    request.height = std::clamp(size->second, kMinWindowSide, kMaxWindowSide);
  }
  request.fullscreen = s.has("--fullscreen");
  request.screenshot = s.get("--screenshot");
  request.scriptedFrames = [&player] { return player.next(); };
  int code = game.runWindowed(game.firstScene(), request);
  sr::app::ReplayResult result = player.result(game.store());
  // A screenshot ends the window early on purpose: nothing to compare then.
  if (s.has("--screenshot") && !player.finished()) result = {0, "the replay stopped for the screenshot"};
  int compared = reportReplay(result);
  return code != 0 ? code : compared;
}

int playInWindow(sr::app::Game& game, const sr::app::Settings& s, const RunPlan& plan, sr::app::Recorder* recorder) {
  sr::app::WindowRequest request = plan.numbers.window;
  request.fullscreen = s.has("--fullscreen");
  request.screenshot = s.get("--screenshot");
  std::string scene = s.has("--scene") ? s.get("--scene") : game.firstScene();
  if (recorder) recorder->note("start " + scene);
  return game.runWindowed(scene, request);
}

// Plays, replays or runs the scenario the settings ask for, recording it when asked.
int runGame(sr::app::Game& game, const sr::app::Settings& s, const RunPlan& plan) {
  game.openContent(plan.content);
  std::unique_ptr<sr::app::Recorder> recorder;
  sr::scenario::Hooks hooks = game.scenarioHooks();
  if (plan.recording) {
    recorder =
        std::make_unique<sr::app::Recorder>(game.world(), sr::app::contentHash(plan.content), *plan.numbers.seed);
    recorder->wrap(hooks);
  }
  int code = 0;
  if (plan.replaying && !plan.headless) {
    code = replayInWindow(game, s, plan, hooks);
  } else if (plan.replaying) {
    code = reportReplay(
        sr::app::replay(game.world(), game.store(), plan.replayText, sr::app::contentHash(plan.content), hooks));
  } else if (plan.headless) {
    code = runScenario(game, s, plan.numbers.fps, hooks);
  } else {
    code = playInWindow(game, s, plan, recorder.get());
  }
  if (recorder) {
    if (std::string why = recorder->finish(s.get("--record"), game.store()); !why.empty()) code = fail(1, why);
  }
  return code;
}

#ifdef SR_HAS_GAME
// Plays an added level headless on a fresh store, driven by the scenario
// runner's autodrive through its route, and says how much of the countdown was left.
int checkLevel(const sr::app::Settings& s, const std::filesystem::path& content) {
  const std::filesystem::path file = std::filesystem::absolute(s.get("--check-level"));
  auto environment = sr::game::userLevelEnvironment(file.parent_path().filename().string());
  if (!environment)
    return fail(2, file.string() + ": an added level lives in a folder named village, track or terrain (its map)");
  std::string text;
  if (std::string why = sr::readWholeFile(file, text, sr::game::kMaxUserLevelBytes); !why.empty())
    return fail(1, file.string() + " " + why);
  std::vector<std::string> problems;
  auto level = sr::game::parseUserLevel(text, file, *environment, problems);
  for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (!level) return 1;
  sr::app::RunOptions options;
  options.headless = true;
  options.mute = true;
  TemporaryFolder temp;
  try {
    options.dataDir = sr::makeTempDataDir();
  } catch (const std::exception& e) {
    return fail(kExitStoreUnusable, e.what());
  }
  options.temporaryDataDir = true;
  temp.path = options.dataDir;
  options.cacheDir = sr::userCacheDir();
  // Generous: a level the autodrive cannot finish fails at its first unreachable target anyway.
  const int within = static_cast<int>(level->countdown) + 120;
  const std::string script = "start GamePlay\nframes 2\nexpect field UserLevelRun.playing true\nautodrive route\n"
                             "until active @GameController.gameCompleteScreen true within " + std::to_string(within) +
                             "\nexpect active @GameController.gameFailedScreen false\n";
  int code = 1;
  try {
    sr::app::Game game(options);
    game.openContent(content);
    sr::game::keys::EnvironmentType.set(*environment);
    sr::game::keys::FreeMode.set(0);
    sr::game::keys::UserLevelFile.set(file.string());
    sr::scenario::Hooks hooks = game.scenarioHooks();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> quiet(std::fopen("/dev/null", "w"), &std::fclose);
    auto result = sr::scenario::run(game.world(), script, hooks, quiet ? quiet.get() : stdout, stderr, {});
    code = result.exitCode;
    float left = sr::game::Timer::Instance ? sr::game::Timer::Instance->currentTime() : 0.0f;
    if (code == 0)
      std::printf("%s: \"%s\" completed by autodrive with %.1f s of %.0f s left\n", file.string().c_str(),
                  level->name.c_str(), static_cast<double>(left), static_cast<double>(level->countdown));
    else
      std::fprintf(stderr, "%s: \"%s\" was not completed by autodrive\n", file.string().c_str(), level->name.c_str());
  } catch (const std::exception& e) {
    code = fail(2, e.what());
  }
  return code;
}
#endif

void listNotifications(sr::app::Game& game) {
  auto lines = game.pendingNotifications();
  if (lines.empty()) std::printf("no pending notifications\n");
  for (const auto& l : lines) std::printf("%s\n", l.c_str());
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
#ifdef SR_HAS_GAME
  if (settings.has("--check-level")) {
    ContentLookup found = contentDir(settings);
    if (found.dir.empty()) return noContent(found);
    return checkLevel(settings, found.dir);
  }
#endif

  if (auto conflict = conflictingModes(settings)) return fail(2, *conflict);
  RunPlan plan;
  plan.replaying = settings.has("--replay");
  plan.recording = settings.has("--record");
  plan.headless = settings.has("--headless");
  plan.listOnly = settings.has("--notifications");
  try {
    plan.numbers = readNumbers(settings);
  } catch (const sr::app::SettingError& e) {
    return fail(2, e.what());
  }
  ContentLookup found = contentDir(settings);
  if (!plan.listOnly && found.dir.empty()) return noContent(found);
  plan.content = found.dir;
  std::error_code ec;
  if (!plan.listOnly && !std::filesystem::is_directory(plan.content, ec))
    return fail(2, "--content: " + plan.content.string() + " is not a folder");
  // A recording always knows its seed: the clock's when none is given.
  if (plan.recording && !plan.numbers.seed)
    plan.numbers.seed = static_cast<std::uint64_t>(std::random_device{}()) & 0x7fffffffffffull;
  if (plan.numbers.seed) sr::Random::seed(*plan.numbers.seed);
  if (plan.replaying) {
    const std::string file = settings.get("--replay");
    if (std::string why = sr::readWholeFile(file, plan.replayText, kMaxRecordingBytes); !why.empty())
      return fail(2, "recording " + file + " " + why);
  }

  sr::app::RunOptions options;
  options.headless = plan.headless || plan.listOnly;
  options.moduleFlags = settings.passthrough();
  options.mute = settings.has("--mute");
  options.identity = identity;
  TemporaryFolder temp;
  // A recording starts from a fresh store, as its replay does.
  if (int code = chooseDataDir(settings, plan.headless || plan.recording || plan.replaying, options, temp)) return code;

  // Listing reminders is a query, not a run worth a log of its own.
  RunFiles files = runFiles(settings, options, !plan.listOnly);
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
    if (plan.listOnly) listNotifications(game);
    else code = runGame(game, settings, plan);
  } catch (const sr::PrefStoreError& e) {
    code = fail(kExitStoreUnusable, e.what());
  } catch (const std::invalid_argument& e) {
    code = fail(2, e.what());
  }
  sr::Log::removeSink(stdoutSink);
  if (logFileSink >= 0) sr::Log::removeSink(logFileSink);
  return code;
}
