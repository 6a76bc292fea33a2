/*
 * Sells a vehicle for coins and restores its lock state from the stored key. Purchase goes by
 * islocked and does not read the key itself, so Unlock has to run first, or an owned vehicle would
 * be charged again.
 */
#include "game/garage/VehicleLockController.h"

#include "engine/core/log.h"
#include "game/core/coins.h"
#include "game/core/prefs_keys.h"
#include "game/core/stored_values.h"

namespace sr::game {

std::string VehicleLockController::ownershipKey() const { return vehicleOwnershipKey(jeepNumer, prefix, id); }

bool VehicleLockController::Purchase() {
  const std::string key = ownershipKey();
  if (!islocked) {
    Log::warning("Vehicle " + key + " is already unlocked; nothing to buy");
    return false;
  }
  StoredInt balance = readCoinBalance();
  if (!balance.problem.empty()) Log::warning(balance.problem);
  // A balance equal to the price is enough: 500 coins buy a vehicle priced 500 and leave 0.
  if (balance.value < price) {
    Log::warning("Not enough coins for vehicle " + key + ": " + std::to_string(balance.value) + " of " +
                 std::to_string(price));
    return false;
  }
  totalCoins = balance.value - price;
  {
    // Coins and ownership are one purchase: stored together or not at all.
    PrefBatch purchase;
    setCoins(totalCoins);
    Prefs::current().setInt(key, 1);
  }
  Log::info("Vehicle Lock Controller ... " + key);
  islocked = false;
  if (SceneObject* icon = LockIcon.tryGet()) icon->setActive(false);
  return true;
}

void VehicleLockController::Unlock() {
  Log::info("Cheking lock unlock......");
  StoredInt owned = readStoredInt(ownershipKey(), 0);
  if (!owned.problem.empty()) Log::warning(owned.problem);
  // This check can clear the lock but never sets it: with 0 or 2 stored, islocked keeps its
  // current value.
  if (owned.value == 1) {
    islocked = false;
    if (SceneObject* icon = LockIcon.tryGet()) icon->setActive(false);
  }
}

}  // namespace sr::game
