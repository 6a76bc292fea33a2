#pragma once
// Every preference key the game stores, with its kind and the default its readers
// pass. All game code reads and writes through these; no key is spelled twice.
// docs/preferences.md lists them with their meanings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/pref_store.h"

namespace sr::game {

struct IntKey {
  std::string_view name;
  std::int32_t fallback = 0;
  std::int32_t get() const { return Prefs::current().getInt(name, fallback); }
  std::int32_t get(std::int32_t otherDefault) const { return Prefs::current().getInt(name, otherDefault); }
  void set(std::int32_t value) const { Prefs::current().setInt(name, value); }
};

struct FloatKey {
  std::string_view name;
  float fallback = 0.0f;
  float get() const { return Prefs::current().getFloat(name, fallback); }
  void set(float value) const { Prefs::current().setFloat(name, value); }
};

struct TextKey {
  std::string_view name;
  std::string_view fallback;
  std::string get() const { return Prefs::current().getString(name, fallback); }
  void set(std::string_view value) const { Prefs::current().setString(name, value); }
};

namespace keys {
// Progress per environment (see EnvironmentKeys below for the per-environment sets).
inline constexpr IntKey EnvironmentType{"EnvironmentType", 0};
inline constexpr IntKey SelectedLevel{"SelectedLevel", 0};
inline constexpr IntKey SelectedLevelNew{"SelectedLevelNew", 0};
inline constexpr IntKey SelectedLevelNew2{"SelectedLevelNew2", 0};
inline constexpr IntKey UnlockedLevelsCount{"UnlockedLevelsCount", 0};
inline constexpr IntKey UnlockedLevelsCountNew{"UnlockedLevelsCountNew", 0};
inline constexpr IntKey UnlockedLevelsTerrainCountNew{"UnlockedLevelsTerrainCountNew", 0};
inline constexpr IntKey TotalLevels{"TotalLevels", 0};
inline constexpr IntKey TotalLevelsNew{"TotalLevelsNew", 0};
inline constexpr IntKey TotalTerrainLevelsNew{"TotalTerrainLevelsNew", 0};
// The gameplay buttons limit the next level with a default of ten levels.
inline constexpr std::int32_t kNextLevelTotalDefault = 10;

// Choices handed from the menus to the gameplay scene.
inline constexpr IntKey SelectedVehicle{"SelectedVehicle", 0};
inline constexpr IntKey FreeMode{"FreeMode", 0};
inline constexpr IntKey WeatherType{"WeatherType", 0};
inline constexpr IntKey SelectedSeason{"SelectedSeason", 0};
inline constexpr IntKey CurrentCar{"CurrentCar", 0};

// Coins.
inline constexpr IntKey TotalCoins{"TotalCoins", 0};

// Settings.
inline constexpr IntKey CarControls{"CarControls", 0};
inline constexpr IntKey QualitySetting{"QualitySetting", 2};
// 1: the 3D view may draw below full resolution when frames run late (at quality 0 and 1).
inline constexpr IntKey DynamicResolution{"DynamicResolution", 1};
// Written as an integer by the mute toggles and as a float by the volume steps;
// the store answers a read of the other kind with the value converted.
inline constexpr FloatKey AudioStateLevel{"AudioState", 1.0f};
inline constexpr IntKey AudioStateMuted{"AudioState", 0};
inline constexpr IntKey Sound{"Sound", 1};

// Rate-us and advertising flags.
inline constexpr IntKey MainmenuRateusCount{"MainmenuRateusCount", 0};
inline constexpr IntKey GameplayRateUsCount{"GameplayRateUsCount", 0};
inline constexpr IntKey RemovedAds{"RemovedAds", 0};
inline constexpr IntKey AppOpen{"AppOpen", 0};

// Driving-screen guidance: the minimap's settings toggle (1 shown, 0 hidden).
inline constexpr IntKey MinimapShown{"MinimapShown", 1};
// The ghost of a level's best run raced on the driving screen (1) or not (0): the settings toggle.
inline constexpr IntKey GhostShown{"GhostShown", 1};

// The window: full screen (1) or not, and its size when not; the settings screen's
// display page and the F11 key write them, the next start opens so.
inline constexpr IntKey Fullscreen{"Fullscreen", 0};
inline constexpr IntKey WindowWidth{"WindowWidth", 1280};
inline constexpr IntKey WindowHeight{"WindowHeight", 720};

// An added level to play instead of the selected shipped one: its file ("" none).
inline constexpr TextKey UserLevelFile{"UserLevelFile", ""};

// Scene hand-over.
inline constexpr TextKey SceneToLoad{"SceneToLoad", "GamePlay"};
}  // namespace keys

// The key set of one environment: 0 big village map, 1 small racing track, 2 terrain map.
struct EnvironmentKeys {
  IntKey selectedLevel;
  IntKey unlockCounter;
  IntKey levelTotal;
};

// The set of environment e, or none for a value outside 0..2.
std::optional<EnvironmentKeys> environmentKeys(std::int32_t e);
// The set of environment e where every value other than 0 and 1 means the terrain map.
EnvironmentKeys environmentKeysOrTerrain(std::int32_t e);

// Best completion time of a level, in seconds of game time, kept as a float
// under "BestTime<environment>_<level>"; absent until the level is first completed.
inline constexpr std::string_view kBestTimePrefix = "BestTime";
std::string bestTimeKey(std::int32_t environment, std::int32_t level);

// A control the player rebound, kept as text per action (absent: the default):
// "KeyBinding<action>" the keys by name, space-separated ("W Up"; "" for none),
// "PadBinding<action>" the pad control's name ("A"; "" for none).
inline constexpr std::string_view kKeyBindingPrefix = "KeyBinding";
inline constexpr std::string_view kPadBindingPrefix = "PadBinding";
std::string keyBindingKey(std::string_view action);
std::string padBindingKey(std::string_view action);

// Ownership keys: "<jeepNumer><prefix><id>" for vehicles, "<prefix><id>" for items.
std::string vehicleOwnershipKey(std::int32_t jeepNumer, std::string_view prefix, std::int32_t id);
std::string itemOwnershipKey(std::string_view prefix, std::int32_t id);

}  // namespace sr::game
