#pragma once
// A store that remembers every write it is asked to make, one entry per
// transaction: one event the player sees must be one entry.
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/prefs/pref_store.h"

namespace sr::test {

class CommitLog final : public CachedPrefStore {
 public:
  using Keys = std::set<std::string>;
  std::vector<Keys> commits;

 protected:
  void commit(std::span<const PrefChange> changes) noexcept override {
    Keys keys;
    for (const PrefChange& c : changes) keys.insert(std::string(c.key));
    commits.push_back(std::move(keys));
  }
};

}  // namespace sr::test
