/*
 * Turns new contacts of the followed vehicle into one knock per physics step at most. Each step
 * compares the current contacts with the colliders remembered from the step before, picks the new
 * one with the highest closing speed, and hands its strength and place to Impact. The remembered
 * colliders, vehicle and velocity must be refreshed after that comparison and even when no knock
 * follows. Losing the vehicle or being disabled clears the memory, so the next step starts as a
 * first meeting.
 */
#include "game/gameplay/ImpactFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"

namespace sr::game {

namespace {

// Contacts whose normal points up more steeply than this are the vehicle
// settling on the ground (or landing), not running into something.
constexpr float kGroundNormal = 0.7f;

}  // namespace

void ImpactFeedback::bind(Binder<ImpactFeedback>& b) {
  b.field("vehicleCamera", &ImpactFeedback::vehicleCamera)
      .field("impactSound", &ImpactFeedback::impactSound)
      .field("dust", &ImpactFeedback::dust)
      .field("minImpactSpeed", &ImpactFeedback::minImpactSpeed)
      .field("fullImpactSpeed", &ImpactFeedback::fullImpactSpeed)
      .field("quietestVolume", &ImpactFeedback::quietestVolume)
      .field("maxShake", &ImpactFeedback::maxShake)
      .field("dustCount", &ImpactFeedback::dustCount)
      .field("cooldown", &ImpactFeedback::cooldown)
      .readOnly("lastImpactSpeed", &ImpactFeedback::lastImpactSpeed_)
      .readOnly("lastStrength", &ImpactFeedback::lastStrength_)
      .readOnly("impacts", &ImpactFeedback::impacts_);
}

// Linear between the two speeds: with 2.5 and 14, a hit at 8.25 m/s gives 5.75 / 11.5 = 0.5.
float ImpactFeedback::strengthOf(float closingSpeed) const {
  // Written as a negated comparison so that a NaN speed also yields 0.
  if (!(closingSpeed >= minImpactSpeed)) return 0.0f;
  // Keeps the division valid when both speeds are set equal or the wrong way round.
  const float span = std::max(fullImpactSpeed - minImpactSpeed, 1e-3f);
  return std::clamp((closingSpeed - minImpactSpeed) / span, 0.0f, 1.0f);
}

SceneObject* ImpactFeedback::watched() const {
  SceneObject* camera = vehicleCamera.tryGet();
  auto* chase = camera ? camera->getComponent<VehicleCamera>() : nullptr;
  return chase ? chase->followed() : nullptr;
}

void ImpactFeedback::onFixedStep() {
  // Runs down before the vehicle check, so the cooldown also passes while nothing is followed.
  quietFor_ = std::max(quietFor_ - static_cast<float>(world().clock().deltaTime), 0.0f);
  SceneObject* vehicle = watched();
  PhysicsModule* physics = PhysicsModule::of(world());
  auto* body = vehicle ? vehicle->getComponent<RigidBody>() : nullptr;
  if (!vehicle || !physics || !body) {
    touching_.clear();
    lastVehicle_ = nullptr;
    return;
  }
  const auto contacts = physics->contactsOf(*vehicle);
  // A vehicle met for the first time (spawned, swapped) starts with what it
  // already touches: nothing it was put against counts as a hit.
  const bool fresh = vehicle != lastVehicle_;
  float hardest = 0.0f;
  Vec3 where(0.0f), against(0.0f);
  std::vector<ObjectId> now;
  now.reserve(contacts.size());
  for (const auto& c : contacts) {
    Collider* other = c.collider.tryGet();
    if (!other) continue;
    // Remembered before any filter, so ground contacts and those of a fresh vehicle do not count
    // as new next step.
    now.push_back(other->id());
    if (fresh || std::find(touching_.begin(), touching_.end(), other->id()) != touching_.end()) continue;
    if (c.normal.y > kGroundNormal) continue;
    const RigidBody* otherBody = other->attachedBody();
    const Vec3 relative = lastVelocity_ - (otherBody ? otherBody->velocity : Vec3(0.0f));
    // The normal points toward the vehicle, so approach is negative along it: velocity (0,0,10)
    // against normal (0,0,-1) closes at 10. Separating contacts come out negative and never beat
    // `hardest`.
    const float closing = -glm::dot(relative, c.normal);
    if (closing > hardest) {
      hardest = closing;
      where = c.point;
      against = c.normal;
    }
  }
  // Stored before the cooldown test: a collider first touched during the cooldown does not knock
  // later while contact lasts.
  touching_ = std::move(now);
  lastVehicle_ = vehicle;
  lastVelocity_ = body->velocity;
  if (hardest < minImpactSpeed || quietFor_ > 0.0f) return;
  lastImpactSpeed_ = hardest;
  quietFor_ = cooldown;
  // The contact is one point, often a corner: the dust rises halfway
  // between it and the middle of the vehicle's face that struck.
  const Vec3 across = glm::cross(Vec3(0.0f, 1.0f, 0.0f), against);
  // `across` vanishes for a vertical normal, which has no sideways direction to normalize; the
  // point then stays put.
  if (glm::length(across) > 1e-3f) {
    const Vec3 side = glm::normalize(across);
    where -= side * (glm::dot(where - vehicle->position(), side) * 0.5f);
  }
  Impact(strengthOf(hardest), where);
}

void ImpactFeedback::Impact(float strength, const Vec3& point) {
  // Callers may pass any strength; a non-finite one counts as 0. The cooldown is not checked here.
  strength = std::clamp(std::isfinite(strength) ? strength : 0.0f, 0.0f, 1.0f);
  lastStrength_ = strength;
  ++impacts_;
  if (AudioSource* sound = impactSound.tryGet()) {
    if (const AudioClip* clip = sound->clip.tryGet()) {
      // Strength 0.5 with a quietest volume of 0.25 plays at 0.625.
      sound->PlayOneShot(clip, quietestVolume + (1.0f - quietestVolume) * strength);
    }
  }
  if (SceneObject* camera = vehicleCamera.tryGet()) {
    // Even strength 0 keeps a fifth of the shake, so a hit right at the threshold is still felt.
    if (auto* chase = camera->getComponent<VehicleCamera>()) chase->shake(maxShake * (0.2f + 0.8f * strength));
  }
  if (ParticleSystem* puff = dust.tryGet()) {
    puff->object().setPosition(point);
    // With 40 particles, strength 0 bursts 14, 0.5 bursts 27 and 1 all 40.
    puff->burst(static_cast<int>(std::lround(static_cast<float>(dustCount) * (0.35f + 0.65f * strength))));
  }
}

void ImpactFeedback::onDisabled() {
  touching_.clear();
  lastVehicle_ = nullptr;
}

}  // namespace sr::game
