#pragma once
// Colliders and rigid bodies.
//
// A collider without a rigid body on its object or any ancestor is static.
// Solid colliders on a body's object and its children form one compound body;
// each collider still reports as itself. Trigger colliders never push; they
// report enter / stay / exit per (trigger, other collider) pair.
//
// Who hears an event: every active, enabled component on each side's object
// (and on the side's body object, when the body sits higher up), each told
// about the other side. A pair where neither side has a body (a RigidBody, or
// a CharacterController) reports nothing. When a collider is deactivated or
// destroyed, the pairs it was in end at once with exit, heard by each side
// that heard the enter and is still active. Events go out after the step:
// exits first, then enters, then stays, each pair to its lower-id side first.
// In a Collision, normal points from the other side towards this one and
// relativeVelocity is this side's velocity minus the other's.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace sr {

class RigidBody;

// What a collider asks the physics world to build, in its object's space
// before scale. The module compares descriptions to notice field changes.
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Mesh, HeightField } kind = Kind::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};      // box edges
  float radius = 0.5f;  // sphere, capsule
  float height = 2.0f;  // capsule, end to end
  int axis = 1;         // capsule: 0 x, 1 y, 2 z
  // Mesh and height field: data identity (size and revision), not contents.
  std::size_t dataSize = 0;
  std::uint64_t revision = 0;
  bool convex = false;
  bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0.0f};      // offset of the shape in the object's space
  float friction = 0.6f;  // used by static colliders; a body takes its first solid collider's
  float bounciness = 0.0f;

  void onEnabled() override;
  void onDisabled() override;

  virtual ShapeDesc describe() const = 0;
  // The body this collider moves with (its object's or the nearest above), if any.
  RigidBody* attachedBody() const;

  static void bind(Binder<Collider>& b);
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};
  ShapeDesc describe() const override;
  static void bind(Binder<BoxCollider>& b);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ShapeDesc describe() const override;
  static void bind(Binder<SphereCollider>& b);
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // axis: 0 x, 1 y, 2 z
  ShapeDesc describe() const override;
  static void bind(Binder<CapsuleCollider>& b);
};

// Triangles in the object's space. Static meshes collide as given; a mesh
// marked convex (or one on a moving body) collides as its convex hull.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  bool convex = false;

  // Replaces the mesh (meshes loaded by code come in here).
  void setMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles);
  std::uint64_t revision() const { return revision_; }
  ShapeDesc describe() const override;
  static void bind(Binder<MeshCollider>& b);

 private:
  std::uint64_t revision_ = 0;
};

// A height field with its corner at the object's origin, spanning x 0..width
// and z 0..length. heights holds samplesX * samplesZ heights in metres, row by
// row along x (index = z * samplesX + x).
class TerrainCollider : public Collider {
 public:
  int samplesX = 2;
  int samplesZ = 2;
  float width = 10.0f;
  float length = 10.0f;
  std::vector<float> heights;

  void setHeights(int countX, int countZ, std::vector<float> newHeights);
  std::uint64_t revision() const { return revision_; }
  // Height of the surface at a local (x, z), bilinear; 0 outside.
  float heightAt(float x, float z) const;
  ShapeDesc describe() const override;
  static void bind(Binder<TerrainCollider>& b);

 private:
  std::uint64_t revision_ = 0;
};

// A dynamic or kinematic body. Its object's pose is written by the physics
// step (dynamic) or read from the object (kinematic). velocity and
// angularVelocity show the body's motion after each step; writing either (or
// calling setVelocity) takes effect at the next step.
class RigidBody : public Component {
 public:
  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  bool freezeRotation = false;
  Vec3 velocity{0.0f};         // m/s, world
  Vec3 angularVelocity{0.0f};  // rad/s, world
  float drag = 0.0f;           // linear damping, 0..1 per second fraction
  float angularDrag = 0.05f;
  Vec3 centerOfMass{0.0f};  // in the object's space

  void onEnabled() override;
  void onDisabled() override;

  void setVelocity(const Vec3& v) { velocity = v; }
  // Pushes applied at the next step: a force for that step, or a change of momentum.
  void addForce(const Vec3& force) { pendingForce_ += force; }
  void addImpulse(const Vec3& impulse) { pendingImpulse_ += impulse; }

  static void bind(Binder<RigidBody>& b);

 private:
  friend struct PhysicsModuleAccess;
  Vec3 pendingForce_{0.0f};
  Vec3 pendingImpulse_{0.0f};
  Vec3 reportedVelocity_{0.0f};
  Vec3 reportedAngular_{0.0f};
};

}  // namespace sr
