#pragma once
// Inside the physics module: the Bullet objects behind colliders and bodies.
// Only this module's .cpp files include it.
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace sr {

class CharacterController;
class VehicleController;
class WaypointFollower;
class Animator;
struct TweenEntry;
struct VehicleRig;

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

struct BodyEntry;

struct ColliderEntry {
  Collider* collider = nullptr;
  Ref<Collider> ref;
  ObjectId id = 0;
  CharacterController* character = nullptr;  // set when the collider is a character
  BodyEntry* body = nullptr;                 // attached body, when any
  bool built = false;
  ShapeDesc desc;
  Vec3 scale{1.0f};
  bool trigger = false;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionShape> innerShape;  // the shape a wrapper (offset) points at
  std::unique_ptr<btTriangleMesh> mesh;
  std::vector<float> heightData;
  // A collider of its own in the world: static solids, triggers, characters.
  std::unique_ptr<btCollisionObject> object;
  int childIndex = -1;                              // in the body's compound
  btTransform placed = btTransform::getIdentity();  // last world (standalone) or body-local (child) transform
  SceneObject* parentSeen = nullptr;
  int layer = 0;
  bool hasBody() const { return body != nullptr || character != nullptr; }
};

struct BodyEntry {
  RigidBody* body = nullptr;
  Ref<RigidBody> ref;
  ObjectId id = 0;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<ColliderEntry*> children;
  bool needsRebuild = true;
  bool inWorld = false;
  // What the body was last set to, to tell game writes from our own.
  float mass = -1.0f;
  bool kinematic = false;
  bool gravity = true;
  bool frozen = false;
  float drag = -1.0f, angularDrag = -1.0f;
  Vec3 com{0.0f};
  Pose pose;  // object pose after the last write-back or read
  int layer = 0;
};

// What a Bullet object's user pointer leads back to.
struct Owner {
  ColliderEntry* collider = nullptr;  // standalone objects
  BodyEntry* body = nullptr;          // compound bodies
};

struct PairSide {
  Ref<Collider> collider;
  Collider* raw = nullptr;
  ObjectId id = 0;
};

struct PairState {
  PairSide a, b;  // a has the lower id
  bool trigger = false;
  bool toldA = false, toldB = false;  // that side has heard enter (so it hears exit)
  Vec3 point{0.0f};
  Vec3 normalOnB{0.0f, 1.0f, 0.0f};  // points from b towards a
};

using PairKey = std::pair<ObjectId, ObjectId>;

struct PhysicsModule::Impl {
  explicit Impl(PhysicsModule& owner);
  ~Impl();

  PhysicsModule& module;
  World& world;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  std::unique_ptr<btOverlapFilterCallback> filter;
  std::array<std::uint32_t, 32> layerMatrix{};
  std::uint64_t steps = 0;

  std::map<ObjectId, std::unique_ptr<ColliderEntry>> colliders;
  std::map<ObjectId, std::unique_ptr<BodyEntry>> bodies;
  std::map<ObjectId, std::unique_ptr<Owner>> owners;  // keyed by collider or body id
  bool topologyDirty = true;

  std::map<PairKey, PairState> pairs;
  // Events of the step being dispatched; removals mark theirs done.
  struct Event {
    enum class Kind { Enter, Stay, Exit } kind;
    PairState pair;
    bool done = false;
  };
  std::vector<Event> events;
  bool dispatching = false;

  // Controllers and motion helpers, by component id (creation order).
  std::map<ObjectId, VehicleController*> vehicles;
  std::map<ObjectId, std::shared_ptr<VehicleRig>> rigs;  // by controller id
  std::map<ObjectId, CharacterController*> characters;
  std::map<ObjectId, WaypointFollower*> followers;
  std::map<ObjectId, Animator*> animators;
  std::vector<std::unique_ptr<TweenEntry>> tweens;
  std::uint64_t nextTween = 1;

  // --- registration ---
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addBody(RigidBody& b);
  void removeBody(RigidBody& b);

  // --- the step ---
  void prepare();  // builds, attaches, syncs moved objects
  void step(double dt);
  void collectAndDispatch();

  // --- helpers ---
  void attachAll();
  void buildShape(ColliderEntry& e);
  void placeStandalone(ColliderEntry& e, bool force);
  void rebuildBody(BodyEntry& b);
  void removeFromWorld(ColliderEntry& e);
  void syncBody(BodyEntry& b);
  void writeBack(BodyEntry& b);
  BodyEntry* bodyOf(const RigidBody* rb) const;
  ColliderEntry* entryOf(const Collider* c) const;
  ColliderEntry* colliderAt(const btCollisionObject* o, int childIndex) const;
  bool allowPair(const btCollisionObject* a, const btCollisionObject* b) const;
  int layerOf(const btCollisionObject* o) const;
  btTransform bodyFrame(BodyEntry& b) const;  // world transform of the Bullet body (object pose + centre of mass)
  void endPairsOf(ObjectId colliderId, Collider& leaving);
  void deliver(const PairState& pair, int side, Event::Kind kind);
  void readdAll();
  std::optional<RaycastHit> cast(const Vec3& from, const Vec3& to, LayerMask mask, bool hitTriggers,
                                 const btCollisionObject* ignore = nullptr);
  void advanceMotion(double gameDt, double realDt);
};

// Friend door into RigidBody's private step state.
struct PhysicsModuleAccess {
  static Vec3& pendingForce(RigidBody& b) { return b.pendingForce_; }
  static Vec3& pendingImpulse(RigidBody& b) { return b.pendingImpulse_; }
  static Vec3& reportedVelocity(RigidBody& b) { return b.reportedVelocity_; }
  static Vec3& reportedAngular(RigidBody& b) { return b.reportedAngular_; }
};

// Hooks of the controllers, defined in their own files.
void stepVehicle(PhysicsModule::Impl& impl, VehicleController& v, double dt);
void afterStepVehicle(PhysicsModule::Impl& impl, VehicleController& v);
void dropVehicle(PhysicsModule::Impl& impl, VehicleController& v);
void stepCharacter(PhysicsModule::Impl& impl, CharacterController& c, double dt);

}  // namespace sr
