#include "game/core/coins.h"

#include "game/core/prefs_keys.h"

namespace sr::game {

void addCoins(std::int32_t amount) { keys::TotalCoins.set(keys::TotalCoins.get() + amount); }

void setCoins(std::int32_t balance) { keys::TotalCoins.set(balance); }

}  // namespace sr::game
