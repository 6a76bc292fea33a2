#pragma once
// One environment's intro: the driving controls are hidden while scripted
// vehicles drive their paths; once all have arrived, in list order, the
// blackout shows, the controls come back and this object switches off.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/physics/motion.h"

namespace sr::game {

class PoliceBusAnimation : public Component {
 public:
  static constexpr const char* kDrivingControls = "VCX Car Controls C";

  // The driving controls; looked up by name before the first frame.
  Ref<SceneObject> Obj;
  // Scene data: the scripted vehicles, each on its own path.
  std::vector<Ref<WaypointFollower>> splines;
  // Scene data: shown when the intro ends.
  Ref<SceneObject> BlackOut;

  void onFirstFrame() override;
  void onUpdate() override;

  static void bind(Binder<PoliceBusAnimation>& b);

 private:
  std::int32_t counter = 0;
  bool warnedMissing_ = false;
};

}  // namespace sr::game
