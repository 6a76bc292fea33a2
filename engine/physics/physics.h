#pragma once
// The physics module: a Bullet world behind the scene's colliders and rigid
// bodies, stepped once per fixed step (0.02 s of game time), plus the motion
// helpers that advance at step 8 (path followers, animators, tweens).
//
//   world.addModule(sr::makePhysicsModule(world));
//   sr::registerPhysicsTypes(sr::Registry::instance());
//
// Each fixed step: moved objects are synced into Bullet, the vehicle and
// character controllers apply their input, Bullet steps exactly once by dt,
// dynamic bodies write their poses back, then trigger and collision
// enter / stay / exit go out (see Collider for who receives what).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/world.h"

namespace sr {

class Collider;
class RigidBody;

// Bit i set: layer i takes part.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask layerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

struct RaycastHit {
  Ref<Collider> collider;
  Ref<SceneObject> object;
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;  // from the start of the cast
};

class PhysicsModule : public EngineModule {
 public:
  explicit PhysicsModule(World& world);
  ~PhysicsModule() override;

  void physicsStep(double dt) override;
  void motionPhase(double dt) override;

  // The module of a world, or nullptr when it has none.
  static PhysicsModule* of(World& world) { return world.module<PhysicsModule>(); }
  // The current world's module; throws EngineError when there is none.
  static PhysicsModule& require();

  World& world() const { return world_; }

  // --- layers: every pair collides until told otherwise; symmetric ---
  void setLayersCollide(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  void setGravity(const Vec3& g);
  Vec3 gravity() const;

  // First collider crossed going from `from` to `to` whose object's layer is in
  // mask. Trigger volumes are skipped unless hitTriggers.
  std::optional<RaycastHit> lineCast(const Vec3& from, const Vec3& to, LayerMask mask = kAllLayers,
                                     bool hitTriggers = false);
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    LayerMask mask = kAllLayers, bool hitTriggers = false);
  // A ball of `radius` swept from `from` to `to`: the first collider it
  // touches. distance is how far the centre got, point where the ball
  // touches, normal the surface's there. Colliders of `ignore` and everything
  // under it (a vehicle looking out of itself) are passed through, and so is
  // anything the ball already overlaps where it starts.
  std::optional<RaycastHit> sphereCast(const Vec3& from, const Vec3& to, float radius, LayerMask mask = kAllLayers,
                                       bool hitTriggers = false, const SceneObject* ignore = nullptr);
  // Solid contacts after the last physics step between colliders of `object`
  // (or under it) and colliders elsewhere, one per pair of colliders.
  struct Contact {
    Ref<Collider> collider;  // the other side
    Ref<SceneObject> other;
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};  // from the other side towards `object`
  };
  std::vector<Contact> contactsOf(const SceneObject& object) const;

  // Moves an object (and its body, keeping its velocity) to a world position;
  // trigger volumes notice it in the next physics step.
  void teleport(SceneObject& object, const Vec3& position);

  // Fixed steps taken so far.
  std::uint64_t stepCount() const;

  // --- used by this module's components ---
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  World& world_;
  std::unique_ptr<Impl> impl_;
};

// What the app adds to its world.
std::shared_ptr<PhysicsModule> makePhysicsModule(World& world);

// Registers every component type of this module (colliders, bodies, vehicle,
// character, cameras, followers, animators, on-screen controls).
void registerPhysicsTypes(Registry& registry);

// The scenario word `teleport`: through the object's world's physics module
// when it has one, else a plain move.
void teleport(SceneObject& object, const Vec3& position);

// Game-side shorthands on the current world's module.
struct Physics {
  static std::optional<RaycastHit> lineCast(const Vec3& from, const Vec3& to, LayerMask mask = kAllLayers);
  static std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           LayerMask mask = kAllLayers);
};

}  // namespace sr
