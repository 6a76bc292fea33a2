/*
 * Keeps a scene object's place in the hierarchy, its transform and its components, and tells the
 * world when activation may change. Only local position, rotation and scale are stored; world
 * values are worked out on each call by walking up the parent chain, so moving a parent moves its
 * descendants with no update step. Parent and child links are raw pointers kept in step by
 * setParent. While an object has no world, the same edits work but nothing is notified.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace sr {

SceneObject::SceneObject(std::string name) : name_(name.empty() ? "New Object" : std::move(name)) {}

SceneObject::~SceneObject() = default;

// Out-of-range layers are pulled to the nearest end: 40 becomes 31 and -3 becomes 0.
void SceneObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (world_ && !isDestroyed()) world_->refreshActivation(*this);
}

SceneObject* SceneObject::child(std::size_t index) const {
  if (index >= children_.size())
    throw EngineError("child " + std::to_string(index) + " of " + toString() + " is not there (it has " +
                      std::to_string(children_.size()) + ")");
  return children_[index];
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // Refusing a cycle matters because root(), path() and the transform getters follow parents until
  // null and would never finish. The throw comes before any change, so the hierarchy stays as it
  // was.
  if (parent && (parent == this || parent->isDescendantOf(this)))
    throw EngineError("cannot parent " + toString() + " under its own descendant");
  // World values must be read while the old parent is still linked.
  Pose worldPose{position(), rotation()};
  Vec3 worldScale = lossyScale();
  if (parent_) {
    std::erase(parent_->children_, this);
  } else if (world_) {
    std::erase(world_->roots_, this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else if (world_) {
    world_->roots_.push_back(this);
  }
  if (keepWorldPose) {
    // Runs after parent_ is switched, since the setters convert through the new parent.
    setPose(worldPose);
    // Divides by the parent scale's size and puts its sign back, with the floor keeping the
    // division finite. World scale 2 under a parent scale of -4 gives 2 / 4 * -1 = -0.5, and -4 *
    // -0.5 is 2 again.
    Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    localScale_ = worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) * glm::sign(parentScale);
  }
  if (world_ && !isDestroyed()) world_->refreshActivation(*this);
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Takes one name per pass: "A/B" finds A among the children, then B among A's. An empty path
// returns this object, and among equal names the first one not destroyed wins.
SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto* c : current->children_) {
      if (!c->isDestroyed() && c->name_ == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

bool SceneObject::isDescendantOf(const SceneObject* other) const {
  for (const SceneObject* p = parent_; p; p = p->parent_) {
    if (p == other) return true;
  }
  return false;
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

Mat4 SceneObject::localToWorld() const {
  // Scale applies first, then rotation, then translation.
  Mat4 local =
      glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * local : local;
}

Vec3 SceneObject::position() const {
  return parent_ ? Vec3(parent_->localToWorld() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

void SceneObject::setPosition(const Vec3& p) {
  localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p;
}

Quat SceneObject::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void SceneObject::setRotation(const Quat& q) {
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
}

Vec3 SceneObject::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void SceneObject::rotate(const Vec3& degrees, bool worldSpace) {
  Quat delta = quatFromEuler(degrees);
  // Multiplying on the left turns about world axes, on the right about the object's own.
  if (worldSpace) setRotation(delta * rotation());
  else localRotation_ = glm::normalize(localRotation_ * delta);
}

void SceneObject::lookAt(const Vec3& target, const Vec3& upDir) {
  Vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // When the view direction is nearly parallel to upDir, as when looking straight up with the
  // default, their cross product is close to zero and cannot be normalized, so +z stands in.
  Vec3 upv = std::abs(glm::dot(dir, glm::normalize(upDir))) > 0.9999f ? Vec3(0, 0, 1) : upDir;
  // Forward is +z, so build the basis by hand rather than with a -z look-at.
  Vec3 right = glm::normalize(glm::cross(upv, dir));
  Vec3 up2 = glm::cross(dir, right);
  glm::mat3 basis(right, up2, dir);
  setRotation(glm::quat_cast(basis));
}

Component* SceneObject::addComponent(std::shared_ptr<Component> component) {
  Component* raw = component.get();
  raw->owner_ = this;
  components_.push_back(std::move(component));
  // Comes last so that the world sees the component with its owner set and already in the list.
  if (world_ && !isDestroyed()) world_->refreshComponent(*raw);
  return raw;
}

Component* SceneObject::findComponent(std::string_view typeName) const {
  const TypeInfo* info = Registry::instance().find(typeName);
  if (!info) return nullptr;
  for (const auto& c : components_) {
    if (!c->isDestroyed() && info->isInstance && info->isInstance(c.get())) return c.get();
  }
  return nullptr;
}

void SceneObject::sendMessage(std::string_view operation) {
  // The copy holds shared ownership, so an operation may add or remove components without breaking
  // this loop. Those added meanwhile do not get the message.
  auto snapshot = components_;
  for (const auto& c : snapshot) {
    if (c->isDestroyed()) continue;
    const TypeInfo* info = Registry::instance().find(typeid(*c));
    if (!info) continue;
    if (const OpInfo* op = info->findOp(operation)) op->call(info->cast(c.get()), nullptr);
  }
}

void SceneObject::sendMessage(std::string_view operation, const Value& argument) {
  auto snapshot = components_;
  for (const auto& c : snapshot) {
    if (c->isDestroyed()) continue;
    const TypeInfo* info = Registry::instance().find(typeid(*c));
    if (!info) continue;
    // An operation declared without an argument is still called, with null in its place.
    if (const OpInfo* op = info->findOp(operation)) op->call(info->cast(c.get()), op->argument ? &argument : nullptr);
  }
}

// Only the root's flag counts, so a child's own persistent_ has no effect while it has a parent.
bool SceneObject::isPersistent() const {
  const SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->persistent_;
}

}  // namespace sr
