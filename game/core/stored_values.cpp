#include "game/core/stored_values.h"

#include "engine/core/concat.h"
#include "engine/prefs/pref_store.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

namespace {
// A text read of a number answers its fallback, so a fallback nobody stores
// tells a text value from a numeric or missing one.
constexpr std::string_view kNoText = "\x1f(not text)\x1f";
}  // namespace

StoredInt readStoredInt(std::string_view key, std::int32_t fallback) {
  PrefStore& store = Prefs::current();
  std::string text = store.getString(key, kNoText);
  if (text != kNoText) {
    return {fallback, concat({"\"", key, "\" holds the text \"", text, "\" where a number belongs; read as ",
                              std::to_string(fallback)})};
  }
  return {store.getInt(key, fallback), {}};
}

StoredInt readCoinBalance() {
  const IntKey& key = keys::TotalCoins;
  StoredInt coins = readStoredInt(key.name, key.fallback);
  if (coins.problem.empty() && coins.value < 0) {
    coins.problem = concat({"\"", key.name, "\" holds a negative balance (", std::to_string(coins.value), "); read as ",
                            std::to_string(key.fallback)});
    coins.value = key.fallback;
  }
  return coins;
}

}  // namespace sr::game
