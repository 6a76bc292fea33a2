#pragma once
// The one way coins change hands: every payout and purchase goes through here,
// on the balance "TotalCoins".
#include <cstdint>

namespace sr::game {

// Adds `amount` (negative to spend) to the balance as readCoinBalance reads it
// (a damaged balance is warned about and counts as 0). Not checked against the
// balance: a purchase checks what it can afford before it spends.
void addCoins(std::int32_t amount);

// Stores `balance` as the whole coin balance (a purchase that read and
// validated the balance itself).
void setCoins(std::int32_t balance);

}  // namespace sr::game
