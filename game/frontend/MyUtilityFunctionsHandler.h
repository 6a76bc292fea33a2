#pragma once
// Small helpers for the menus.
#include <vector>

#include "engine/core/reflect.h"

namespace sr::game {

class MyUtilityFunctionsHandler : public Component {
 public:
  // The direct children of an object, active ones (by their own flag) or all
  // of them. The list always has one entry per child: skipped children leave
  // empty entries at the end.
  static std::vector<Ref<SceneObject>> GetAllChildSceneObjects(const Ref<SceneObject>& getChildsOfObj,
                                                               bool includeInActive);

  static void bind(Binder<MyUtilityFunctionsHandler>&) {}
};

}  // namespace sr::game
