/*
 * Answers preference reads from a map in memory and passes each write to persist before the map
 * changes. The typed getters join find with the conversion rules in pref_value; the typed setters
 * wrap their value and share set. Prefs keeps one process-wide pointer to the store in use.
 */
#include "engine/prefs/pref_store.h"

#include <utility>

namespace sr {

std::int32_t CachedPrefStore::getInt(std::string_view key, std::int32_t fallback) const {
  return readPrefInt(find(key), fallback);
}

float CachedPrefStore::getFloat(std::string_view key, float fallback) const {
  return readPrefFloat(find(key), fallback);
}

std::string CachedPrefStore::getString(std::string_view key, std::string_view fallback) const {
  return readPrefText(find(key), fallback);
}

void CachedPrefStore::setInt(std::string_view key, std::int32_t value) { set(key, PrefValue(value)); }
void CachedPrefStore::setFloat(std::string_view key, float value) { set(key, PrefValue(value)); }
void CachedPrefStore::setString(std::string_view key, std::string_view value) {
  set(key, PrefValue(std::string(value)));
}

bool CachedPrefStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

std::optional<PrefKind> CachedPrefStore::kindOf(std::string_view key) const {
  const PrefValue* value = find(key);
  if (!value) return std::nullopt;
  return prefKindOf(*value);
}

const PrefValue* CachedPrefStore::find(std::string_view key) const {
  auto it = values_.find(key);
  // The pointer refers to the map's own entry, so a later set of the same key changes what it
  // shows.
  return it == values_.end() ? nullptr : &it->second;
}

void CachedPrefStore::set(std::string_view key, PrefValue value) {
  // Must come before the moves below, which leave value emptied of its text.
  persist(key, value);
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

PrefStore* Prefs::installed_ = nullptr;

PrefStore& Prefs::current() {
  if (installed_) return *installed_;
  static MemoryPrefStore fallback;
  return fallback;
}

void Prefs::setCurrent(PrefStore* store) { installed_ = store; }

// previous_ is saved before the body replaces installed_. Nested scopes must end in reverse order
// to restore correctly.
Prefs::Scope::Scope(PrefStore& store) : previous_(installed_) { installed_ = &store; }
Prefs::Scope::~Scope() { installed_ = previous_; }

}  // namespace sr
