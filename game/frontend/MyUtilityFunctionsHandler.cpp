/*
 * Collects an object's direct children into references, optionally leaving out those switched off.
 */
#include "game/frontend/MyUtilityFunctionsHandler.h"

namespace sr::game {

std::vector<Ref<SceneObject>> MyUtilityFunctionsHandler::GetAllChildSceneObjects(const Ref<SceneObject>& getChildsOfObj,
                                                                                 bool includeInActive) {
  const auto& children = getChildsOfObj->children();
  std::vector<Ref<SceneObject>> result(children.size());
  // Counts filled slots only, so kept children stay packed at the front in their order.
  std::size_t next = 0;
  for (SceneObject* child : children) {
    if (includeInActive || child->activeSelf()) result[next++].reset(child);
  }
  return result;
}

}  // namespace sr::game
