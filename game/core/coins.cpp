/*
 * Writes the coin balance; a stored balance of -50 reads as 0 with a warning, so adding 30 stores
 * 30.
 */
#include "game/core/coins.h"

#include "engine/core/log.h"
#include "game/core/prefs_keys.h"
#include "game/core/stored_values.h"

namespace sr::game {

void addCoins(std::int32_t amount) {
  StoredInt balance = readCoinBalance();
  if (!balance.problem.empty()) Log::warning(balance.problem);
  keys::TotalCoins.set(balance.value + amount);
}

void setCoins(std::int32_t balance) { keys::TotalCoins.set(balance); }

}  // namespace sr::game
