#include "game/garage/CameraMovement.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/garage/Carselection.h"
#include "game/garage/list_entry.h"

namespace sr::game {

void CameraMovement::onUpdate() {
  const SceneObject& pose = listEntry(camPositions, vehicleController->vehicleIndex, "camPositions");
  SceneObject& cam = *MainCam;
  if (glm::distance(cam.position(), pose.position()) < kArrived) return;
  // Each frame covers the fraction t of what is left, so the glide slows as it nears the pose.
  const float t = std::clamp(static_cast<float>(Time::deltaTime()) * speed, 0.0f, 1.0f);
  cam.setPosition(glm::mix(cam.position(), pose.position(), t));
  cam.setRotation(glm::slerp(cam.rotation(), pose.rotation(), t));
}

}  // namespace sr::game
