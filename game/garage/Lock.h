#pragma once
// The stored lock flag of one item of a garage picker: its ownership key is
// "<prefix><id>", non-zero once bought.
#include <cstdint>
#include <string>

#include "engine/core/reflect.h"

namespace sr::game {

class Lock : public Component {
 public:
  bool isLock = false;
  std::string prefix;
  std::int32_t id = 0;

  void Purchased();
  void isClicked() {}

  void onEnabled() override;

  static void bind(Binder<Lock>& b) {
    b.field("isLock", &Lock::isLock).field("prefix", &Lock::prefix).field("id", &Lock::id);
    b.op("Purchased", &Lock::Purchased).op("isClicked", &Lock::isClicked);
  }
};

}  // namespace sr::game
