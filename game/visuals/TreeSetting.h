#pragma once
// Plants a copy of the tree model at every marker, each time it is activated.
#include <vector>

#include "engine/core/reflect.h"

namespace sr::game {

class TreeSetting : public Component {
 public:
  std::vector<Ref<SceneObject>> TreesTransform;  // markers: a tree at each one's position and rotation
  TemplateRef ModelTemplate;

  void onEnabled() override;
  static void bind(Binder<TreeSetting>& b) {
    b.field("TreesTransform", &TreeSetting::TreesTransform).field("ModelTemplate", &TreeSetting::ModelTemplate);
  }
};

}  // namespace sr::game
