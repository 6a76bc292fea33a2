#pragma once
// What makes a driven vehicle look alive, all of it drawn only: the body
// leans out of corners and pitches under braking and acceleration (a sprung
// sway of the drawn body from the vehicle's accelerations; the physics body
// and its colliders never move for it), the brake lamps light while braking,
// the reversing lamps while reversing, the indicators blink while the wheel
// is turned hard, and in fog and rain the headlights throw their cone and
// the siren lights the road and walls around it in its own red and blue
// (each light follows the glow of its siren material, which PoliceSiren
// flashes). Sits beside the VehicleController it reads.
#include <memory>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/light.h"
#include "engine/render/material.h"

namespace sr::game {

class VehicleEffects : public Component {
 public:
  // Scene data.
  Ref<SceneObject> body;                      // the drawn body that sways
  std::vector<Ref<SceneObject>> brakeLamps;   // red, bright while braking
  std::vector<Ref<SceneObject>> reverseLamps; // white, lit while reversing
  std::vector<Ref<SceneObject>> leftIndicators, rightIndicators;
  std::vector<Ref<Light>> headlights;         // on in fog and rain
  std::vector<Ref<Light>> sirenLights;        // each lit while its siren material glows
  std::vector<Ref<Material>> sirenMaterials;
  float rollPerG = 5.0f;    // degrees of lean per g of sideways acceleration
  float pitchPerG = 4.0f;   // degrees of pitch per g of braking or acceleration
  float maxLean = 5.0f;     // degrees, either way
  float pivotHeight = 0.8f; // above the body's origin: what it sways about

  void onFirstFrame() override;
  void onLateUpdate() override;
  void onDisabled() override;
  static void bind(Binder<VehicleEffects>& b);

  // What the lamps show, from the driver's input and the forward speed in m/s.
  struct Lamps {
    bool braking = false;
    bool reversing = false;
    bool left = false, right = false;  // indicator asked for (it blinks)
  };
  static Lamps lampsFor(float throttle, float brake, float steer, float forwardSpeed);
  // Whether the weather is dim enough for lamps to light the world (fog or rain).
  static bool dimWeather();

  float roll() const { return roll_; }
  float pitch() const { return pitch_; }

 private:
  void sway(float dt);
  void paint(const std::vector<Ref<SceneObject>>& lamps, const std::shared_ptr<Material>& m);
  std::shared_ptr<Material> lampMaterial(const char* name, Color lens);
  void setLit(const std::shared_ptr<Material>& m, bool on, Color glow);

  std::shared_ptr<Material> brake_, reverse_, leftInd_, rightInd_;
  Vec3 restPos_{0.0f};
  Quat restRot_{1.0f, 0.0f, 0.0f, 0.0f};
  bool haveRest_ = false;
  bool haveLast_ = false;
  Vec3 lastPos_{0.0f}, lastVel_{0.0f}, accel_{0.0f};
  float roll_ = 0.0f, pitch_ = 0.0f, rollRate_ = 0.0f, pitchRate_ = 0.0f;
};

}  // namespace sr::game
