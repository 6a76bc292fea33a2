/*
 * Registers colliders and bodies with the physics module of their world, and turns collider fields
 * into ShapeDesc values the module can compare. Enabling a component hands it to the module's
 * implementation and disabling takes it out; in a world without the module both do nothing. Each
 * describe() starts from a default ShapeDesc and fills in what its kind needs. Mesh and terrain
 * contents are not compared, so their setters raise a revision that the description carries.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_world.h"
#include "engine/physics/character.h"

namespace sr {

// --- Collider ---

void Collider::onEnabled() {
  if (auto* m = PhysicsModule::of(world())) m->impl().addCollider(*this);
}

void Collider::onDisabled() {
  if (auto* m = PhysicsModule::of(world())) m->impl().removeCollider(*this);
}

RigidBody* Collider::attachedBody() const {
  // A character moves itself by sweeps, so it never joins a body, even when its object sits below
  // one.
  if (dynamic_cast<const CharacterController*>(this)) return nullptr;
  // The nearest body wins, starting with this object. A body that is inactive or disabled is
  // passed over and the search goes on upwards.
  for (SceneObject* o = objectPtr(); o; o = o->parent()) {
    for (RigidBody* b : o->getComponents<RigidBody>()) {
      if (b->isActiveAndEnabled()) return b;
    }
  }
  return nullptr;
}

void Collider::bind(Binder<Collider>& b) {
  b.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
  b.field("friction", &Collider::friction).field("bounciness", &Collider::bounciness);
}

ShapeDesc BoxCollider::describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Box;
  d.center = center;
  d.size = size;
  return d;
}

void BoxCollider::bind(Binder<BoxCollider>& b) {
  b.base<Collider>();
  b.field("size", &BoxCollider::size);
}

ShapeDesc SphereCollider::describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Sphere;
  d.center = center;
  d.radius = radius;
  return d;
}

void SphereCollider::bind(Binder<SphereCollider>& b) {
  b.base<Collider>();
  b.field("radius", &SphereCollider::radius);
}

ShapeDesc CapsuleCollider::describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.center = center;
  d.radius = radius;
  d.height = height;
  // An axis out of range is pulled to the nearest valid one: 5 becomes 2 and -1 becomes 0.
  d.axis = std::clamp(direction, 0, 2);
  return d;
}

void CapsuleCollider::bind(Binder<CapsuleCollider>& b) {
  b.base<Collider>();
  b.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
  b.field("direction", &CapsuleCollider::direction);
}

void MeshCollider::setMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
  vertices = std::move(newVertices);
  triangles = std::move(newTriangles);
  ++revision_;
}

ShapeDesc MeshCollider::describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Mesh;
  d.center = center;
  // Folds both counts into one number: 8 vertices and 36 indices give 8 * 131 + 36 = 1084. New
  // contents with the same counts show only through the revision.
  d.dataSize = vertices.size() * 131 + triangles.size();
  d.revision = revision_;
  d.convex = convex;
  return d;
}

void MeshCollider::bind(Binder<MeshCollider>& b) {
  b.base<Collider>();
  b.field("vertices", &MeshCollider::vertices).field("triangles", &MeshCollider::triangles);
  b.field("convex", &MeshCollider::convex);
}

void TerrainCollider::setHeights(int countX, int countZ, std::vector<float> newHeights) {
  samplesX = countX;
  samplesZ = countZ;
  heights = std::move(newHeights);
  ++revision_;
}

float TerrainCollider::heightAt(float x, float z) const {
  // The counts and heights are separate fields that can disagree; this check keeps the indexing in
  // h() within the vector.
  if (samplesX < 2 || samplesZ < 2 || heights.size() != static_cast<std::size_t>(samplesX) * samplesZ) return 0.0f;
  // A flat or negative size would make the sample index 0/0; there is no ground to ask about.
  if (!(width > 0) || !(length > 0) || x < 0 || z < 0 || x > width || z > length) return 0.0f;
  float fx = x / width * static_cast<float>(samplesX - 1);
  float fz = z / length * static_cast<float>(samplesZ - 1);
  // On the far edge the cell is held to the last one. With 3 samples over a width of 10, x = 10
  // gives fx = 2, ix = 1 and tx = 1, so ix + 1 stays valid.
  int ix = std::min(static_cast<int>(fx), samplesX - 2);
  int iz = std::min(static_cast<int>(fz), samplesZ - 2);
  float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
  auto h = [&](int i, int j) { return heights[static_cast<std::size_t>(j) * samplesX + i]; };
  // Blends along x on the two rows, then between them along z. Row heights 0, 2 and 4, 6 at the
  // middle of a cell give a = 1, c = 5 and a result of 3.
  float a = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * tx;
  float c = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * tx;
  return a + (c - a) * tz;
}

ShapeDesc TerrainCollider::describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::HeightField;
  d.center = center;
  d.size = Vec3(width, 0.0f, length);
  // Packs both counts into the unused axis, so a 3 by 5 grid (196613) differs from a 5 by 3 one
  // although both hold 15 heights.
  d.axis = samplesX * 65536 + samplesZ;
  d.dataSize = heights.size();
  d.revision = revision_;
  return d;
}

void TerrainCollider::bind(Binder<TerrainCollider>& b) {
  b.base<Collider>();
  b.field("samplesX", &TerrainCollider::samplesX).field("samplesZ", &TerrainCollider::samplesZ);
  b.field("width", &TerrainCollider::width).field("length", &TerrainCollider::length);
  b.field("heights", &TerrainCollider::heights);
}

// --- RigidBody ---

void RigidBody::onEnabled() {
  if (auto* m = PhysicsModule::of(world())) m->impl().addBody(*this);
}

void RigidBody::onDisabled() {
  if (auto* m = PhysicsModule::of(world())) m->impl().removeBody(*this);
}

void RigidBody::bind(Binder<RigidBody>& b) {
  b.field("mass", &RigidBody::mass).field("isKinematic", &RigidBody::isKinematic);
  b.field("useGravity", &RigidBody::useGravity).field("freezeRotation", &RigidBody::freezeRotation);
  b.field("velocity", &RigidBody::velocity).field("angularVelocity", &RigidBody::angularVelocity);
  b.field("drag", &RigidBody::drag).field("angularDrag", &RigidBody::angularDrag);
  b.field("centerOfMass", &RigidBody::centerOfMass);
}

}  // namespace sr
