#pragma once
// Key names kept as static fields for scene data and tools. The game reads and
// writes every key through the typed keys of prefs_keys.h, never through here;
// a test checks the two spellings agree.
#include <string>

namespace sr::game {

class GameConstants {
 public:
  GameConstants() = default;
  static inline const std::string Sound = "Sound";
  static inline const std::string Music = "Music";
  static inline const std::string isFreeMode = "isFreeMode";
  static inline const std::string TotalLevels = "TotalLevels";
  static inline const std::string TotalCoins = "TotalCoins";
  static inline const std::string SelectedLevel = "SelectedLevel";
  static inline const std::string UnlockedLevels = "UnlockedLevels";
  static inline const std::string SelectedSeason = "SelectedSeason";
  static inline const std::string SelectedVehicle = "SelectedVehicle";
  static inline const std::string SelectedEnvironment = "SelectedEnvironment";
};

}  // namespace sr::game
