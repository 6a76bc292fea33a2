/*
 * Keeps one reset per state address and runs them in the order they were added.
 */
#include "game/core/process_state.h"

#include <mutex>
#include <utility>
#include <vector>

namespace sr::game::process_state {
namespace {

struct Entry {
  const void* key;
  std::function<void()> reset;
};

std::mutex& lock() {
  static std::mutex m;
  return m;
}

std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

void add(const void* key, std::function<void()> reset) {
  std::lock_guard<std::mutex> guard(lock());
  auto& list = entries();
  for (const Entry& e : list) {
    if (e.key == key) return;
  }
  list.push_back({key, std::move(reset)});
}

// Runs the resets on a copy, outside the lock: one that calls add would otherwise block on the
// mutex its own thread holds.
void clear() {
  std::vector<Entry> list;
  {
    std::lock_guard<std::mutex> guard(lock());
    list = entries();
  }
  for (const Entry& e : list) e.reset();
}

}  // namespace sr::game::process_state
