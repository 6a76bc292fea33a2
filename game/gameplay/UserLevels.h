#pragma once
// Levels players write: one JSON file per level under
// <datadir>/levels/<environment>/ (village, track, terrain), read after the
// shipped levels. The format is in docs/levels.md; this reads and checks it,
// naming the file and the field of every fault, so a broken file is left out
// and never reaches the game.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace sr::game {

struct UserPose {
  Vec3 position{0.0f};
  float yaw = 0.0f;  // degrees about the vertical, 0 facing +z
};

struct UserTrigger {
  enum class Kind { Checkpoint, Stones, Time, Collectible, Goal };
  Kind kind = Kind::Checkpoint;
  UserPose pose;
  float seconds = 0.0f;           // time: added to the countdown
  std::vector<Vec3> stones;       // stones: where the stones drop
};

struct UserHazard {
  enum class Kind { Mud, Drum, Animal, Barrier };
  Kind kind = Kind::Mud;
  UserPose pose;
  Vec3 size{3.0f, 0.0f, 3.0f};   // mud: width and length (x, z)
  std::vector<Vec3> path;         // animal: the points it walks between
  float speed = 1.5f;             // animal: metres a second
};

struct UserLevel {
  std::filesystem::path file;
  int environment = 0;
  std::string name;
  std::string objective;
  float countdown = 60.0f;
  UserPose start;
  std::vector<UserTrigger> triggers;
  std::vector<UserHazard> hazards;
  bool traffic = false;  // the map's traffic drives while it is played
};

// The environment a levels folder stands for ("village" 0, "track" 1, "terrain" 2), or none.
std::optional<int> userLevelEnvironment(std::string_view folderName);
const char* userLevelFolder(int environment);

// Reads one level file's text; the problems, each "FILE: FIELD: why", go to `problems`.
std::optional<UserLevel> parseUserLevel(const std::string& text, const std::filesystem::path& file, int environment,
                                        std::vector<std::string>& problems);

// Every level file of an environment under `levelsFolder` (<datadir>/levels), in name order;
// broken ones are left out with their problems in `problems`.
std::vector<UserLevel> loadUserLevels(const std::filesystem::path& levelsFolder, int environment,
                                      std::vector<std::string>& problems);

// <datadir>/levels, set by the app once the store is open; empty: no added levels.
void setUserLevelsFolder(std::filesystem::path folder);
const std::filesystem::path& userLevelsFolder();
// The added levels' own progress: how many of a map's are open (1 at first), and each one's best time.
std::string addedUnlockKey(int environment);
std::string addedBestTimeKey(int environment, const std::filesystem::path& file);

// The largest level file read (a hand-written level is a few kilobytes).
inline constexpr std::size_t kMaxUserLevelBytes = 1u << 20;
inline constexpr std::size_t kMaxUserLevelItems = 500;

}  // namespace sr::game
