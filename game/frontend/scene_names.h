#pragma once
// Scene names of the chain, exact and case-sensitive.
#include <string_view>

namespace sr::game::scenes {

inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view Loading = "Loading";
inline constexpr std::string_view VehicleSelection = "VehicleSelection";
inline constexpr std::string_view LevelSelection = "LevelSelection";
inline constexpr std::string_view GamePlay = "GamePlay";

// Stores the target under "SceneToLoad" and loads the loading scene, which takes it from there.
void handOver(std::string_view target);

}  // namespace sr::game::scenes
