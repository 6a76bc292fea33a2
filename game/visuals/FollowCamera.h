#pragma once
// Keeps its object over the camera that shows the scene, so a weather
// effect's emission box (rain, dust, snow) goes wherever the player looks
// from: the main camera, or while there is none (an on-foot start, a
// cinematic) the screen camera drawn last. Only the position follows: a dust
// storm keeps blowing along its own forward axis.
#include "engine/core/reflect.h"
#include "engine/render/camera.h"

namespace sr::game {

class FollowCamera : public Component {
 public:
  Vec3 offset{0.0f};  // world-space offset from the camera, metres

  // The camera followed now, or nullptr.
  static Camera* followed();

  void onLateUpdate() override;
  static void bind(Binder<FollowCamera>& b) { b.field("offset", &FollowCamera::offset); }
};

}  // namespace sr::game
