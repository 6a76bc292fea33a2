/*
 * Keeps preferences in a map that answers reads, and passes changes on to the subclass through
 * commit. The typed setters meet in one private set, which commits at once, or, while a batch is
 * open, records the replaced value in an undo list shared by nested batches. Ending the outermost
 * batch turns that list into one commit; abandoning a batch replays its part backwards. The batch
 * guard picks between the two when its scope ends.
 */
#include "engine/prefs/pref_store.h"

#include <exception>
#include <unordered_set>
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

// The pointer outlives later inserts, since the map's elements do not move, but not the removal of
// its key by abandonBatch.
const PrefValue* CachedPrefStore::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void CachedPrefStore::set(std::string_view key, PrefValue value) {
  auto it = values_.find(key);
  // Recorded before the overwrite below; nullopt marks a key that did not exist, which abandoning
  // erases again.
  if (!batchStarts_.empty()) {
    undo_.push_back({std::string(key), it == values_.end() ? std::nullopt : std::optional<PrefValue>(it->second)});
  }
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    it = values_.emplace(std::string(key), std::move(value)).first;
  }
  if (batchStarts_.empty()) {
    const PrefChange change{it->first, &it->second};
    commit(std::span<const PrefChange>(&change, 1));
  }
}

// With two sets already made in an outer batch, the starts become {0, 2}, so an inner abandon
// stops at entry 2.
void CachedPrefStore::beginBatch() { batchStarts_.push_back(undo_.size()); }

void CachedPrefStore::endBatch() {
  if (batchStarts_.empty()) return;
  batchStarts_.pop_back();
  // An inner batch's undo entries stay, so abandoning the outer one still reverts them.
  if (!batchStarts_.empty()) return;
  // Every key the batch touched, once, with the value it holds now; a key a
  // nested abandon took back out of the map has nothing to write.
  std::vector<PrefChange> changes;
  std::unordered_set<std::string_view> seen;
  for (const Undo& entry : undo_) {
    if (!seen.insert(entry.key).second) continue;
    auto it = values_.find(entry.key);
    if (it != values_.end()) changes.push_back({it->first, &it->second});
  }
  if (!changes.empty()) commit(changes);
  undo_.clear();
}

void CachedPrefStore::abandonBatch() {
  if (batchStarts_.empty()) return;
  const std::size_t start = batchStarts_.back();
  batchStarts_.pop_back();
  // Newest first, so a key set from 5 to 7 to 9 goes back to 7, then 5.
  while (undo_.size() > start) {
    Undo& entry = undo_.back();
    if (entry.previous) {
      values_.insert_or_assign(entry.key, std::move(*entry.previous));
    } else if (auto it = values_.find(entry.key); it != values_.end()) {
      values_.erase(it);
    }
    undo_.pop_back();
  }
  // What an outer batch set before this one stays and is written when it ends.
  if (batchStarts_.empty()) undo_.clear();
}

PrefBatch::PrefBatch() : PrefBatch(Prefs::current()) {}

// The count is compared later rather than tested for zero, so a batch opened during unwinding can
// still end normally.
PrefBatch::PrefBatch(PrefStore& store) : store_(store), exceptions_(std::uncaught_exceptions()) { store_.beginBatch(); }

PrefBatch::~PrefBatch() {
  if (std::uncaught_exceptions() > exceptions_) {
    store_.abandonBatch();
  } else {
    store_.endBatch();
  }
}

PrefStore* Prefs::installed_ = nullptr;

PrefStore& Prefs::current() {
  if (installed_) return *installed_;
  static MemoryPrefStore fallback;
  return fallback;
}

void Prefs::setCurrent(PrefStore* store) { installed_ = store; }

Prefs::Scope::Scope(PrefStore& store) : previous_(installed_) { installed_ = &store; }
// Scopes must end in reverse order of creation, or an older store pointer comes back.
Prefs::Scope::~Scope() { installed_ = previous_; }

}  // namespace sr
