#include "game/core/process_state.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace sr::game::process_state {
namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}

std::vector<Reset>& resets() {
  static std::vector<Reset> list;
  return list;
}

}  // namespace

void add(Reset reset) {
  std::lock_guard<std::mutex> guard(lock());
  auto& list = resets();
  if (std::find(list.begin(), list.end(), reset) == list.end()) list.push_back(reset);
}

void clear() {
  std::vector<Reset> list;
  {
    std::lock_guard<std::mutex> guard(lock());
    list = resets();
  }
  for (Reset r : list) r();
}

}  // namespace sr::game::process_state
