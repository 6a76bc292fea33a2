#pragma once
// What the ad façade runs when a rewarded video has paid. It remembers the
// component that stored it and runs only while that component lives, so a
// reward that arrives after its screen has gone reaches nothing.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace sr::game {

class AdCallback {
 public:
  AdCallback() = default;
  // Runs `action` while `owner` lives; `label` names it for logs and scenarios.
  AdCallback(Component* owner, std::function<void()> action, std::string label);
  // One of the owner's own operations: AdCallback::of(this, &Carselection::AssignActionEntries, "AssignActionEntries").
  template <class T>
  static AdCallback of(T* owner, void (T::*operation)(), std::string label) {
    return AdCallback(
        owner, [owner, operation] { (owner->*operation)(); }, std::move(label));
  }

  // Something is stored and its owner still lives.
  bool callable() const;
  explicit operator bool() const { return callable(); }
  // Runs it if callable; answers whether it ran. Main loop only.
  bool run() const;
  // "none", or "Type.label" of the owner that stored it.
  std::string describe() const;

 private:
  Ref<Component> owner_;
  std::function<void()> action_;
  std::string label_;
};

}  // namespace sr::game

namespace sr {
// Scenarios read the callback as text ("none" when nothing is stored); only code sets it.
template <>
struct ValueTraits<game::AdCallback> {
  static TypeDesc desc() { return {Kind::Text}; }
  static Value to(const game::AdCallback& c) { return c.describe(); }
  static std::string from(const Value&, game::AdCallback&) { return "a callback is set by code only"; }
};
}  // namespace sr
