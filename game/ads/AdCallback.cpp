#include "game/ads/AdCallback.h"

#include "engine/core/component.h"

namespace sr::game {

AdCallback::AdCallback(Component* owner, std::function<void()> action, std::string label)
    : owner_(owner), action_(std::move(action)), label_(std::move(label)) {}

bool AdCallback::callable() const { return action_ && owner_.live(); }

bool AdCallback::run() const {
  if (!callable()) return false;
  // A copy: the action may store a new callback over this one.
  auto action = action_;
  action();
  return true;
}

std::string AdCallback::describe() const {
  if (!action_) return "none";
  Component* owner = owner_.tryGet();
  if (!owner) return "gone";
  return owner->typeName() + "." + label_;
}

}  // namespace sr::game
