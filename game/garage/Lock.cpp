/*
 * Reads an item's stored flag whenever it is enabled and sets it on purchase; no coins are charged
 * here.
 */
#include "game/garage/Lock.h"

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "game/core/prefs_keys.h"
#include "game/core/stored_values.h"

namespace sr::game {

void Lock::onEnabled() {
  StoredInt owned = readStoredInt(itemOwnershipKey(prefix, id), 0);
  if (!owned.problem.empty()) Log::warning(owned.problem);
  Log::info("What is prefix: " + prefix);
  Log::info("what is unlocked: " + std::to_string(owned.value));
  // Only 0 means locked: a stored 1, 2 or -1 all count as owned.
  isLock = owned.value == 0;
}

void Lock::Purchased() {
  Log::info("prefix " + prefix + " id " + std::to_string(id));
  Prefs::current().setInt(itemOwnershipKey(prefix, id), 1);
  isLock = false;
}

}  // namespace sr::game
