#pragma once
// Reads of the stored integers a player's progress rests on (coins, ownership) that hold up against a hand-edited or
// damaged store: a value of the wrong kind or a negative balance is reported
// and read as the key's default; the stored value itself is left as it is.
#include <cstdint>
#include <string>
#include <string_view>

namespace sr::game {

struct StoredInt {
  std::int32_t value = 0;
  // Empty when the stored value was usable; otherwise the warning to give.
  std::string problem;
};

// An integer key: a text value reads as the fallback, with a problem naming it.
StoredInt readStoredInt(std::string_view key, std::int32_t fallback);

// The coin balance "TotalCoins": text or a negative balance reads as 0. Every
// coin change starts from this read (coins.h).
StoredInt readCoinBalance();

}  // namespace sr::game
