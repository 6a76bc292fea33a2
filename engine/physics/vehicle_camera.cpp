// The chase camera (declared in vehicle.h).
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_world.h"
#include "engine/physics/vehicle.h"

namespace sr {

namespace {

// A vehicle that moves further than this between two frames was put
// somewhere (a level start, a reset): the camera jumps with it.
constexpr float kTeleport = 25.0f;
// How far below a point the road is looked for.
constexpr float kGroundReach = 60.0f;

float approach(float rate, float dt) { return rate <= 0 ? 1.0f : 1.0f - std::exp(-rate * dt); }

Vec3 behindOf(float yaw) { return {-std::sin(yaw), 0.0f, -std::cos(yaw)}; }

// Height of the road below (x, top.y, z), leaving the vehicle out; with a
// tag, what is not tagged so (a roof, a rock) is looked through.
std::optional<float> groundBelow(PhysicsModule& physics, Vec3 top, LayerMask mask, const SceneObject* vehicle,
                                 const std::string& tag) {
  const float bottom = top.y - kGroundReach;
  for (int tries = 0; tries < 8 && top.y > bottom; ++tries) {
    // A thin ray would find the vehicle first when it stands over its own
    // origin; the ball cast looks out of it, and out of what it starts in.
    auto hit = physics.sphereCast(top, Vec3(top.x, bottom, top.z), 0.05f, mask, false, vehicle);
    if (!hit || !hit->object.live()) return std::nullopt;
    if (tag.empty() || hit->object->tag() == tag) return hit->point.y;
    top.y = hit->point.y - 0.02f;
  }
  return std::nullopt;
}

}  // namespace

SceneObject* VehicleCamera::followed() const {
  if (SceneObject* t = target.tryGet()) return t;
  if (!objectPtr() || !objectPtr()->world()) return nullptr;
  PhysicsModule* m = PhysicsModule::of(world());
  if (!m) return nullptr;
  for (auto& [id, v] : m->impl().vehicles) {
    if (v->canControl && v->isActiveAndEnabled() && !v->object().pendingDestroy()) return v->objectPtr();
  }
  return nullptr;
}

void VehicleCamera::shake(float amount) {
  if (!std::isfinite(amount) || amount <= shaking()) return;
  shakeAmount_ = amount;
  shakeAge_ = 0.0f;
}

float VehicleCamera::shaking() const {
  if (shakeTime <= 0 || shakeAge_ >= shakeTime) return 0.0f;
  const float left = 1.0f - shakeAge_ / shakeTime;
  return shakeAmount_ * left * left;
}

void VehicleCamera::onLateUpdate() {
  SceneObject* t = followed();
  if (!t) return;
  SceneObject& cam = object();
  const float dt = static_cast<float>(world().clock().deltaTime);
  const Vec3 pivot = t->position();
  if (t != lastTarget_ || glm::length(pivot - lastPivot_) > kTeleport) snap_ = true;
  lastTarget_ = t;
  lastPivot_ = pivot;
  PhysicsModule* physics = PhysicsModule::of(world());
  const auto mask = static_cast<LayerMask>(obstacleMask);

  // Heading: eased round behind the vehicle, never trailing by more than
  // maxTurnLag, so a turn shows the vehicle's flank only a little.
  const Vec3 f = t->forward();
  if (f.x * f.x + f.z * f.z > 1e-6f) {
    const float heading = std::atan2(f.x, f.z);
    if (snap_ || rotationDamping <= 0) {
      yaw_ = heading;
    } else {
      const float lag =
          std::remainder(heading - yaw_, 2.0f * glm::pi<float>()) * (1.0f - approach(rotationDamping, dt));
      // A soft limit: nothing changes for small lags, big ones level off at the limit.
      const float cap = glm::radians(std::max(maxTurnLag, 0.1f));
      yaw_ = heading - cap * std::tanh(lag / cap);
    }
  }
  const Quat frame = glm::angleAxis(yaw_, Vec3(0.0f, 1.0f, 0.0f));

  // Height over the road under the camera: what the vehicle's origin has
  // over its own road, plus `height`. On the flat that is `height` above the
  // origin; on a slope the camera rides up or down with the ground.
  Vec3 wanted = pivot + behindOf(yaw_) * distance;
  float rise = height;
  if (followGround && physics) {
    // From high enough that a slope of up to 45 degrees behind is still below.
    const float probeTop = pivot.y + std::abs(distance) + height + 2.0f;
    auto underVehicle = groundBelow(*physics, pivot + Vec3(0.0f, 1.0f, 0.0f), mask, t, groundTag);
    auto underCamera = groundBelow(*physics, Vec3(wanted.x, probeTop, wanted.z), mask, t, groundTag);
    if (underVehicle && underCamera) rise = *underCamera + (pivot.y - *underVehicle) + height - pivot.y;
  }
  const Vec3 offset = glm::inverse(frame) * (Vec3(wanted.x, pivot.y + rise, wanted.z) - pivot);
  if (snap_) {
    offset_ = offset;
  } else {
    offset_ += (offset - offset_) * approach(positionDamping, dt);
  }
  wanted = pivot + frame * offset_;

  // Line of sight, from a point over the vehicle: in front of whatever
  // blocks it at once, back out smoothly.
  const Vec3 sight = pivot + Vec3(0.0f, lookHeight, 0.0f);
  const bool checkSight = radius > 0 && physics;
  auto clearTo = [&](const Vec3& to) {
    const float length = glm::length(to - sight);
    if (!checkSight || length <= 1e-4f) return length;
    auto hit = physics->sphereCast(sight, to, radius, mask, false, t);
    return hit ? hit->distance : length;
  };
  const Vec3 out = wanted - sight;
  const float full = glm::length(out);
  const float allowed = clearTo(wanted);
  if (snap_ || allowed < reach_) {
    reach_ = allowed;
  } else {
    reach_ += (allowed - reach_) * approach(positionDamping, dt);
  }
  reach_ = std::min(reach_, allowed);
  Vec3 place = full > 1e-4f ? sight + out / full * reach_ : wanted;
  snap_ = false;

  // A jolt sways the camera and, less, the point it looks at: a few fixed
  // wobbles rather than random numbers, so a replay sways the same. The sway
  // never takes it behind what it has just come in front of.
  Vec3 sway(0.0f);
  if (const float amount = shaking(); amount > 0.0f) {
    const float s = shakeAge_ * 2.0f * glm::pi<float>();
    sway = frame * Vec3(std::sin(s * 23.0f), std::sin(s * 31.0f + 1.3f), std::sin(s * 17.0f + 2.1f) * 0.5f) * amount;
    const Vec3 swayed = place + sway;
    const float reach = glm::length(swayed - sight);
    const float clear = clearTo(swayed);
    place = reach > 1e-4f && clear < reach ? sight + (swayed - sight) / reach * clear : swayed;
  }
  shakeAge_ = std::min(shakeAge_ + dt, 1e6f);
  cam.setPosition(place);

  const Vec3 look = sight + t->forward() * lookAhead + sway * 0.3f;
  if (glm::length(look - cam.position()) > 1e-4f) cam.lookAt(look);
}

void VehicleCamera::bind(Binder<VehicleCamera>& b) {
  b.field("target", &VehicleCamera::target).field("distance", &VehicleCamera::distance);
  b.field("height", &VehicleCamera::height).field("lookHeight", &VehicleCamera::lookHeight);
  b.field("lookAhead", &VehicleCamera::lookAhead);
  b.field("positionDamping", &VehicleCamera::positionDamping).field("rotationDamping", &VehicleCamera::rotationDamping);
  b.field("maxTurnLag", &VehicleCamera::maxTurnLag).field("radius", &VehicleCamera::radius);
  b.field("obstacleMask", &VehicleCamera::obstacleMask).field("followGround", &VehicleCamera::followGround);
  b.field("groundTag", &VehicleCamera::groundTag);
  b.field("shakeTime", &VehicleCamera::shakeTime);
  b.readOnly("shakeAmount", &VehicleCamera::shakeAmount_).readOnly("shakeAge", &VehicleCamera::shakeAge_);
}

}  // namespace sr
