#pragma once
// Recorded runs: a text file of everything a run took in (the seed, the
// content's hash, the scene starts, preference writes, interface presses,
// every input line and every frame's delta) and what it ended with (scene,
// frame count, every stored value, a hash of every object's pose). Replaying
// feeds it all again on the same frames and compares the ending.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/scenario/scenario.h"

namespace sr::app {

// Objects of the window's own (the ad card layer) carry this tag; a run's
// ending leaves them out, so that a windowed and a headless run compare.
inline constexpr const char* kAppOverlayTag = "AppOverlay";

// FNV-1a over every file of the content folder (relative paths, sorted, and bytes).
std::string contentHash(const std::filesystem::path& dir);
// The first screen size a recording names, if any.
std::optional<std::pair<int, int>> recordedScreen(const std::string& text);
// What a run ended with, as the recording's closing lines.
std::vector<std::string> outcomeLines(World& world, const CachedPrefStore& store);

class Recorder {
 public:
  Recorder(World& world, const std::string& contentHash, std::uint64_t seed);
  ~Recorder();
  // Wraps the scenario hooks so that their starts, presses and writes are recorded.
  void wrap(scenario::Hooks& hooks);
  void note(const std::string& line) { lines_.push_back(line); }
  // Writes the file with the outcome; an error message, or empty.
  std::string finish(const std::filesystem::path& file, const CachedPrefStore& store);

 private:
  World& world_;
  std::vector<std::string> lines_;
  int screenW_ = 0, screenH_ = 0;
};

struct ReplayResult {
  int exitCode = 0;  // 0 the same ending, 1 a different one, 2 refused
  std::string message;
};

// Plays a recording back frame by frame, headless or in a window.
class ReplayPlayer {
 public:
  // Reads the recording; a refusal (exit 2) when it is not one, is cut short or
  // was made against other content. Seeds the shared generator.
  static std::optional<ReplayResult> check(const std::string& text, const std::string& contentHash);
  // Reads the text where it stands: it must outlive the player.
  ReplayPlayer(World& world, std::string_view text, scenario::Hooks hooks);
  // Runs the lines up to the next frame and answers its delta; none when the
  // recording is over or went wrong (result() says which).
  std::optional<double> next();
  // Compares the ending with the recorded one (after next() answered none).
  ReplayResult result(const CachedPrefStore& store);
  bool finished() const { return stopped_.has_value(); }

 private:
  // The next line, counted in at_; none after the last.
  std::optional<std::string_view> readLine();

  World& world_;
  scenario::Hooks hooks_;
  std::string_view text_;
  std::size_t pos_ = 0;  // where the next line starts
  std::size_t at_ = 0;   // the number of the line read last
  std::optional<ReplayResult> stopped_;
};

// Plays the recording headless on `world` (its store fresh); hooks give starts and presses.
ReplayResult replay(World& world, const CachedPrefStore& store, const std::string& text, const std::string& contentHash,
                    scenario::Hooks& hooks);

}  // namespace sr::app
