#pragma once
// The level session: which level of which environment a gameplay scene plays,
// and what its completion stores. The level controller's bound operations call
// these; the triggers reach them through the controller.
#include <cstddef>

namespace sr::game {

struct EnvironmentRecord;

namespace level_session {

// Coins a completed level pays.
inline constexpr int kCompletionReward = 500;

// The level to play: the stored selection of a known environment (0 for any
// other), or 0 with one warning when the level records or the environment's
// start poses do not reach it.
int startLevel(int environment, bool knownEnvironment, const EnvironmentRecord* record, std::size_t levelCount);

// Stores a completed level as one change: its best time (not in free mode, and
// only with a tracker), the reward, and the next level unlocked when this was
// the furthest one and another follows.
void storeCompletion(int environment, int level, bool freeMode);

}  // namespace level_session
}  // namespace sr::game
