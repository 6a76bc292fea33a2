#pragma once
// What a crash feels like: when the driven vehicle runs into something solid
// (a house, a tree, a barrier; not the road it drives on) hard enough, a
// knock as loud as the hit was hard, a jolt of the chase camera and a puff of
// dust where it struck. Effects only: nothing here touches the vehicle or
// the level's outcome.
//
// The vehicle is the one the chase camera follows. Each physics step the
// contacts that began in the step before are weighed by how fast the vehicle
// was closing on them just before it (its velocity then, against the
// contact's normal), so a brush along a wall or a gentle nudge stays quiet.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/render/particles.h"

namespace sr::game {

class ImpactFeedback : public Component {
 public:
  Ref<SceneObject> vehicleCamera;  // carries the chase camera whose vehicle is watched
  Ref<AudioSource> impactSound;    // plays its clip once per knock
  Ref<ParticleSystem> dust;        // moved to where the hit was, then bursts
  float minImpactSpeed = 2.5f;     // m/s of closing speed below which nothing happens
  float fullImpactSpeed = 14.0f;   // m/s (50 km/h) from which every effect is at its fullest
  float quietestVolume = 0.25f;    // the knock's volume at minImpactSpeed; 1 at fullImpactSpeed
  float maxShake = 0.35f;          // m of camera sway at full strength
  int dustCount = 40;              // puff particles at full strength
  float cooldown = 0.3f;           // s before another knock can sound

  // How hard a hit at this closing speed counts: 0 below minImpactSpeed,
  // rising to 1 at fullImpactSpeed.
  float strengthOf(float closingSpeed) const;
  // The knock, the jolt and the puff for a hit of that strength at a point.
  void Impact(float strength, const Vec3& point);

  // The closing speed of the last knock (m/s) and how many there were.
  float lastImpactSpeed() const { return lastImpactSpeed_; }
  int impacts() const { return impacts_; }

  void onFixedStep() override;
  void onDisabled() override;
  static void bind(Binder<ImpactFeedback>& b);

 private:
  SceneObject* watched() const;
  std::vector<ObjectId> touching_;  // colliders the vehicle touched after the last step
  Vec3 lastVelocity_{0.0f};
  const SceneObject* lastVehicle_ = nullptr;
  float lastImpactSpeed_ = 0.0f;  // closing speed of the last knock, m/s
  float lastStrength_ = 0.0f;
  float quietFor_ = 0.0f;  // s left of the cooldown
  int impacts_ = 0;
};

}  // namespace sr::game
