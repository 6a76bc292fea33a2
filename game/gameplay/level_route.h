#pragma once
// The pieces of the level being played in the order a driver meets them, for
// the scenario word `autodrive route`: the checkpoint and stone-gate chains as
// they link, the extra-time gates and collectibles slotted in where they cost
// the least detour, and the goal last.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace sr::game {

// Empty, with the reason in error, when no level is running.
std::vector<SceneObject*> levelRoute(const Vec3& from, std::string& error);

}  // namespace sr::game
