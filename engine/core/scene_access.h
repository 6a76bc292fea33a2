#pragma once
// Private access for the scene builder and the cloner, which assemble
// detached trees before the world adopts them. Engine-internal.
#include "engine/core/scene_object.h"

namespace sr {

struct SceneAccess {
  static bool& activeSelf(SceneObject& o) { return o.activeSelf_; }
  static bool& persistent(SceneObject& o) { return o.persistent_; }
  static SceneObject*& parent(SceneObject& o) { return o.parent_; }
  static std::vector<SceneObject*>& children(SceneObject& o) { return o.children_; }
  static std::vector<std::shared_ptr<SceneObject>>& detachedChildren(SceneObject& o) { return o.detachedChildren_; }
  static std::vector<std::shared_ptr<Component>>& components(SceneObject& o) { return o.components_; }
  static const std::vector<std::shared_ptr<Component>>& components(const SceneObject& o) { return o.components_; }
  static SceneObject*& owner(Component& c) { return c.owner_; }
  static bool& enabled(Component& c) { return c.enabled_; }
};

}  // namespace sr
