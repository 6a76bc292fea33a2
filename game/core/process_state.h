#pragma once
// The game's process-wide state in one list: every static that outlives a
// world (a manager's instance, a shared texture, the collectibles' shared
// count) registers how to clear itself, so a new world can start as a fresh
// run does. The game clears nothing during a run; tests clear before each world.
#include <functional>

namespace sr::game::process_state {

// Adds the reset of the state at `key` (its address); adding the same key
// again keeps the first reset.
void add(const void* key, std::function<void()> reset);

// Runs every registered reset.
void clear();

}  // namespace sr::game::process_state
