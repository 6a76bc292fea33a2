/*
 * Enters the physics components, the motion types and two enums into a type registry under fixed
 * string names. The public function hands the private one to the registry as the "physics" module
 * instead of calling it directly.
 */
#include "engine/physics/character.h"
#include "engine/physics/collider.h"
#include "engine/physics/motion.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"

namespace sr {

// The module's types, added once through registerModule.
static void addPhysicsTypes(Registry& r) {
  r.defineEnum<DriveType>();
  r.defineEnum<AnimatorParameterType>();
  // Each string is written out separately from its C++ type, so renaming a class leaves its
  // registered name unchanged.
  r.add<Collider>("Collider");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<MeshCollider>("MeshCollider");
  r.add<TerrainCollider>("TerrainCollider");
  r.add<RigidBody>("RigidBody");
  r.add<CharacterController>("CharacterController");
  r.add<CharacterCamera>("CharacterCamera");
  r.add<VehicleController>("VehicleController");
  r.add<VehicleCamera>("VehicleCamera");
  r.add<WaypointFollower>("WaypointFollower");
  r.add<Animator>("Animator");
}

void registerPhysicsTypes(Registry& r) { r.registerModule("physics", addPhysicsTypes); }

}  // namespace sr
