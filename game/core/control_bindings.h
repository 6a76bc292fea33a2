#pragma once
// The controls a player can change: the vehicle's five driving actions
// (engine/physics/vehicle.h) and the game's own, each with up to two keys and
// one pad control, kept in the store per action ("KeyBinding<action>",
// "PadBinding<action>", prefs_keys.h) and read again by every scene that
// drives. Plus how the screens name them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"

namespace sr::game::controls {

inline constexpr const char* kSiren = "Siren";
inline constexpr const char* kHorn = "Horn";
inline constexpr const char* kCamera = "Camera";
inline constexpr const char* kPause = "Pause";
// Offered when the vehicle is stuck: puts it on the nearest road.
inline constexpr const char* kBackOnTheRoad = "BackOnTheRoad";

// Defines every action with its defaults (keeping what is bound now).
void defineActions(InputBindings& bindings);
// Defines them and binds what the store holds; a stored value naming no known
// key or pad control leaves that part at its default, with a warning.
void applyStored(Input& input);
// Stores every action as it is bound now (a rebinding may have unbound another).
void storeAll(const InputBindings& bindings);
// Every action back to its defaults, stored.
void resetAll(Input& input);

// Keys that stay what they are: Escape is the back key, P the lights and music switch.
bool isReservedKey(Key key);

// How the screens name things: "ACCELERATE", "W", "UP", "SPACE", "NUM 5"; "RT", "LT", "A", "START", "L STICK LEFT".
std::string actionLabel(std::string_view action);
std::string keyLabel(Key key);
std::string padLabel(PadControl control);
// "W / UP", "SPACE", "-" when unbound.
std::string keysLabel(const ActionBinding& binding);
// The controls as bound now, four short lines for the pause screen's card:
// "W / UP: accelerate    S / DOWN: brake, reverse", ..., and the pad's.
std::string legend(const InputBindings& bindings);

}  // namespace sr::game::controls
