#pragma once
// A scheduled call; shared by Component (its own list) and World (the due-time heap).
#include <cstdint>
#include <string>

#include "engine/core/reflect.h"

namespace sr {

struct Invocation {
  Component* owner = nullptr;
  Ref<Component> ref;
  std::string operation;
  const OpInfo* op = nullptr;
  double due = 0.0;
  double interval = -1.0;  // < 0: once
  std::uint64_t seq = 0;
  std::uint64_t pass = 0;
  bool cancelled = false;
};

}  // namespace sr
