/*
 * Keeps a Bullet world in step with the scene's colliders and rigid bodies and reports their
 * contacts. Components register entries; prepare then ties colliders to bodies, builds shapes and
 * pushes scene changes into Bullet, and it runs before each step as well as before line casts. A
 * step applies vehicles and characters, advances Bullet once, writes dynamic poses back and
 * compares the touching pairs with the previous step's to send enter, stay and exit. Solid
 * colliders under a body become children of its compound shape, while triggers, characters and
 * bodiless colliders each have a collision object of their own. Callbacks may remove colliders
 * during dispatch, so pairs and events are kept in a form that survives this.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/character.h"
#include "engine/physics/motion.h"
#include "engine/physics/tween.h"
#include "engine/physics/vehicle.h"

namespace sr {

namespace {

// Solid contacts count while the surfaces are this close, so a resting body
// does not flicker between exit and enter.
constexpr btScalar kContactSlop = 0.01f;

// The dot product is taken as an absolute value because q and -q are the same rotation. A change
// below the tolerance is not lost: the caller keeps its old stored pose, so slow motion adds up
// until it is noticed.
bool samePose(const Pose& a, const Pose& b) {
  return glm::all(glm::lessThanEqual(glm::abs(a.position - b.position), Vec3(1e-5f))) &&
         std::abs(glm::dot(a.rotation, b.rotation)) > 1.0f - 1e-7f;
}

// Exact, unlike samePose: an object that stands still yields the same numbers again, and even the
// smallest move is passed on to Bullet.
bool sameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

Pose worldPose(const SceneObject& o) { return {o.position(), o.rotation()}; }

float maxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// The pair filter: layers, one side with a body, never a body with itself.
struct PairFilter : btOverlapFilterCallback {
  explicit PairFilter(const PhysicsModule::Impl& i) : impl(i) {}
  const PhysicsModule::Impl& impl;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return impl.allowPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                          static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

// Keeps the closest hit that passes the layer mask and the trigger setting, together with the
// collider entry it belongs to.
struct CastCallback : btCollisionWorld::RayResultCallback {
  CastCallback(const PhysicsModule::Impl& i, LayerMask m, bool t, const btCollisionObject* ig)
      : impl(i), mask(m), triggers(t), ignore(ig) {}
  const PhysicsModule::Impl& impl;
  LayerMask mask;
  bool triggers;
  const btCollisionObject* ignore;
  ColliderEntry* hit = nullptr;
  btVector3 normal{0, 1, 0};

  // Replaces Bullet's own group test. Layers are not checked here because the children of one
  // compound may lie on different layers; that has to wait until the child that was hit is known.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject) != ignore;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound Bullet puts the child's index in this field. For a standalone triangle mesh
    // it is a triangle number, which does no harm, as colliderAt returns a standalone object's
    // collider before it looks at the index.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* c = impl.colliderAt(r.m_collisionObject, child);
    // Returning the fraction unchanged lets the ray go on, so a skipped collider does not hide one
    // behind it.
    if (!c || (c->trigger && !triggers) || !(mask & layerBit(c->layer))) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

}  // namespace

// ---------------------------------------------------------------------------

PhysicsModule::Impl::Impl(PhysicsModule& owner) : module(owner), world(owner.world()) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  dynamics->setGravity(btVector3(0, -9.81f, 0));
  filter = std::make_unique<PairFilter>(*this);
  // Set before anything is added, so that every pair the broadphase finds has been through
  // allowPair.
  dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
  layerMatrix.fill(0xFFFFFFFFu);
}

PhysicsModule::Impl::~Impl() {
  // Vehicles first (they hold the chassis), then every object, then the world.
  // Components may be gone already (the world tears down its objects first): touch none.
  rigs.clear();
  vehicles.clear();
  for (auto& [id, e] : colliders) {
    if (e->object) dynamics->removeCollisionObject(e->object.get());
  }
  for (auto& [id, b] : bodies) {
    if (b->rb && b->inWorld) dynamics->removeRigidBody(b->rb.get());
  }
  // The dynamics world holds plain pointers to the dispatcher, broadphase, solver and
  // configuration, so it has to go before them.
  dynamics.reset();
}

BodyEntry* PhysicsModule::Impl::bodyOf(const RigidBody* rb) const {
  if (!rb) return nullptr;
  auto it = bodies.find(rb->id());
  return it == bodies.end() ? nullptr : it->second.get();
}

ColliderEntry* PhysicsModule::Impl::entryOf(const Collider* c) const {
  if (!c) return nullptr;
  auto it = colliders.find(c->id());
  return it == colliders.end() ? nullptr : it->second.get();
}

// Maps a Bullet object, and for a compound the child index, back to the collider entry. The user
// pointer leads to an Owner that names either one collider or a body. An index that does not fit
// is accepted only when the body has a single child, since then there is no doubt which one is
// meant.
ColliderEntry* PhysicsModule::Impl::colliderAt(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  auto* owner = static_cast<const Owner*>(o->getUserPointer());
  if (!owner) return nullptr;
  if (owner->collider) return owner->collider;
  if (owner->body) {
    const auto& ch = owner->body->children;
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < ch.size()) return ch[childIndex];
    if (ch.size() == 1) return ch.front();
  }
  return nullptr;
}

// A compound answers with the layer of its body's object, because Bullet filters pairs by whole
// collision objects. Casts differ: they test the layer of the child that was hit.
int PhysicsModule::Impl::layerOf(const btCollisionObject* o) const {
  auto* owner = static_cast<const Owner*>(o->getUserPointer());
  if (!owner) return 0;
  if (owner->collider) return owner->collider->layer;
  if (owner->body) return owner->body->layer;
  return 0;
}

// Decides whether two collision objects may touch at all. A trigger carried by a body is an object
// of its own but still names that body, so it never pairs with the compound it travels with. Two
// objects with neither a body nor a character are refused, which keeps static scenery from being
// tested against itself.
bool PhysicsModule::Impl::allowPair(const btCollisionObject* a, const btCollisionObject* b) const {
  auto* oa = static_cast<const Owner*>(a->getUserPointer());
  auto* ob = static_cast<const Owner*>(b->getUserPointer());
  if (!oa || !ob) return true;  // not ours (should not happen)
  const BodyEntry* ba = oa->body ? oa->body : (oa->collider ? oa->collider->body : nullptr);
  const BodyEntry* bb = ob->body ? ob->body : (ob->collider ? ob->collider->body : nullptr);
  if (ba && ba == bb) return false;
  bool bodyA = ba || (oa->collider && oa->collider->character);
  bool bodyB = bb || (ob->collider && ob->collider->character);
  if (!bodyA && !bodyB) return false;
  int la = layerOf(a), lb = layerOf(b);
  // One row is enough because setLayersCollide writes both halves of the matrix.
  return (layerMatrix[la] >> lb) & 1u;
}

// ---------------------------------------------------------------------------
// Registration.

void PhysicsModule::Impl::addCollider(Collider& c) {
  if (colliders.count(c.id())) return;
  auto e = std::make_unique<ColliderEntry>();
  e->collider = &c;
  e->ref = Ref<Collider>(&c);
  e->id = c.id();
  e->character = dynamic_cast<CharacterController*>(&c);
  auto owner = std::make_unique<Owner>();
  owner->collider = e.get();
  owners[c.id()] = std::move(owner);
  if (e->character) characters[c.id()] = e->character;
  colliders[c.id()] = std::move(e);
  topologyDirty = true;
}

// Detaches a collider from Bullet but leaves its shape alone, since a body's compound may still
// point at it until the body is rebuilt. A compound child has no object of its own; taking it off
// the children list marks the body for that rebuild.
void PhysicsModule::Impl::removeFromWorld(ColliderEntry& e) {
  if (e.object) {
    dynamics->removeCollisionObject(e.object.get());
    e.object.reset();
  }
  if (e.body && std::erase(e.body->children, &e) > 0) e.body->needsRebuild = true;
  e.childIndex = -1;
  e.built = false;
}

void PhysicsModule::Impl::removeCollider(Collider& c) {
  auto it = colliders.find(c.id());
  if (it == colliders.end()) return;
  ColliderEntry* e = it->second.get();
  BodyEntry* body = e->body;
  removeFromWorld(*e);
  // Keep the compound in step with the remaining children right away, so no
  // query between now and the next step meets a shape that is gone.
  if (body) rebuildBody(*body);
  characters.erase(c.id());
  // The entry leaves the map before the exit callbacks run, so code called from them no longer
  // finds this collider registered, yet it stays alive until the function returns.
  std::unique_ptr<ColliderEntry> keep = std::move(it->second);
  colliders.erase(it);
  endPairsOf(c.id(), c);
  owners.erase(c.id());
}

void PhysicsModule::Impl::addBody(RigidBody& b) {
  if (bodies.count(b.id())) return;
  auto e = std::make_unique<BodyEntry>();
  e->body = &b;
  e->ref = Ref<RigidBody>(&b);
  e->id = b.id();
  auto owner = std::make_unique<Owner>();
  owner->body = e.get();
  owners[b.id()] = std::move(owner);
  bodies[b.id()] = std::move(e);
  topologyDirty = true;
}

// Takes the body out and sets its colliders free. Vehicles on the same object are dropped first
// because they hold the chassis. The colliders, triggers included, are marked unbuilt, and the
// next attachAll looks for another body further up or leaves them standalone.
void PhysicsModule::Impl::removeBody(RigidBody& b) {
  auto it = bodies.find(b.id());
  if (it == bodies.end()) return;
  BodyEntry* e = it->second.get();
  for (auto& [vid, v] : vehicles) {
    if (v->objectPtr() == b.objectPtr()) dropVehicle(*this, *v);
  }
  if (e->rb && e->inWorld) dynamics->removeRigidBody(e->rb.get());
  e->inWorld = false;
  for (auto& [cid, c] : colliders) {
    if (c->body == e) {
      if (c->object) {
        dynamics->removeCollisionObject(c->object.get());
        c->object.reset();
      }
      c->body = nullptr;
      c->childIndex = -1;
      c->built = false;
    }
  }
  bodies.erase(it);
  owners.erase(b.id());
  topologyDirty = true;
}

// ---------------------------------------------------------------------------
// Building.

void PhysicsModule::Impl::attachAll() {
  topologyDirty = false;
  for (auto& [id, b] : bodies) b->layer = b->body->object().layer();
  for (auto& [id, ep] : colliders) {
    ColliderEntry& e = *ep;
    SceneObject& o = e.collider->object();
    e.parentSeen = o.parent();
    BodyEntry* nb = nullptr;
    if (!e.character) {
      // The nearest body wins, starting with the collider's own object. A RigidBody that is not
      // registered has no entry and is passed over, so the search goes on to the parents.
      for (SceneObject* p = &o; p && !nb; p = p->parent()) {
        for (RigidBody* rb : p->getComponents<RigidBody>()) {
          if ((nb = bodyOf(rb))) break;
        }
      }
    }
    // A trigger keeps its link to the body, which allowPair and the event code need, but stays out
    // of the compound because it must not push anything.
    bool wantChild = nb && !e.collider->isTrigger;
    bool isChild = e.body && std::find(e.body->children.begin(), e.body->children.end(), &e) != e.body->children.end();
    if (nb == e.body && wantChild == isChild && e.built) continue;
    removeFromWorld(e);
    e.body = nb;
    if (wantChild) {
      nb->children.push_back(&e);
      nb->needsRebuild = true;
    }
  }
  // Children in a stable order: by collider id.
  for (auto& [id, b] : bodies) {
    // The first child that has a shape gives the whole body its friction and bounciness, so this
    // order keeps the choice from depending on when each collider was attached.
    std::sort(b->children.begin(), b->children.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
  }
}

// Makes the Bullet shape for the entry's description and scale. When the data cannot be used it
// warns and leaves shape empty; callers still mark the entry as built, so the warning is not
// repeated on every step but only after something changes.
void PhysicsModule::Impl::buildShape(ColliderEntry& e) {
  // The shape goes first because it may point into the mesh or the height data released after it.
  e.shape.reset();
  e.innerShape.reset();
  e.mesh.reset();
  e.heightData.clear();
  const ShapeDesc& d = e.desc;
  const Vec3 s = e.scale;
  const std::string who = e.collider->toString();
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      // Bullet takes half extents: size (2, 4, 6) at scale (1, -1, 0.5) gives (1, 2, 1.5). The
      // lower limit keeps a flattened box from having no thickness.
      Vec3 half = glm::abs(d.size * s) * 0.5f;
      half = glm::max(half, Vec3(0.001f));
      e.shape = std::make_unique<btBoxShape>(toBt(half));
      break;
    }
    case ShapeDesc::Kind::Sphere: {
      // A ball cannot be stretched, so the largest scale counts: radius 0.5 at scale (1, 3, 2)
      // becomes 1.5.
      float r = std::max(std::abs(d.radius) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}), 0.001f);
      e.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ShapeDesc::Kind::Capsule: {
      int axis = d.axis;
      float along = std::abs(s[axis]);
      float across = axis == 0 ? maxAbs(s.y, s.z) : axis == 1 ? maxAbs(s.x, s.z) : maxAbs(s.x, s.y);
      float r = std::max(std::abs(d.radius) * across, 0.001f);
      // The described height includes both caps, while Bullet wants only the cylinder between
      // them: height 2 with radius 0.5 gives 1. A height below twice the radius gives 0, which is
      // a ball.
      float cyl = std::max(std::abs(d.height) * along - 2.0f * r, 0.0f);
      if (axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 2) e.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      else e.shape = std::make_unique<btCapsuleShape>(r, cyl);
      break;
    }
    case ShapeDesc::Kind::Mesh: {
      auto* mc = static_cast<MeshCollider*>(e.collider);
      const auto& verts = mc->vertices;
      const auto& tris = mc->triangles;
      // Bullet's triangle mesh shape is for objects that do not move, so any mesh that belongs to
      // a body becomes a convex hull, whatever its convex setting.
      bool hull = mc->convex || e.body;
      if (hull) {
        if (verts.size() < 4) {
          Log::warning(who + ": a convex mesh needs at least 4 vertices; the collider is left out");
          return;
        }
        auto h = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounding box, which is then worked out once after the last
        // point.
        for (const Vec3& v : verts) h->addPoint(toBt(v * s), false);
        h->recalcLocalAabb();
        h->setMargin(0.01f);
        e.shape = std::move(h);
        break;
      }
      auto mesh = std::make_unique<btTriangleMesh>();
      std::size_t bad = 0;
      // Stops before an incomplete triple: 7 indices give two triangles, and the odd one is
      // reported below.
      for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], c = tris[i + 2];
        auto ok = [&](int k) { return k >= 0 && static_cast<std::size_t>(k) < verts.size(); };
        if (!ok(a) || !ok(b) || !ok(c)) {
          ++bad;
          continue;
        }
        mesh->addTriangle(toBt(verts[a] * s), toBt(verts[b] * s), toBt(verts[c] * s), false);
      }
      if (bad) Log::warning(who + ": " + std::to_string(bad) + " triangles name vertices that are not there; left out");
      if (tris.size() % 3) Log::warning(who + ": the triangle list is not a multiple of 3; the rest is left out");
      if (mesh->getNumTriangles() == 0) {
        Log::warning(who + ": the mesh has no triangles; the collider is left out");
        return;
      }
      e.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      // The shape refers to the triangle data without owning it, so the entry has to keep the mesh
      // for as long as the shape lives.
      e.mesh = std::move(mesh);
      break;
    }
    case ShapeDesc::Kind::HeightField: {
      auto* tc = static_cast<TerrainCollider*>(e.collider);
      if (e.body) {
        Log::warning(who + ": a height field cannot move with a body; the collider is left out");
        return;
      }
      int sx = tc->samplesX, sz = tc->samplesZ;
      if (sx < 2 || sz < 2 || tc->heights.size() != static_cast<std::size_t>(sx) * sz) {
        Log::warning(who + ": the height field needs samplesX * samplesZ heights (at least 2 x 2), it has " +
                     std::to_string(tc->heights.size()) + "; the collider is left out");
        return;
      }
      // Bullet reads the heights in place. This copy belongs to the entry, so a change to the
      // component's own list cannot pull the memory away from under the shape.
      e.heightData = tc->heights;
      auto [lo, hi] = std::minmax_element(e.heightData.begin(), e.heightData.end());
      float minH = *lo, maxH = *hi;
      // A completely flat field gets a sliver of height. shapeOffset derives its middle from the
      // same limits, so the two must change together.
      if (maxH - minH < 1e-4f) maxH = minH + 1e-4f;
      auto hf = std::make_unique<btHeightfieldTerrainShape>(sx, sz, e.heightData.data(), 1.0f, minH, maxH, 1, PHY_FLOAT,
                                                            false);
      // Bullet places samples one unit apart, and n samples span n - 1 cells: a width of 100 with
      // 51 samples is scaled by 2.
      hf->setLocalScaling(btVector3(std::abs(tc->width * s.x) / static_cast<float>(sx - 1), std::abs(s.y),
                                    std::abs(tc->length * s.z) / static_cast<float>(sz - 1)));
      // Bullet centres the field on its middle; ours starts at the corner, so
      // the offset rides in the placement (see shapeOffset below).
      e.shape = std::move(hf);
      break;
    }
  }
  if (e.shape) e.shape->setUserPointer(&e);
}

namespace {
// Where the shape's own origin sits in the object's scaled space.
Vec3 shapeOffset(const ColliderEntry& e) {
  Vec3 off = e.desc.center * e.scale;
  if (e.desc.kind == ShapeDesc::Kind::HeightField && !e.heightData.empty()) {
    auto [lo, hi] = std::minmax_element(e.heightData.begin(), e.heightData.end());
    float maxH = std::max(*hi, *lo + 1e-4f);
    // Moves from the corner to the middle on all three axes: a size of 100 by 100 with heights
    // from 0 to 10 at scale 1 gives (50, 5, 50).
    off += Vec3(e.desc.size.x * 0.5f * e.scale.x, (*lo + maxH) * 0.5f * e.scale.y, e.desc.size.z * 0.5f * e.scale.z);
  }
  return off;
}
}  // namespace

// Moves a collider's own collision object to where the scene has it, doing nothing if it is
// already there. The bounding box is refreshed at once so that casts made before the next step
// find it in its new place.
void PhysicsModule::Impl::placeStandalone(ColliderEntry& e, bool force) {
  if (!e.object) return;
  SceneObject& o = e.collider->object();
  Quat r = o.rotation();
  btTransform t = toBt(o.position() + r * shapeOffset(e), r);
  if (!force && sameTransform(t, e.placed)) return;
  e.placed = t;
  e.object->setWorldTransform(t);
  e.object->setInterpolationWorldTransform(t);
  dynamics->updateSingleAabb(e.object.get());
}

// Bullet puts a body's origin at its centre of mass, so the frame is the object's pose shifted by
// the rotated centerOfMass. writeBack undoes the same shift.
btTransform PhysicsModule::Impl::bodyFrame(BodyEntry& b) const {
  SceneObject& o = b.body->object();
  Quat r = o.rotation();
  return toBt(o.position() + r * b.body->centerOfMass, r);
}

// Gives the body a fresh compound and fresh mass settings. An existing btRigidBody is reused, so
// its velocity and the pointers to it survive. It is out of the Bullet world while its shape and
// mass change and is added back at the end, after which syncBody applies the remaining settings.
void PhysicsModule::Impl::rebuildBody(BodyEntry& b) {
  b.needsRebuild = false;
  RigidBody& rbc = *b.body;
  if (b.rb && b.inWorld) dynamics->removeRigidBody(b.rb.get());
  b.inWorld = false;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  SceneObject& bo = rbc.object();
  Vec3 bp = bo.position();
  Quat br = bo.rotation();
  Quat inv = glm::inverse(br);
  std::vector<ColliderEntry*> kept;
  for (ColliderEntry* c : b.children) {
    // Children already built keep their shape; only new or changed ones are made here.
    if (!c->built) {
      c->desc = c->collider->describe();
      c->scale = c->collider->object().lossyScale();
      c->trigger = c->collider->isTrigger;
      buildShape(*c);
      c->built = true;
    }
    c->layer = c->collider->object().layer();
    if (!c->shape) continue;
    SceneObject& co = c->collider->object();
    Quat cr = co.rotation();
    // Child positions count from the centre of mass: for an unturned body at (10, 0, 0) with
    // centerOfMass (0, -0.5, 0), a child at (10, 1, 0) without an offset lands at (0, 1.5, 0).
    Vec3 local = inv * (co.position() + cr * shapeOffset(*c) - bp) - rbc.centerOfMass;
    btTransform t = toBt(local, glm::normalize(inv * cr));
    c->childIndex = static_cast<int>(kept.size());
    c->placed = t;
    compound->addChildShape(t, c->shape.get());
    kept.push_back(c);
  }
  // Children whose shape could not be built stay listed but out of the compound.
  for (ColliderEntry* c : b.children) {
    if (!c->shape) c->childIndex = -1;
  }
  // Puts the children with a shape first, in the order they entered the compound, so that Bullet's
  // child index can be used on this list. If A, B and C are listed and B has no shape, the list
  // becomes A, C, B and index 1 means C.
  std::stable_partition(b.children.begin(), b.children.end(), [](ColliderEntry* c) { return c->shape != nullptr; });

  b.kinematic = rbc.isKinematic;
  b.mass = rbc.mass;
  b.com = rbc.centerOfMass;
  // Bullet reads a mass of 0 as immovable, so a dynamic body always gets at least a little.
  float mass = b.kinematic ? 0.0f : std::max(rbc.mass, 0.001f);
  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) {
    if (compound->getNumChildShapes() > 0) compound->calculateLocalInertia(mass, inertia);
    // With no usable shape the inertia would be zero, which Bullet takes as unable to turn. A cube
    // of side 1 has a sixth of its mass about each axis: mass 12 gives 2.
    if (inertia.length2() < 1e-12f) inertia = btVector3(mass, mass, mass) / 6.0f;  // a 1 m cube
  }
  btTransform frame = bodyFrame(b);
  if (!b.rb) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    info.m_startWorldTransform = frame;
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(owners[b.id].get());
  } else {
    b.rb->setCollisionShape(compound.get());
    b.rb->setMassProps(mass, inertia);
    // setMassProps changes only the local inertia; the world-space tensor has to be worked out
    // again.
    b.rb->updateInertiaTensor();
    b.rb->setWorldTransform(frame);
  }
  b.rb->setInterpolationWorldTransform(frame);
  int flags =
      b.rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  // A mass of 0 made Bullet flag the body as static. That flag has just been cleared, so a
  // kinematic body is marked as such and a dynamic one carries neither flag.
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.rb->setCollisionFlags(flags);
  // The body never goes to sleep, so velocities and forces set by syncBody act without having to
  // wake it.
  b.rb->setActivationState(DISABLE_DEACTIVATION);
  if (!kept.empty()) {
    // Bullet keeps one friction and one restitution per collision object, so the first child's
    // values stand for all of them.
    b.rb->setFriction(kept.front()->collider->friction);
    b.rb->setRestitution(kept.front()->collider->bounciness);
  }
  // The previous compound is freed here, when the body already points at the new one.
  b.compound = std::move(compound);
  b.pose = worldPose(bo);
  // Without this flag Bullet would hand the body the world's gravity on being added, whatever
  // useGravity says; syncBody sets it for each body instead.
  b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  dynamics->addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.inWorld = true;
  // Bullet stores a body's gravity as a force for its current mass, so it has to be set again
  // after the mass may have changed.
  b.gravity = !rbc.useGravity;  // forces the settings below to be applied
  b.frozen = !rbc.freezeRotation;
  b.drag = -1.0f;
  syncBody(b);
}

// Passes on to Bullet what changed on the component or in the scene since the last call. Each
// setting is compared with the value last applied, so an untouched body costs little and its
// simulated state is left alone.
void PhysicsModule::Impl::syncBody(BodyEntry& b) {
  RigidBody& rbc = *b.body;
  btRigidBody& rb = *b.rb;
  if (b.gravity != rbc.useGravity) {
    b.gravity = rbc.useGravity;
    rb.setGravity(b.gravity ? dynamics->getGravity() : btVector3(0, 0, 0));
  }
  if (b.frozen != rbc.freezeRotation) {
    b.frozen = rbc.freezeRotation;
    rb.setAngularFactor(b.frozen ? 0.0f : 1.0f);
    // A zero angular factor only stops new turning; spin the body already has must be removed as
    // well.
    if (b.frozen) rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  if (b.drag != rbc.drag || b.angularDrag != rbc.angularDrag) {
    b.drag = rbc.drag;
    b.angularDrag = rbc.angularDrag;
    rb.setDamping(std::clamp(rbc.drag, 0.0f, 1.0f), std::clamp(rbc.angularDrag, 0.0f, 1.0f));
  }
  SceneObject& o = rbc.object();
  Pose now = worldPose(o);
  if (b.kinematic) {
    // Bullet derives a kinematic body's velocity from this move.
    if (!samePose(now, b.pose)) {
      b.pose = now;
      // The interpolation transform stays at the old place, because Bullet measures the velocity
      // between the two. Setting it here as well would make that velocity zero.
      rb.setWorldTransform(bodyFrame(b));
    }
  } else {
    if (!samePose(now, b.pose)) {
      // Moved by game code: put the body there, keeping its velocity.
      b.pose = now;
      btTransform t = bodyFrame(b);
      rb.setWorldTransform(t);
      rb.setInterpolationWorldTransform(t);
      dynamics->updateSingleAabb(&rb);
    }
    Vec3& rv = PhysicsModuleAccess::reportedVelocity(rbc);
    // The reported value is what writeBack last stored, so a difference means game code has
    // written to it. If (0, 0, 5) was reported and a script sets (0, 8, 5), the new velocity goes
    // in; otherwise Bullet's own is kept.
    if (rbc.velocity != rv) {
      rb.setLinearVelocity(toBt(rbc.velocity));
      rv = rbc.velocity;
    }
    Vec3& ra = PhysicsModuleAccess::reportedAngular(rbc);
    if (rbc.angularVelocity != ra) {
      rb.setAngularVelocity(b.frozen ? btVector3(0, 0, 0) : toBt(rbc.angularVelocity));
      ra = rbc.angularVelocity;
    }
    Vec3& f = PhysicsModuleAccess::pendingForce(rbc);
    if (f != Vec3(0.0f)) rb.applyCentralForce(toBt(f));
    // Cleared at once because prepare also runs for casts: a second call before the next step must
    // not add the same force again. Bullet holds the force until it steps.
    f = Vec3(0.0f);
    Vec3& imp = PhysicsModuleAccess::pendingImpulse(rbc);
    if (imp != Vec3(0.0f)) rb.applyCentralImpulse(toBt(imp));
    imp = Vec3(0.0f);
  }
  // Children moved relative to the body (animated parts).
  if (b.compound) {
    Vec3 bp = o.position();
    Quat inv = glm::inverse(now.rotation);
    bool changed = false;
    for (ColliderEntry* c : b.children) {
      if (c->childIndex < 0) continue;
      SceneObject& co = c->collider->object();
      // A collider on the body's own object, with no offset and an unchanged centre of mass,
      // cannot move relative to the body.
      if (&co == &o && rbc.centerOfMass == b.com && c->desc.center == Vec3(0.0f)) continue;
      Quat cr = co.rotation();
      btTransform t =
          toBt(inv * (co.position() + cr * shapeOffset(*c) - bp) - rbc.centerOfMass, glm::normalize(inv * cr));
      if (!sameTransform(t, c->placed)) {
        c->placed = t;
        // Passing false leaves the compound's bounds for a single update after the loop. The
        // inertia stays as rebuildBody worked it out.
        b.compound->updateChildTransform(c->childIndex, t, false);
        changed = true;
      }
    }
    if (changed) b.compound->recalculateLocalAabb();
  }
}

// Copies a dynamic body's simulated pose and velocity to the scene. Kinematic bodies are skipped,
// as for them the scene is the source.
void PhysicsModule::Impl::writeBack(BodyEntry& b) {
  if (!b.rb || b.kinematic) return;
  RigidBody& rbc = *b.body;
  const btTransform& t = b.rb->getWorldTransform();
  Quat r = toQuat(t.getRotation());
  SceneObject& o = rbc.object();
  o.setRotation(r);
  // Bullet's origin is the centre of mass, so the rotated offset is taken off again to get the
  // object's position.
  o.setPosition(toVec(t.getOrigin()) - r * b.com);
  // Stored as the object reads it back, rounding included, so that syncBody does not mistake this
  // write for a move by game code.
  b.pose = worldPose(o);
  rbc.velocity = toVec(b.rb->getLinearVelocity());
  rbc.angularVelocity = toVec(b.rb->getAngularVelocity());
  PhysicsModuleAccess::reportedVelocity(rbc) = rbc.velocity;
  PhysicsModuleAccess::reportedAngular(rbc) = rbc.angularVelocity;
}

// Brings Bullet up to date with the scene: ownership first, then changed shapes, then bodies, then
// standalone objects. It moves and builds only what differs, so it can be called again between
// steps, as lineCast and teleport do.
void PhysicsModule::Impl::prepare() {
  for (auto& [id, e] : colliders) {
    // Both decide where a collider belongs: a new parent may mean another body, and isTrigger
    // moves it into or out of the compound.
    if (e->collider->object().parent() != e->parentSeen || e->trigger != e->collider->isTrigger) topologyDirty = true;
  }
  if (topologyDirty) attachAll();

  // What changed since the last build; bodies rebuild before any standalone
  // shape is replaced, so no compound in the world points at a freed shape.
  for (auto& [id, ep] : colliders) {
    ColliderEntry& e = *ep;
    SceneObject& o = e.collider->object();
    e.layer = o.layer();
    ShapeDesc d = e.collider->describe();
    Vec3 s = o.lossyScale();
    bool trig = e.collider->isTrigger;
    if (e.built && d == e.desc && s == e.scale && trig == e.trigger) continue;
    e.desc = d;
    e.scale = s;
    e.trigger = trig;
    e.built = false;
    // A trigger is not part of the compound, so changing its shape does not call for a new body.
    if (e.body && !trig) e.body->needsRebuild = true;
  }

  for (auto& [id, b] : bodies) {
    RigidBody& rbc = *b->body;
    if (b->needsRebuild || !b->rb || b->mass != rbc.mass || b->kinematic != rbc.isKinematic ||
        b->com != rbc.centerOfMass) {
      rebuildBody(*b);
    } else {
      syncBody(*b);
    }
  }

  for (auto& [id, ep] : colliders) {
    ColliderEntry& e = *ep;
    if (e.body && !e.trigger) continue;  // lives in its body's compound
    if (e.built) {
      placeStandalone(e, false);
      continue;
    }
    // The object leaves the world before buildShape frees the shape it uses.
    if (e.object) {
      dynamics->removeCollisionObject(e.object.get());
      e.object.reset();
    }
    buildShape(e);
    e.built = true;
    if (!e.shape) continue;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(e.shape.get());
    obj->setUserPointer(owners[e.id].get());
    int flags = 0;
    // A trigger on a body and a character both move with the scene, so Bullet must not treat them
    // as static.
    if (e.character || e.body) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else flags |= btCollisionObject::CF_STATIC_OBJECT;
    // Contacts are still found, which the trigger events rely on, but nothing is pushed apart.
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setActivationState(DISABLE_DEACTIVATION);
    obj->setFriction(e.collider->friction);
    obj->setRestitution(e.collider->bounciness);
    e.object = std::move(obj);
    dynamics->addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Forced, because the new object starts at the origin while placed may already hold the right
    // transform from an earlier one.
    placeStandalone(e, true);
  }
}

// Runs one fixed step. Vehicles and characters act on the prepared world before Bullet moves
// anything, and poses are written back before events go out, so callbacks see the scene as it is
// after the step.
void PhysicsModule::Impl::step(double dt) {
  prepare();
  for (auto& [id, v] : vehicles) stepVehicle(*this, *v, dt);
  for (auto& [id, c] : characters) {
    stepCharacter(*this, *c, dt);
    // The character has just moved its object; Bullet needs the new place for the contacts of this
    // same step.
    if (ColliderEntry* e = entryOf(c)) placeStandalone(*e, false);
  }
  // With 0 substeps Bullet takes exactly one step of the given length instead of saving up time
  // and splitting it by its own clock.
  dynamics->stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
  ++steps;
  for (auto& [id, b] : bodies) writeBack(*b);
  for (auto& [id, v] : vehicles) afterStepVehicle(*this, *v);
  collectAndDispatch();
}

// ---------------------------------------------------------------------------
// Events.

void PhysicsModule::Impl::collectAndDispatch() {
  std::map<PairKey, PairState> now;
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      ColliderEntry* c0 = colliderAt(o0, pt.m_index0);
      ColliderEntry* c1 = colliderAt(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool trig = c0->trigger || c1->trigger;
      // Bullet also keeps points whose surfaces are slightly apart. A solid pair 0.004 apart still
      // counts, while a trigger needs real contact or overlap.
      if (pt.getDistance() > (trig ? 0.0f : kContactSlop)) continue;
      if (!c0->hasBody() && !c1->hasBody()) continue;
      // The lower id always becomes side a, so a pair has the same key whichever way round Bullet
      // lists it.
      bool swap = c1->id < c0->id;
      ColliderEntry* a = swap ? c1 : c0;
      ColliderEntry* b = swap ? c0 : c1;
      PairKey key{a->id, b->id};
      // The first accepted point speaks for the pair; later ones between the same two colliders
      // change nothing.
      auto [it, inserted] = now.try_emplace(key);
      PairState& st = it->second;
      if (inserted) {
        st.a = {a->ref, a->collider, a->id};
        st.b = {b->ref, b->collider, b->id};
        st.trigger = trig;
        st.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        // normalWorldOnB points from body1 towards body0.
        btVector3 nrm = pt.m_normalWorldOnB;
        st.normalOnB = swap ? -toVec(nrm) : toVec(nrm);
      }
    }
  }

  events.clear();
  for (auto& [key, old] : pairs) {
    if (!now.count(key)) events.push_back({Event::Kind::Exit, old});
  }
  for (auto& [key, st] : now) {
    auto it = pairs.find(key);
    bool seen = it != pairs.end();
    if (seen) {
      // Who has heard of the pair carries over from step to step, as an exit goes only to a side
      // that was told of the enter.
      st.toldA = it->second.toldA;
      st.toldB = it->second.toldB;
    }
    events.push_back({seen ? Event::Kind::Stay : Event::Kind::Enter, st});
  }
  // The new set is in place before any callback runs, so endPairsOf works on current pairs if a
  // callback removes a collider.
  pairs = std::move(now);

  dispatching = true;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].done) continue;
    // Marked before the call, so that endPairsOf, if reached from this callback, does not handle
    // the event a second time.
    events[i].done = true;
    Event::Kind kind = events[i].kind;
    PairKey key{events[i].pair.a.id, events[i].pair.b.id};
    if (kind == Event::Kind::Exit) {
      PairState pair = events[i].pair;
      for (int side = 0; side < 2; ++side) {
        if (side == 0 ? pair.toldA : pair.toldB) deliver(pair, side, kind);
      }
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      // A callback may end the pair (a side deactivated): the rest is not told.
      auto it = pairs.find(key);
      if (it == pairs.end()) break;
      // Set before the callback: if side a ends the pair inside its own enter, a is owed an exit
      // and gets one, while b was never told and hears nothing.
      if (kind == Event::Kind::Enter) (side == 0 ? it->second.toldA : it->second.toldB) = true;
      // A copy, since the callback may erase the map entry.
      PairState pair = it->second;
      deliver(pair, side, kind);
    }
  }
  dispatching = false;
  events.clear();
}

// Ends every pair of a collider that is leaving and sends the exits still owed. The pairs are
// erased before the first callback, so one that removes further colliders meets a consistent map.
void PhysicsModule::Impl::endPairsOf(ObjectId colliderId, Collider& /*leaving*/) {
  std::vector<PairState> ended;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first.first == colliderId || it->first.second == colliderId) {
      ended.push_back(it->second);
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  if (dispatching) {
    for (Event& ev : events) {
      if (ev.done || (ev.pair.a.id != colliderId && ev.pair.b.id != colliderId)) continue;
      ev.done = true;
      // A pending exit is no longer among the pairs, so it is picked up here or it would be lost.
      if (ev.kind == Event::Kind::Exit) ended.push_back(ev.pair);
    }
  }
  for (const PairState& p : ended) {
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? p.toldA : p.toldB) deliver(p, side, Event::Kind::Exit);
    }
  }
}

namespace {

Vec3 velocityOf(const Collider& c) {
  if (auto* ch = dynamic_cast<const CharacterController*>(&c)) return ch->velocity();
  if (RigidBody* b = c.attachedBody()) return b->velocity;
  return Vec3(0.0f);
}

void callOn(Component& target, bool trigger, PhysicsModule::Impl::Event::Kind kind, Collider& other,
            const Collision& collision) {
  using K = PhysicsModule::Impl::Event::Kind;
  if (trigger) {
    switch (kind) {
      case K::Enter: World::guarded(&target, "onTriggerEnter", [&] { target.onTriggerEnter(other); }); break;
      case K::Stay: World::guarded(&target, "onTriggerStay", [&] { target.onTriggerStay(other); }); break;
      case K::Exit: World::guarded(&target, "onTriggerExit", [&] { target.onTriggerExit(other); }); break;
    }
  } else {
    switch (kind) {
      case K::Enter: World::guarded(&target, "onCollisionEnter", [&] { target.onCollisionEnter(collision); }); break;
      case K::Stay: World::guarded(&target, "onCollisionStay", [&] { target.onCollisionStay(collision); }); break;
      case K::Exit: World::guarded(&target, "onCollisionExit", [&] { target.onCollisionExit(collision); }); break;
    }
  }
}

}  // namespace

// Tells one side of a pair about the other: the components on the collider's own object and, when
// the body sits on a different object, those there too.
void PhysicsModule::Impl::deliver(const PairState& pair, int side, Event::Kind kind) {
  const PairSide& self = side == 0 ? pair.a : pair.b;
  const PairSide& other = side == 0 ? pair.b : pair.a;
  // The raw pointers below may be used only while both references are still live.
  if (!self.collider.live() || !other.collider.live()) return;
  Collider& me = *self.raw;
  Collider& them = *other.raw;
  Collision collision;
  collision.collider = Ref<Collider>(&them);
  collision.object = Ref<SceneObject>(them.objectPtr());
  collision.body = Ref<RigidBody>(them.attachedBody());
  collision.point = pair.point;
  // normalOnB points from b towards a, so each side gets a normal pointing from the other towards
  // itself.
  collision.normal = side == 0 ? pair.normalOnB : -pair.normalOnB;
  collision.relativeVelocity = velocityOf(me) - velocityOf(them);

  SceneObject* targets[2] = {me.objectPtr(), nullptr};
  if (RigidBody* b = me.attachedBody(); b && b->objectPtr() != me.objectPtr()) targets[1] = b->objectPtr();
  for (SceneObject* obj : targets) {
    if (!obj || obj->isDestroyed() || !obj->activeInHierarchy() || obj->pendingDestroy()) continue;
    auto comps = obj->components();
    for (auto& c : comps) {
      if (c->isDestroyed() || !c->isActiveAndEnabled() || obj->pendingDestroy()) continue;
      // Checked again for each component, because an earlier callback in this loop may have
      // destroyed the other collider.
      if (!other.collider.live()) return;
      callOn(*c, pair.trigger, kind, them, collision);
    }
  }
}

void PhysicsModule::Impl::readdAll() {
  for (auto& [id, e] : colliders) {
    if (!e->object) continue;
    dynamics->removeCollisionObject(e->object.get());
    dynamics->addCollisionObject(e->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
  for (auto& [id, b] : bodies) {
    if (!b->rb || !b->inWorld) continue;
    dynamics->removeRigidBody(b->rb.get());
    dynamics->addRigidBody(b->rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
}

// ---------------------------------------------------------------------------
// Queries.

std::optional<RaycastHit> PhysicsModule::Impl::cast(const Vec3& from, const Vec3& to, LayerMask mask, bool hitTriggers,
                                                    const btCollisionObject* ignore) {
  // Too short to have a direction, so it counts as no hit.
  if (glm::length(to - from) < 1e-6f) return std::nullopt;
  CastCallback cb(*this, mask, hitTriggers, ignore);
  dynamics->rayTest(toBt(from), toBt(to), cb);
  if (!cb.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = cb.hit->ref;
  hit.object = Ref<SceneObject>(cb.hit->collider->objectPtr());
  // The hit is a fraction of the way: from the origin to (0, -10, 0) at 0.3, the point is (0, -3,
  // 0) and the distance 3.
  hit.point = from + (to - from) * cb.m_closestHitFraction;
  hit.normal = toVec(cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0));
  hit.distance = glm::length(to - from) * cb.m_closestHitFraction;
  return hit;
}

// ---------------------------------------------------------------------------

PhysicsModule::PhysicsModule(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {
  defineDriveActions(world.input().bindings());
}

PhysicsModule::~PhysicsModule() = default;

PhysicsModule& PhysicsModule::require() {
  World& w = World::require();
  auto* m = of(w);
  if (!m) throw EngineError("this world has no physics module");
  return *m;
}

void PhysicsModule::physicsStep(double dt) { impl_->step(dt); }

void PhysicsModule::motionPhase(double dt) { impl_->advanceMotion(dt, world_.clock().unscaledDelta); }

void PhysicsModule::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::warning("setLayersCollide: layers run from 0 to 31, not " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  auto& m = impl_->layerMatrix;
  if (collide) {
    m[a] |= 1u << b;
    // Both halves are written, since allowPair reads only one row and either object may come
    // first.
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
  // The broadphase asks the filter only when a pair first overlaps: start its search afresh.
  impl_->readdAll();
}

bool PhysicsModule::layersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->layerMatrix[a] >> b) & 1u;
}

void PhysicsModule::setGravity(const Vec3& g) {
  impl_->dynamics->setGravity(toBt(g));
  // The bodies carry the flag that shuts out world gravity, so each has to be given the new value
  // by syncBody.
  for (auto& [id, b] : impl_->bodies) b->gravity = !b->body->useGravity;  // re-applied at the next step
}

Vec3 PhysicsModule::gravity() const { return toVec(impl_->dynamics->getGravity()); }

std::optional<RaycastHit> PhysicsModule::lineCast(const Vec3& from, const Vec3& to, LayerMask mask, bool hitTriggers) {
  // Objects moved since the last step are placed first, so the cast meets the scene as it is now.
  impl_->prepare();
  return impl_->cast(from, to, mask, hitTriggers);
}

std::optional<RaycastHit> PhysicsModule::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, bool hitTriggers) {
  float len = glm::length(direction);
  if (len < 1e-6f || maxDistance <= 0) return std::nullopt;
  // The direction is scaled to length 1, so maxDistance is a true distance however long the given
  // vector is.
  return lineCast(origin, origin + direction / len * maxDistance, mask, hitTriggers);
}

void PhysicsModule::teleport(SceneObject& object, const Vec3& position) {
  object.setPosition(position);
  for (RigidBody* rb : object.getComponents<RigidBody>()) {
    BodyEntry* b = impl_->bodyOf(rb);
    if (!b || !b->rb) continue;
    // With the stored pose already matching, syncBody sees no move to react to, so a kinematic
    // body gains no velocity from the jump.
    b->pose = worldPose(object);
    btTransform t = impl_->bodyFrame(*b);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);  // no sweep from the old place
    if (b->inWorld) impl_->dynamics->updateSingleAabb(b->rb.get());
  }
  // Brings along what is not part of these bodies, such as triggers and standalone colliders on or
  // under the object.
  impl_->prepare();
}

std::uint64_t PhysicsModule::stepCount() const { return impl_->steps; }

std::shared_ptr<PhysicsModule> makePhysicsModule(World& world) {
  // Bodies and colliders only get their entries here; attachAll links them at the first prepare,
  // so it does not matter which kind is added first.
  auto m = std::make_shared<PhysicsModule>(world);
  // Components already live in the world join at once.
  world.forEachComponent<RigidBody>([&](RigidBody& b) {
    if (b.isActiveAndEnabled()) m->impl().addBody(b);
  });
  world.forEachComponent<Collider>([&](Collider& c) {
    if (c.isActiveAndEnabled()) m->impl().addCollider(c);
  });
  world.forEachComponent<VehicleController>([&](VehicleController& v) {
    if (v.isActiveAndEnabled()) m->impl().vehicles[v.id()] = &v;
  });
  world.forEachComponent<WaypointFollower>([&](WaypointFollower& f) {
    if (f.isActiveAndEnabled()) m->impl().followers[f.id()] = &f;
  });
  world.forEachComponent<Animator>([&](Animator& a) {
    if (a.isActiveAndEnabled()) m->impl().animators[a.id()] = &a;
  });
  return m;
}

void teleport(SceneObject& object, const Vec3& position) {
  World* w = object.world();
  if (PhysicsModule* m = w ? PhysicsModule::of(*w) : nullptr) {
    m->teleport(object, position);
  } else {
    object.setPosition(position);
  }
}

std::optional<RaycastHit> Physics::lineCast(const Vec3& from, const Vec3& to, LayerMask mask) {
  return PhysicsModule::require().lineCast(from, to, mask);
}

std::optional<RaycastHit> Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           LayerMask mask) {
  return PhysicsModule::require().raycast(origin, direction, maxDistance, mask);
}

}  // namespace sr
