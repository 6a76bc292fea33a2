#pragma once
// Scene names of the chain, exact and case-sensitive, and the two ways a
// screen changes scene. Every scene change of the game goes through these.
#include <string_view>

namespace sr::game::scenes {

inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view Loading = "Loading";
inline constexpr std::string_view VehicleSelection = "VehicleSelection";
inline constexpr std::string_view LevelSelection = "LevelSelection";
inline constexpr std::string_view GamePlay = "GamePlay";

// Loads `name` at the end of this frame, with no loading screen between.
void go(std::string_view name);

// Stores the target under "SceneToLoad" and loads the loading scene (`loading`,
// the chain's own unless the settings name another), which takes it from there.
void handOver(std::string_view target, std::string_view loading = Loading);

}  // namespace sr::game::scenes
