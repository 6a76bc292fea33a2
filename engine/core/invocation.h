#pragma once
// A scheduled call; shared by Component (its own list) and World (the due-time heap).
#include <cstdint>
#include <string>

#include "engine/core/reflect.h"

namespace sr {

// Owned by the world's heap and its component's list; destroying the component
// cancels it, so no handle is needed to know whether the owner lives.
struct Invocation {
  Component* owner = nullptr;
  const OpInfo* op = nullptr;  // its name is the operation's name
  double due = 0.0;
  double interval = -1.0;  // < 0: once
  std::uint64_t seq = 0;
  std::uint64_t pass = 0;
  bool cancelled = false;
};

}  // namespace sr
