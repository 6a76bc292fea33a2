#pragma once
// The on-foot character: an upright capsule moved by sweeps through the
// physics world (it slides along walls, climbs steps up to stepOffset, falls
// under gravity), walking along its facing and turning from the input below.
// It is a collider in its own right (its object's tag is what trigger volumes
// see) and counts as a body, so static trigger volumes notice it.
//
// Input, largest magnitude wins per axis (each -1..1):
//   walk: the actions "Accelerate" minus "Brake" (vehicle.h); analogs "GamepadMoveY", "ScreenMoveY", "DriveThrottle"
//   turn: "SteerRight" minus "SteerLeft"; analogs "GamepadMoveX", "ScreenMoveX", "DriveSteer"
// ("Drive..." are the scenario's `drive` values, so a scenario walks with them.)
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace sr {

class CharacterController : public Collider {
 public:
  CharacterController() { center = Vec3(0.0f, 0.9f, 0.0f); }

  float radius = 0.3f;
  float height = 1.8f;       // end to end; the object's origin sits at the feet with the default center
  float walkSpeed = 3.0f;    // m/s at full input
  float turnSpeed = 120.0f;  // degrees per second at full input
  float gravity = 20.0f;     // m/s² downwards while airborne
  float stepOffset = 0.3f;   // highest step climbed without jumping
  float slopeLimit = 50.0f;  // degrees; steeper ground counts as wall
  bool canControl = true;    // reads input; false leaves it to move() calls

  // A displacement added to the next step's walk (world space).
  void move(const Vec3& displacement) { pendingMove_ += displacement; }
  bool isGrounded() const { return grounded_; }
  // Velocity of the last step, world space.
  Vec3 velocity() const { return velocity_; }

  ShapeDesc describe() const override;
  static void bind(Binder<CharacterController>& b);

 private:
  friend void stepCharacter(PhysicsModule::Impl& impl, CharacterController& c, double dt);
  Vec3 pendingMove_{0.0f};
  Vec3 velocity_{0.0f};
  float fallSpeed_ = 0.0f;
  bool grounded_ = false;
};

// Follows the on-foot character from behind and above, smoothly. With no
// target it follows the first active character.
class CharacterCamera : public Component {
 public:
  Ref<SceneObject> target;
  float distance = 4.0f;    // behind the target
  float height = 2.0f;      // above the target's feet
  float lookHeight = 1.4f;  // the point looked at, above the feet
  float smoothness = 6.0f;  // approach rate per second; 0 snaps

  void onEnabled() override { snap_ = true; }
  void onLateUpdate() override;
  static void bind(Binder<CharacterCamera>& b);

 private:
  bool snap_ = true;
};

}  // namespace sr
