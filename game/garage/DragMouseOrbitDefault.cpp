#include "game/garage/DragMouseOrbitDefault.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/event_system.h"

namespace sr::game {

float DragMouseOrbitDefault::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

void DragMouseOrbitDefault::FindGarageVehicle() {
  SceneObject* vehicle = world().findWithTag("PlayerCar");
  target.reset(vehicle);
}

void DragMouseOrbitDefault::onFirstFrame() {
  const Vec3 angles = object().eulerAngles();
  rotationYAxis = angles.y;
  // Euler angles come as 0..360; a camera tilted up by 10 degrees has a pitch
  // of -10, not 350 (which the pitch limits would turn into looking down).
  rotationXAxis = angles.x > 180.0f ? angles.x - 360.0f : angles.x;
  if (auto* body = getComponent<RigidBody>()) body->freezeRotation = true;
}

void DragMouseOrbitDefault::onLateUpdate() {
  SceneObject* pivot = target.tryGet();
  if (!pivot) return;
  World& w = world();
  const Input& input = w.input();
  const bool overUi = ui::selected(w) != nullptr;

  if (input.getMouseButtonDown(0) && !overUi) {
    dragging = true;
  } else if (input.getMouseButtonUp(0) && !overUi) {
    dragging = false;
  } else if (input.getMouseButton(0) && dragging && !overUi) {
    // The horizontal spin scales with the distance, the vertical does not.
    velocityX += xSpeed * input.getAxis("Mouse X") * distance * 0.02f;
    velocityY += ySpeed * input.getAxis("Mouse Y") * 0.02f;
  }

  rotationYAxis += velocityX;
  rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
  const Quat rotation = quatFromEuler(Vec3(rotationXAxis, rotationYAxis, 0.0f));

  distance = std::clamp(distance - 5.0f * input.getAxis("Mouse ScrollWheel"), distanceMin, distanceMax);

  SceneObject& cam = object();
  if (PhysicsModule* physics = PhysicsModule::of(w)) {
    if (auto hit = physics->lineCast(pivot->position(), cam.position(), static_cast<LayerMask>(Layermask))) {
      // The pull-in stays until the player zooms out again; it never takes the
      // camera through the vehicle to its far side.
      distance = std::max(distance - hit->distance, distanceMin);
    }
  }

  cam.setRotation(rotation);
  cam.setPosition(pivot->position() + rotation * Vec3(0.0f, 0.0f, -distance));

  const float damping = std::clamp(static_cast<float>(Time::deltaTime()) * smoothTime, 0.0f, 1.0f);
  velocityX = glm::mix(velocityX, 0.0f, damping);
  velocityY = glm::mix(velocityY, 0.0f, damping);
}

}  // namespace sr::game
