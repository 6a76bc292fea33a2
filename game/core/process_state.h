#pragma once
// The game's process-wide state in one list: every static that outlives a
// world (a manager's instance, a shared texture, the collectibles' shared
// count) registers how to clear itself, so a new world can start as a fresh
// run does. The game clears nothing during a run; tests clear before each world.
namespace sr::game::process_state {

using Reset = void (*)();

// Adds one piece of state's reset; the same reset added again is kept once.
void add(Reset reset);

// Runs every registered reset.
void clear();

}  // namespace sr::game::process_state
