#pragma once
// The driving screen's guidance: the speedometer and an arrow toward the next
// target of the route (the nearest live checkpoint or finish trigger of the
// running level), with the distance to it. Shown while the player drives,
// hidden on foot and on the result screens; the arrow only when the level has
// a target (free mode has none).
#include <optional>
#include <string>

#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace sr::game {

// Degrees from the heading `forward` to the target, seen from above: 0 ahead,
// positive to the right, negative to the left, +-180 behind. Height is ignored;
// a target straight above or below reads 0.
float bearingToTarget(const Vec3& position, const Vec3& forward, const Vec3& target);

class Guidance : public Component {
 public:
  Ref<SceneObject> hud;         // the whole guidance panel
  Ref<Text> speedText;          // "42"
  Ref<SceneObject> arrowPanel;  // hidden without a target
  Ref<SceneObject> arrow;       // turned about its own z so it points at the target
  Ref<Text> distanceText;       // "120 m"

  void onLateUpdate() override;

  bool shown() const { return shown_; }
  SceneObject* target() const { return target_.tryGet(); }

  static void bind(Binder<Guidance>& b);

 private:
  SceneObject* findTarget(const SceneObject& vehicle) const;
  float speedKmh_ = 0.0f;
  float bearing_ = 0.0f;
  float distance_ = 0.0f;
  bool shown_ = false;
  Ref<SceneObject> target_;
};

}  // namespace sr::game
