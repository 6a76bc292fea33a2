// Queries beyond the line cast: a swept ball and the contacts of an object.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_world.h"

namespace sr {

namespace {

// Climbs the parent chain from o, so o itself counts as within root. A null root gives false,
// which means a query with no ignored object skips nothing.
bool within(const SceneObject* o, const SceneObject* root) {
  if (!root) return false;
  for (; o; o = o->parent()) {
    if (o == root) return true;
  }
  return false;
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const PhysicsModule::Impl& i, LayerMask m, bool t, const SceneObject* ig)
      : impl(i), mask(m), triggers(t), ignore(ig) {}
  const PhysicsModule::Impl& impl;
  LayerMask mask;
  bool triggers;
  const SceneObject* ignore;
  ColliderEntry* hit = nullptr;
  btVector3 normal{0, 1, 0};
  btVector3 point{0, 0, 0};

  // Runs in the broadphase, before shapes are tested. Owners without a body pass through here and
  // are filtered per collider in addSingleResult instead.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy)) return false;
    // A whole body of the ignored object is skipped before any shape test.
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* owner = static_cast<const Owner*>(o->getUserPointer());
    if (owner && owner->body && within(owner->body->body->objectPtr(), ignore)) return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Without shape info there is no child index, and -1 is passed to colliderAt instead.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* c = impl.colliderAt(r.m_hitCollisionObject, child);
    // Rejected hits leave m_closestHitFraction as it was, so a filtered collider in front cannot
    // hide an accepted one farther along the path.
    if (!c || (c->trigger && !triggers) || !(mask & layerBit(c->layer))) return m_closestHitFraction;
    if (within(c->collider->objectPtr(), ignore)) return m_closestHitFraction;
    // Ties keep the earlier hit: after one at 0.4, another at 0.4 is dropped and only a smaller
    // fraction replaces it.
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    hit = c;
    // A normal given in the object's space is turned by its rotation alone, since a direction must
    // not pick up the translation.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;  // world space for sweeps, whatever the name says
    return r.m_hitFraction;
  }
};

}  // namespace

std::optional<RaycastHit> PhysicsModule::sphereCast(const Vec3& from, const Vec3& to, float radius, LayerMask mask,
                                                    bool hitTriggers, const SceneObject* ignore) {
  const float length = glm::length(to - from);
  // A sweep this short returns nothing, even if the ball already overlaps something. The isfinite
  // tests are needed because a NaN length would pass the less-than check.
  if (length < 1e-6f || !std::isfinite(length) || !std::isfinite(radius)) return std::nullopt;
  impl_->prepare();
  // Zero and negative radii are raised to 0.001.
  btSphereShape ball(std::max(radius, 0.001f));
  SweepCallback cb(*impl_, mask, hitTriggers, ignore);
  btTransform start = btTransform::getIdentity(), end = btTransform::getIdentity();
  start.setOrigin(toBt(from));
  end.setOrigin(toBt(to));
  impl_->dynamics->convexSweepTest(&ball, start, end, cb);
  if (!cb.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = cb.hit->ref;
  hit.object = Ref<SceneObject>(cb.hit->collider->objectPtr());
  hit.point = toVec(cb.point);
  // Normalizing a zero vector would divide by zero, so straight up stands in for it.
  hit.normal = toVec(cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0));
  // This is how far the ball's centre travels, not the distance to the contact point: a sweep of
  // length 10 stopped at fraction 0.25 gives 2.5.
  hit.distance = length * cb.m_closestHitFraction;
  return hit;
}

std::vector<PhysicsModule::Contact> PhysicsModule::contactsOf(const SceneObject& object) const {
  std::vector<Contact> out;
  for (const auto& [key, pair] : impl_->pairs) {
    // Liveness is checked first because the raw pointers are dereferenced just below.
    if (pair.trigger || !pair.a.collider.live() || !pair.b.collider.live()) continue;
    const bool mineA = within(pair.a.raw->objectPtr(), &object);
    const bool mineB = within(pair.b.raw->objectPtr(), &object);
    // Equal flags mean either that neither side belongs to the object or that both do, so contacts
    // between its own descendants are left out.
    if (mineA == mineB) continue;
    const PairSide& other = mineA ? pair.b : pair.a;
    Contact c;
    c.collider = other.collider;
    c.other = Ref<SceneObject>(other.raw->objectPtr());
    c.point = pair.point;
    // The stored normal refers to side B, so it is negated when the object is B. Callers get the
    // same orientation relative to their object whichever side it was recorded on.
    c.normal = mineA ? pair.normalOnB : -pair.normalOnB;
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace sr
