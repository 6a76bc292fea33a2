#pragma once
// The one reader of the stored vehicle index ("SelectedVehicle") for code that
// picks from a per-vehicle list: the spawn, the rear camera and the level-end
// scene all agree on which vehicle is meant.
#include <cstddef>

namespace sr::game {

// The stored vehicle index when `count` vehicles are offered. An index outside
// 0..count-1 is warned about once per `warned` flag (the caller's, so each
// scene warns once) and reads as 0, the first vehicle.
int chosenVehicle(std::size_t count, bool& warned);

}  // namespace sr::game
