#pragma once
// Behaviour components: the engine calls their hooks at the moments of the
// frame (see docs/engine-contract in docs/architecture.md); game code
// overrides the ones it needs.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"

namespace sr {

class SceneObject;
class World;
class Collider;
class RigidBody;
struct TypeInfo;
struct Value;
struct Invocation;

// What a collision callback is told about the other side.
struct Collision {
  Ref<Collider> collider;
  Ref<SceneObject> object;
  Ref<RigidBody> body;  // empty when the other side has none
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec3 relativeVelocity{0.0f};
};

class Component : public Object {
 public:
  Component();
  ~Component() override;

  std::string toString() const override;

  // --- lifecycle hooks ---
  virtual void onCreated() {}
  virtual void onEnabled() {}
  virtual void onFirstFrame() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onFixedStep() {}
  virtual void onDisabled() {}
  virtual void onDestroyed() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onCollisionEnter(const Collision& /*collision*/) {}
  virtual void onCollisionStay(const Collision& /*collision*/) {}
  virtual void onCollisionExit(const Collision& /*collision*/) {}
  virtual void onOverlay() {}
  virtual void onBeforeRender() {}
  virtual void onAfterRender() {}
  virtual void onAppPause(bool /*paused*/) {}

  // --- owner ---
  SceneObject& object() const { return *owner_; }
  SceneObject* objectPtr() const { return owner_; }
  World& world() const;
  const std::string& name() const;
  const std::string& tag() const;
  template <class T>
  T* getComponent() const;

  // --- enabled flag ---
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and its object active in hierarchy.
  bool isActiveAndEnabled() const;
  bool hasStarted() const { return started_; }

  // Registered type of this component (throws if the type was never registered).
  const TypeInfo& typeInfo() const;
  const std::string& typeName() const;

  // --- timed sequences: end when this component stops being active and enabled ---
  SequenceId startSequence(Sequence sequence);
  void stopSequence(SequenceId id);
  void stopAllSequences();

  // --- scheduled calls of this component's own operations by name (game time) ---
  // They keep running while the object is inactive and are dropped when it is destroyed.
  void invoke(std::string_view operation, double delay);
  void invokeRepeating(std::string_view operation, double delay, double interval);
  void cancelInvoke(std::string_view operation);
  void cancelInvoke();
  bool isInvoking(std::string_view operation) const;
  bool isInvoking() const;

 private:
  friend class World;
  friend class SceneObject;
  friend struct SceneAccess;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // enabled has run and disabled has not since
  bool started_ = false;
  bool startQueued_ = false;
  bool doomed_ = false;     // its object waits for destruction at step 10
  std::uint32_t slot_ = 0;  // index in the world's creation-order list
  std::vector<std::shared_ptr<Invocation>> invocations_;
  mutable const TypeInfo* typeInfo_ = nullptr;
};

}  // namespace sr

#include "engine/core/scene_object.h"

namespace sr {
template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}
}  // namespace sr
