#pragma once
// Decides, when the gameplay scene creates it, whether this environment's
// intro animation runs: only on the first level of that environment.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace sr::game {

class BusAnimation : public Component {
 public:
  // Scene data: the intro-animation object of each environment (0, 1, 2).
  std::vector<Ref<SceneObject>> anim;

  void onCreated() override;

  static void bind(Binder<BusAnimation>& b);

 private:
  std::int32_t currentLevelNo = -1;
};

}  // namespace sr::game
