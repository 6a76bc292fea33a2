#pragma once
// A scene object: name, tag, layer, active flag, a place in the hierarchy, a
// transform and an ordered list of components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace sr {

class Component;
class World;
struct Value;

class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name = "New Object");
  ~SceneObject() override;

  std::string toString() const override { return name_ + " (SceneObject)"; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  // Own flag. Changing it runs enabled / disabled on every affected component
  // inside the call, parents before children.
  void setActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }

  // --- hierarchy ---
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  SceneObject* child(std::size_t index) const;  // throws past the end
  // Reparents, keeping the world pose when asked; nullptr moves to the top level.
  void setParent(SceneObject* parent, bool keepWorldPose = true);
  SceneObject* root();
  // Direct child by name, or a path of names joined by '/'.
  SceneObject* findChild(std::string_view path) const;
  bool isDescendantOf(const SceneObject* other) const;
  // "Root/Child/Leaf"
  std::string path() const;

  // --- transform: local ---
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) { localRotation_ = quatFromEuler(degrees); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) { localScale_ = s; }

  // --- transform: world ---
  Vec3 position() const;
  void setPosition(const Vec3& p);
  Quat rotation() const;
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  void setPose(const Pose& pose) {
    setPosition(pose.position);
    setRotation(pose.rotation);
  }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  // World scale ignoring shear, as the product of scales up the chain.
  Vec3 lossyScale() const;
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  Vec3 transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  void translate(const Vec3& delta) { setPosition(position() + delta); }
  // Rotates by Euler degrees about local axes (or world axes when asked).
  void rotate(const Vec3& degrees, bool worldSpace = false);
  void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

  // --- components ---
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  // Adds a component; on an object already active in hierarchy it runs its
  // created and enabled inside the call.
  template <class T>
  T* addComponent();
  Component* addComponent(std::shared_ptr<Component> component);
  // First component whose registered type name is typeName (or derives from it).
  Component* findComponent(std::string_view typeName) const;

  // Calls the operation of that name on every component that has one.
  void sendMessage(std::string_view operation);
  void sendMessage(std::string_view operation, const Value& argument);

  // Set by World; nullptr for a detached object under construction.
  World* world() const { return world_; }
  bool isPersistent() const;
  bool pendingDestroy() const { return pendingDestroy_; }

 private:
  friend class World;
  friend struct SceneAccess;

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until the world adopts it
  bool pendingDestroy_ = false;
  bool persistent_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::shared_ptr<Component>> components_;
  // Owns the children of a tree that is not yet in a world; the world takes them over.
  std::vector<std::shared_ptr<SceneObject>> detachedChildren_;
  World* world_ = nullptr;

  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
};

}  // namespace sr

#include "engine/core/component.h"

namespace sr {

template <class T>
T* SceneObject::getComponent() const {
  for (const auto& c : components_) {
    if (c->isDestroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->isDestroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto* child : children_) {
    if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (auto* t : getComponents<T>()) out.push_back(t);
  for (auto* child : children_) {
    for (auto* t : child->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (auto* t = o->getComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* SceneObject::addComponent() {
  return static_cast<T*>(addComponent(std::make_shared<T>()));
}

}  // namespace sr
