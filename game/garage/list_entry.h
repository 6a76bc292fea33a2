#pragma once
// Entry i of a list of references from the scene data, or an engine error that
// names the list and the index (the frame turns it into one error line).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/ref.h"

namespace sr::game {

template <class T>
T& listEntry(const std::vector<Ref<T>>& list, std::int64_t index, std::string_view listName) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= list.size()) {
    throw EngineError(std::string(listName) + " has no entry " + std::to_string(index) + " (it holds " +
                      std::to_string(list.size()) + ")");
  }
  const Ref<T>& entry = list[static_cast<std::size_t>(index)];
  if (!entry) throw EngineError(std::string(listName) + "[" + std::to_string(index) + "] is empty");
  return *entry;
}

}  // namespace sr::game
