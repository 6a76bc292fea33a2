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
#include <vector>

#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/scenario/scenario.h"

namespace sr::app {

// FNV-1a over every file of the content folder (relative paths, sorted, and bytes).
std::string contentHash(const std::filesystem::path& dir);
// What a run ended with, as the recording's closing lines.
std::vector<std::string> outcomeLines(World& world, const CachedPrefStore& store);

class Recorder {
 public:
  Recorder(World& world, std::string contentHash, std::uint64_t seed);
  ~Recorder();
  // Wraps the scenario hooks so that their starts, presses and writes are recorded.
  void wrap(scenario::Hooks& hooks);
  void note(const std::string& line) { lines_.push_back(line); }
  // Writes the file with the outcome; an error message, or empty.
  std::string finish(const std::filesystem::path& file, const CachedPrefStore& store);

 private:
  World& world_;
  std::vector<std::string> lines_;
};

struct ReplayResult {
  int exitCode = 0;  // 0 the same ending, 1 a different one, 2 refused
  std::string message;
};

// Plays the recording headless on `world` (its store fresh); hooks give starts and presses.
ReplayResult replay(World& world, const CachedPrefStore& store, const std::string& text,
                    const std::string& contentHash, scenario::Hooks& hooks);

}  // namespace sr::app
