/*
 * Turns a vehicle's motion and driver input into body lean and lamp states. Before the first frame
 * it gives the lamp meshes materials of their own and records the body's rest pose. Each late
 * update then sways the body on a damped spring, measured from that pose, and sets the lamp glow,
 * the headlights and the siren lights. Disabling puts the body back at rest and clears the motion
 * history, so sway starts afresh afterwards.
 */
#include "game/visuals/VehicleEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/vehicle.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

namespace {
constexpr float kG = 9.81f;
constexpr float kBlinkHalfPeriod = 0.35f;  // s on, s off
constexpr float kHardSteer = 0.5f;         // of full lock
constexpr float kRolling = 0.4f;           // m/s: slower than this counts as standing
constexpr int kRainWeather = 1;
const Color kOff(0.0f, 0.0f, 0.0f, 1.0f);
}  // namespace

void VehicleEffects::bind(Binder<VehicleEffects>& b) {
  b.field("body", &VehicleEffects::body)
      .field("brakeLamps", &VehicleEffects::brakeLamps)
      .field("reverseLamps", &VehicleEffects::reverseLamps)
      .field("leftIndicators", &VehicleEffects::leftIndicators)
      .field("rightIndicators", &VehicleEffects::rightIndicators)
      .field("headlights", &VehicleEffects::headlights)
      .field("sirenLights", &VehicleEffects::sirenLights)
      .field("sirenMaterials", &VehicleEffects::sirenMaterials)
      .field("rollPerG", &VehicleEffects::rollPerG)
      .field("pitchPerG", &VehicleEffects::pitchPerG)
      .field("maxLean", &VehicleEffects::maxLean)
      .field("pivotHeight", &VehicleEffects::pivotHeight);
}

// Throttle of -0.5 at 10 m/s only brakes, but at 0.2 m/s it only reverses. Rolling backwards at 2
// m/s with forward throttle lights both. The 0.05 thresholds ignore slight pedal input, and a
// steer of exactly half lock signals neither side.
VehicleEffects::Lamps VehicleEffects::lampsFor(float throttle, float brake, float steer, float forwardSpeed) {
  Lamps l;
  // Throttle against the way the vehicle rolls brakes; backwards throttle from a stand reverses.
  l.braking = brake > 0.05f || (throttle < -0.05f && forwardSpeed > kRolling) ||
              (throttle > 0.05f && forwardSpeed < -kRolling);
  l.reversing = forwardSpeed < -kRolling || (throttle < -0.05f && forwardSpeed <= kRolling);
  l.left = steer < -kHardSteer;
  l.right = steer > kHardSteer;
  return l;
}

bool VehicleEffects::dimWeather() {
  return RenderSettings::current().fog || keys::WeatherType.get() == kRainWeather;
}

std::shared_ptr<Material> VehicleEffects::lampMaterial(const char* name, Color lens) {
  auto m = std::make_shared<Material>(object().name() + name, Shader::find("Standard"));
  m->setColor("_Color", lens);
  m->setColor("_EmissionColor", kOff);
  m->setFloat("_Glossiness", 0.6f);
  return m;
}

void VehicleEffects::paint(const std::vector<Ref<SceneObject>>& lamps, const std::shared_ptr<Material>& m) {
  for (const Ref<SceneObject>& ref : lamps) {
    SceneObject* o = ref.tryGet();
    if (!o) continue;
    if (auto* r = o->getComponent<MeshRenderer>()) r->setSharedMaterial(m.get());
  }
}

void VehicleEffects::setLit(const std::shared_ptr<Material>& m, bool on, Color glow) {
  // The materials exist only after onFirstFrame. The comparison below limits writes to actual
  // changes of state.
  if (!m) return;
  Color want = on ? glow : kOff;
  if (m->getColor("_EmissionColor") != want) m->setColor("_EmissionColor", want);
}

void VehicleEffects::onFirstFrame() {
  // Each vehicle its own lamp materials: two buses must not brake together.
  brake_ = lampMaterial(".Brake", Color(0.45f, 0.03f, 0.03f, 1));
  reverse_ = lampMaterial(".Reverse", Color(0.55f, 0.55f, 0.52f, 1));
  leftInd_ = lampMaterial(".IndicatorL", Color(0.5f, 0.28f, 0.02f, 1));
  rightInd_ = lampMaterial(".IndicatorR", Color(0.5f, 0.28f, 0.02f, 1));
  paint(brakeLamps, brake_);
  paint(reverseLamps, reverse_);
  paint(leftIndicators, leftInd_);
  paint(rightIndicators, rightInd_);
  if (SceneObject* b = body.tryGet()) {
    restPos_ = b->localPosition();
    restRot_ = b->localRotation();
    // Until this is set, sway and onDisabled leave the body alone; otherwise they would move it to
    // a pose that was never recorded.
    haveRest_ = true;
  }
}

void VehicleEffects::onDisabled() {
  if (SceneObject* b = body.tryGet(); b && haveRest_) {
    b->setLocalPosition(restPos_);
    b->setLocalRotation(restRot_);
  }
  // Makes the next sway take the current velocity as its starting point. A velocity kept from
  // before the pause would show up as a sudden large acceleration.
  haveLast_ = false;
  roll_ = pitch_ = rollRate_ = pitchRate_ = 0.0f;
}

void VehicleEffects::sway(float dt) {
  SceneObject* b = body.tryGet();
  auto* rb = getComponent<RigidBody>();
  if (!b || !haveRest_ || !rb) return;
  SceneObject& o = object();
  Quat toLocal = glm::inverse(o.rotation());
  // Sideways: the turn's own acceleration, angular velocity across velocity (no differencing,
  // which the physics step's rate against the frame's would make jumpy). Lengthwise: the
  // change of velocity, smoothed.
  Vec3 vel = rb->velocity;
  Vec3 side = toLocal * glm::cross(rb->angularVelocity, vel);
  // With no earlier sample, lastVel_ equals vel and the first lengthwise acceleration is zero.
  if (!haveLast_) {
    lastVel_ = vel;
    haveLast_ = true;
  }
  Vec3 along = toLocal * ((vel - lastVel_) / dt);
  lastVel_ = vel;
  // Exponential smoothing with a 0.12 s time constant: a frame of 1/60 s closes about 13 % of the
  // gap. Deriving k from dt keeps the response alike at different frame rates.
  float k = 1.0f - std::exp(-dt / 0.12f);
  accel_ += (Vec3(side.x, 0.0f, along.z) - accel_) * k;

  // Away from the turn; nose down under braking, up under power.
  float targetRoll = std::clamp(accel_.x / kG * rollPerG, -maxLean, maxLean);
  // Acceleration in g times degrees per g: braking at 4.905 m/s² with pitchPerG 4 gives 2 degrees,
  // before the limit of maxLean.
  float targetPitch = std::clamp(-accel_.z / kG * pitchPerG, -maxLean, maxLean);
  // A spring a little under critical damping: the body settles with a small rebound.
  constexpr float kStiff = 70.0f, kDamp = 12.0f;
  // Splits the frame into steps of at most 1/120 s, so a long frame does not make the stiff spring
  // overshoot wildly. A dt of 0.02 s becomes two full steps and a remainder of about 0.0033 s.
  // Each rate is updated before its angle, and the angle uses the new rate.
  for (float left = dt; left > 0.0f; left -= 1.0f / 120.0f) {
    float h = std::min(left, 1.0f / 120.0f);
    rollRate_ += (kStiff * (targetRoll - roll_) - kDamp * rollRate_) * h;
    pitchRate_ += (kStiff * (targetPitch - pitch_) - kDamp * pitchRate_) * h;
    roll_ += rollRate_ * h;
    pitch_ += pitchRate_ * h;
  }
  // The targets stop at maxLean, but the rebound may pass them, so the angle itself gets half as
  // much again.
  roll_ = std::clamp(roll_, -maxLean * 1.5f, maxLean * 1.5f);
  pitch_ = std::clamp(pitch_, -maxLean * 1.5f, maxLean * 1.5f);

  Quat q = glm::angleAxis(glm::radians(pitch_), Vec3(1, 0, 0)) * glm::angleAxis(glm::radians(roll_), Vec3(0, 0, 1));
  Vec3 pivot(0.0f, pivotHeight, 0.0f);
  b->setLocalRotation(restRot_ * q);
  // Shifts the body so that it turns about a point pivotHeight above its origin: the rotation
  // carries that point to q * pivot, and the offset brings it back. With a pivot height of 0 the
  // position stays at rest.
  b->setLocalPosition(restPos_ + restRot_ * (pivot - q * pivot));
}

void VehicleEffects::onLateUpdate() {
  auto dt = static_cast<float>(Time::deltaTime());
  // sway divides by dt, so a frame without elapsed time skips it while the lamps are still
  // updated. The cap of 0.1 s bounds the work and the jump after a long stall.
  if (dt > 0.0f) sway(std::min(dt, 0.1f));

  auto* v = getComponent<VehicleController>();
  Lamps l;
  if (v) {
    const DriveInput& in = v->lastInput();
    l = lampsFor(in.throttle, in.brake, in.steer, v->forwardSpeed());
  }
  // The cycle lasts 0.7 s: at 1.5 s the remainder is 0.1 and the lamp is lit, at 1.8 s it is 0.4
  // and the lamp is dark. Game time is the common clock, so vehicles blink in step.
  bool blinkOn = std::fmod(Time::time(), 2.0 * kBlinkHalfPeriod) < kBlinkHalfPeriod;
  setLit(brake_, l.braking, Color(1.6f, 0.08f, 0.05f, 1));
  setLit(reverse_, l.reversing, Color(1.3f, 1.3f, 1.25f, 1));
  setLit(leftInd_, l.left && blinkOn, Color(1.4f, 0.7f, 0.05f, 1));
  setLit(rightInd_, l.right && blinkOn, Color(1.4f, 0.7f, 0.05f, 1));

  // Lamps that light the world: only in fog and rain, where they read (and where each one's
  // cost on every lit pixel is worth it).
  bool dim = dimWeather();
  for (const Ref<Light>& ref : headlights) {
    if (Light* h = ref.tryGet(); h && h->enabled() != dim) h->setEnabled(dim);
  }
  // Light i follows the glow of material i, so it flashes with whatever changes that material's
  // emission. A light without a matching material stays off, as does every siren light in clear
  // weather.
  for (std::size_t i = 0; i < sirenLights.size(); ++i) {
    Light* s = sirenLights[i].tryGet();
    if (!s) continue;
    bool on = false;
    if (dim && i < sirenMaterials.size()) {
      if (Material* m = sirenMaterials[i].tryGet()) {
        Color e = m->getColor("_EmissionColor");
        on = e.r + e.g + e.b > 0.05f;
      }
    }
    if (s->enabled() != on) s->setEnabled(on);
  }
}

}  // namespace sr::game
