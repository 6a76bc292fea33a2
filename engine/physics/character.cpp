#include "engine/physics/character.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_world.h"
#include "engine/physics/vehicle.h"

namespace sr {

namespace {

constexpr float kSkin = 0.02f;

// The value of greatest magnitude wins with its sign kept, so devices override rather than add up:
// {1, -0.4, 0} gives 1. On a tie the earlier one stays.
float largest(std::initializer_list<float> values) {
  float best = 0.0f;
  for (float v : values) {
    if (std::abs(v) > std::abs(best)) best = v;
  }
  return std::clamp(best, -1.0f, 1.0f);
}

// Closest solid surface met by a sweep, ignoring the character itself,
// trigger volumes, layers it does not collide with and surfaces it moves away from.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, const PhysicsModule::Impl& i, const btCollisionObject* s,
                int l)
      : ClosestConvexResultCallback(from, to), impl(i), self(s), layer(l), dir((to - from)) {
    if (dir.length2() > 0) dir.normalize();
  }
  const PhysicsModule::Impl& impl;
  const btCollisionObject* self;
  int layer;
  btVector3 dir;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || !o->hasContactResponse()) return false;
    // The character's layer picks the row and the other object's layer the bit, so both must lie
    // in 0 to 31.
    if (!((impl.layerMatrix[layer] >> impl.layerOf(o)) & 1u)) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The base class is not told, so the closest fraction is unchanged and a surface farther on
    // can still be the hit.
    if (n.dot(dir) > 0.0f) return 1.0f;  // moving away from it
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

LayerMask layerMaskFor(const PhysicsModule::Impl& impl, int layer) { return impl.layerMatrix[layer]; }

struct Sweeper {
  const PhysicsModule::Impl& impl;
  btCollisionWorld& world;
  btConvexShape& shape;
  const btCollisionObject* self;
  int layer;

  // Moves p towards p + delta until something is met; returns the fraction travelled and the normal met.
  float sweep(btVector3& p, const btVector3& delta, btVector3* normal) const {
    if (delta.length2() < 1e-12f) return 1.0f;
    btTransform from(btQuaternion::getIdentity(), p), to(btQuaternion::getIdentity(), p + delta);
    SweepCallback cb(p, p + delta, impl, self, layer);
    world.convexSweepTest(&shape, from, to, cb, 0.0f);
    if (!cb.hasHit()) {
      p += delta;
      return 1.0f;
    }
    float len = delta.length();
    float f = cb.m_closestHitFraction;
    // Stops a skin short of the surface but never behind the start. With len 0.1 and f 0.5 the
    // skin is 0.2 of the way, so p advances by 0.3 of delta; the caller still gets 0.5.
    float back = std::min(kSkin / len, f);
    p += delta * (f - back);
    if (normal) *normal = cb.m_hitNormalWorld.length2() > 0 ? cb.m_hitNormalWorld.normalized() : btVector3(0, 1, 0);
    return f;
  }
};

}  // namespace

// stepCharacter casts the built shape to btCapsuleShape, so the kind has to stay Capsule.
ShapeDesc CharacterController::describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.center = center;
  d.radius = radius;
  d.height = height;
  d.axis = 1;
  return d;
}

void CharacterController::bind(Binder<CharacterController>& b) {
  b.base<Collider>();
  b.field("radius", &CharacterController::radius).field("height", &CharacterController::height);
  b.field("walkSpeed", &CharacterController::walkSpeed).field("turnSpeed", &CharacterController::turnSpeed);
  b.field("gravity", &CharacterController::gravity).field("stepOffset", &CharacterController::stepOffset);
  b.field("slopeLimit", &CharacterController::slopeLimit).field("canControl", &CharacterController::canControl);
}

void stepCharacter(PhysicsModule::Impl& impl, CharacterController& c, double dtd) {
  ColliderEntry* e = impl.entryOf(&c);
  if (!e || !e->object) return;
  const float dt = static_cast<float>(dtd);
  SceneObject& o = c.object();
  const Input& in = impl.world.input();

  float walk = 0.0f, turn = 0.0f;
  if (c.canControl) {
    // On foot the driving actions walk and turn, so a key the player chose works here too.
    walk = largest({in.actionLevel(kAccelerateAction) - in.actionLevel(kBrakeAction), in.analog("GamepadMoveY"),
                    in.analog("ScreenMoveY"), in.analog("DriveThrottle")});
    turn = largest({in.actionLevel(kSteerRightAction) - in.actionLevel(kSteerLeftAction), in.analog("GamepadMoveX"),
                    in.analog("ScreenMoveX"), in.analog("DriveSteer")});
  }
  // Upright: only the yaw of the object is kept.
  Vec3 f = o.forward();
  float yaw = std::atan2(f.x, f.z) + glm::radians(turn * c.turnSpeed * dt);
  Quat upright = glm::angleAxis(yaw, Vec3(0, 1, 0));
  o.setRotation(upright);
  Vec3 flatFwd(std::sin(yaw), 0.0f, std::cos(yaw));

  Vec3 start = o.position();
  Vec3 offset = c.center * o.lossyScale();
  btVector3 p = toBt(start + upright * offset);

  // The sweep shape is the capsule less a skin, so resting contact is not a hit.
  const auto* cap = static_cast<const btCapsuleShape*>(e->shape.get());
  float r = std::max(cap->getRadius() - kSkin, 0.01f);
  float half = cap->getHalfHeight();
  btCapsuleShape shape(r, 2.0f * half);
  Sweeper sw{impl, *impl.dynamics, shape, e->object.get(), e->layer};

  Vec3 horizontal = flatFwd * (walk * c.walkSpeed * dt) + Vec3(c.pendingMove_.x, 0.0f, c.pendingMove_.z);
  float fall = 0.0f;
  if (!c.grounded_) c.fallSpeed_ += c.gravity * dt;
  else c.fallSpeed_ = 0.0f;
  fall = c.fallSpeed_ * dt - c.pendingMove_.y;
  c.pendingMove_ = Vec3(0.0f);

  // 1. Up by the step height, so low steps are walked over.
  float raised = 0.0f;
  bool moving = glm::length(horizontal) > 1e-6f;
  if (c.grounded_ && moving && c.stepOffset > 0) {
    btVector3 before = p;
    sw.sweep(p, btVector3(0, c.stepOffset, 0), nullptr);
    raised = p.y() - before.y();
  }
  // 2. Along the ground, sliding along what is met.
  btVector3 rest = toBt(horizontal);
  for (int i = 0; i < 3 && rest.length2() > 1e-10f; ++i) {
    btVector3 n;
    float fr = sw.sweep(p, rest, &n);
    if (fr >= 1.0f) break;
    btVector3 left = rest * (1.0f - fr);
    btVector3 wall(n.x(), 0.0f, n.z());
    if (wall.length2() < 1e-8f) break;
    wall.normalize();
    rest = left - wall * left.dot(wall);
  }
  // 3. Down: back over the step, then by the fall (or a short snap to the ground).
  float minUp = std::cos(glm::radians(std::clamp(c.slopeLimit, 0.0f, 89.0f)));
  float down = raised + std::max(fall, 0.0f) + (c.grounded_ ? c.stepOffset : 0.0f);
  btVector3 beforeDown = p;
  btVector3 n(0, 1, 0);
  float fr = down > 0 ? sw.sweep(p, btVector3(0, -down, 0), &n) : 1.0f;
  if (fr < 1.0f && n.y() >= minUp) {
    c.grounded_ = true;
    c.fallSpeed_ = 0.0f;
  } else if (fr < 1.0f) {
    // Resting on an edge (a step's lip) or on a slope too steep to stand on:
    // what lies straight below the middle decides.
    float reach = half + cap->getRadius() + kSkin * 2.0f;
    auto below =
        impl.cast(toVec(p), toVec(p) - Vec3(0, reach, 0), layerMaskFor(impl, e->layer), false, e->object.get());
    c.grounded_ = below && below->normal.y >= minUp;
    if (c.grounded_) c.fallSpeed_ = 0.0f;
  } else {
    if (c.grounded_ && fall <= 0.0f) {
      // Walked off an edge: only the fall belongs in this step, not the snap.
      p = beforeDown - btVector3(0, raised, 0);
    }
    c.grounded_ = false;
  }
  if (fall < 0.0f) sw.sweep(p, btVector3(0, -fall, 0), nullptr);  // pushed up by move()

  Vec3 end = toVec(p) - upright * offset;
  o.setPosition(end);
  c.velocity_ = dt > 0 ? (end - start) / dt : Vec3(0.0f);
}

// ---------------------------------------------------------------------------

void CharacterCamera::onLateUpdate() {
  // The fallback is looked up again each frame and never stored in target; the lowest id among
  // active characters wins.
  SceneObject* t = target.tryGet();
  if (!t) {
    if (PhysicsModule* m = PhysicsModule::of(world())) {
      for (auto& [id, ch] : m->impl().characters) {
        if (ch->isActiveAndEnabled()) {
          t = ch->objectPtr();
          break;
        }
      }
    }
  }
  if (!t) return;
  SceneObject& cam = object();
  Vec3 f = t->forward();
  Vec3 flat = glm::length(Vec3(f.x, 0, f.z)) > 1e-4f ? glm::normalize(Vec3(f.x, 0, f.z)) : Vec3(0, 0, 1);
  Vec3 wanted = t->position() - flat * distance + Vec3(0, height, 0);
  float dt = static_cast<float>(world().clock().deltaTime);
  // The exponential makes the easing independent of frame rate: smoothness 5 and dt 0.02 close
  // about 9.5% of the gap. A dt of 0 leaves the position alone.
  if (snap_ || smoothness <= 0) cam.setPosition(wanted);
  else cam.setPosition(glm::mix(cam.position(), wanted, 1.0f - std::exp(-smoothness * dt)));
  // Cleared only once a target was found, so the first placement is a jump even if the character
  // appears late.
  snap_ = false;
  Vec3 look = t->position() + Vec3(0, lookHeight, 0);
  // At the look point itself there is no direction to face, so the old rotation stays.
  if (glm::length(look - cam.position()) > 1e-4f) cam.lookAt(look);
}

void CharacterCamera::bind(Binder<CharacterCamera>& b) {
  b.field("target", &CharacterCamera::target).field("distance", &CharacterCamera::distance);
  b.field("height", &CharacterCamera::height).field("lookHeight", &CharacterCamera::lookHeight);
  b.field("smoothness", &CharacterCamera::smoothness);
}

}  // namespace sr
