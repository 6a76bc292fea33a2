/*
 * Connects a component to its owner, its world and its registered type. Sequences and scheduled
 * calls are handed to the world together with this component, so they go through world(), which
 * throws when there is no owner or the owner is in no world. The isInvoking queries read the
 * component's own list instead and work without a world.
 */
#include "engine/core/component.h"

#include "engine/core/invocation.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace sr {

Component::Component() = default;
Component::~Component() = default;

std::string Component::toString() const {
  const TypeInfo* info = Registry::instance().find(typeid(*this));
  std::string type = info ? info->name : "Component";
  return (owner_ ? owner_->name() : std::string("detached")) + " (" + type + ")";
}

World& Component::world() const {
  if (!owner_ || !owner_->world()) throw EngineError(toString() + " is not in a world");
  return *owner_->world();
}

const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without a world only the flag changes. It is set before this call so that the world sees the
  // new value.
  if (owner_ && owner_->world() && !isDestroyed()) owner_->world()->refreshComponent(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

const TypeInfo& Component::typeInfo() const {
  if (!typeInfo_) {
    // typeid names the type under construction while a base constructor runs, so a first call from
    // there could cache the base type. A failed lookup is not cached, and the next call searches
    // again.
    typeInfo_ = Registry::instance().find(typeid(*this));
    if (!typeInfo_) throw EngineError(std::string("component type was never registered: ") + typeid(*this).name());
  }
  return *typeInfo_;
}

const std::string& Component::typeName() const { return typeInfo().name; }

SequenceId Component::startSequence(Sequence sequence) { return world().startSequence(*this, std::move(sequence)); }
void Component::stopSequence(SequenceId id) { world().stopSequence(*this, id); }
void Component::stopAllSequences() { world().stopAllSequences(*this); }

void Component::invoke(std::string_view operation, double delay) { world().schedule(*this, operation, delay, -1.0); }
void Component::invokeRepeating(std::string_view operation, double delay, double interval) {
  world().schedule(*this, operation, delay, interval);
}
void Component::cancelInvoke(std::string_view operation) { world().cancelScheduled(*this, operation); }
void Component::cancelInvoke() { world().cancelAllScheduled(*this); }

bool Component::isInvoking(std::string_view operation) const {
  for (const auto& inv : invocations_) {
    // A cancelled call can still be in the list, so finding the name alone is not enough.
    if (!inv->cancelled && inv->op->name == operation) return true;
  }
  return false;
}

bool Component::isInvoking() const {
  for (const auto& inv : invocations_) {
    if (!inv->cancelled) return true;
  }
  return false;
}

}  // namespace sr
