/*
 * Holds small, independent visual components: a light modulated by a waveform, a key that toggles
 * a light, two that turn or move their object, and a frame-rate readout. The two light components
 * look up their Light before the first frame and do nothing in later updates if there was none.
 * The movement and waveform values are computed from absolute game time instead of being
 * accumulated, while the spins add a step each frame. The readout counts frames in late update and
 * draws the last finished result in its overlay pass.
 */
#include "game/visuals/FlickeringLight.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/overlay.h"

namespace sr::game {

void FlickeringLight::bind(Binder<FlickeringLight>& b) {
  b.field("waveform", &FlickeringLight::waveform)
      .field("baseStart", &FlickeringLight::baseStart)
      .field("amplitude", &FlickeringLight::amplitude)
      .field("phase", &FlickeringLight::phase)
      .field("frequency", &FlickeringLight::frequency)
      .readOnly("originalColor", &FlickeringLight::originalColor)
      .readOnly("light", &FlickeringLight::light);
}

float FlickeringLight::waveAt(double t) const {
  // Worked out in double so the fraction taken next stays fine when the game time is large. With
  // phase 0 and frequency 0.5, t = 3 gives v = 1.5 and x = 0.5, half way through the second cycle.
  // Because floor rounds down, a negative v of -0.25 gives 0.75 and the wave continues without a
  // break at zero.
  double v = (t + static_cast<double>(phase)) * static_cast<double>(frequency);
  auto x = static_cast<float>(v - std::floor(v));
  float y = 1.0f;
  // x runs from 0 to 1 over a cycle. The sin, tri and sqr shapes swing between -1 and 1, while saw
  // and inv stay within 0 and 1, so the same amplitude covers twice the range for the first three.
  switch (waveform) {
    case WaveForm::sin: y = std::sin((x + x) * 3.1415927f); break;
    case WaveForm::tri: y = x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x; break;
    case WaveForm::sqr: y = x < 0.5f ? 1.0f : -1.0f; break;
    case WaveForm::saw: y = x; break;
    case WaveForm::inv: y = 1.0f - x; break;
    case WaveForm::noise: y = 1.0f - 2.0f * Random::value(); break;
    default: y = 1.0f; break;
  }
  // With amplitude 0.25 and baseStart 0.75, a sin wave gives multipliers from 0.5 to 1.
  return y * amplitude + baseStart;
}

float FlickeringLight::EvalWave() { return waveAt(Time::time()); }

void FlickeringLight::onFirstFrame() {
  light.reset(getComponent<Light>());
  if (Light* l = light.tryGet()) originalColor = l->color;
}

void FlickeringLight::onUpdate() {
  Light* l = light.tryGet();
  if (!l) return;
  float k = EvalWave();
  // Scales the stored base, not the light's present colour; otherwise the factors would compound
  // from frame to frame. Alpha is scaled along with the colour channels.
  l->color = Color(originalColor.r * k, originalColor.g * k, originalColor.b * k, originalColor.a * k);
}

void EnableLights::onFirstFrame() { myLight.reset(getComponent<Light>()); }

void EnableLights::onUpdate() {
  if (!world().input().getKeyUp(Key::P)) return;
  // Flips the light's actual state instead of a flag of its own, so it stays in step with other
  // code that switches the light.
  if (Light* l = myLight.tryGet()) l->setEnabled(!l->enabled());
}

void TyreSpin::onLateUpdate() {
  auto step = static_cast<float>(Time::deltaTime()) * speed;
  // The axis vector is not normalised, so its length multiplies the rate: speed 50 with x = 2
  // turns twice as fast as with x = 1.
  object().rotate(Vec3(x, y, z) * step);
}

void ObjectionMovementHandler::bind(Binder<ObjectionMovementHandler>& b) {
  b.field("Rotatex", &ObjectionMovementHandler::Rotatex)
      .field("rotatey", &ObjectionMovementHandler::rotatey)
      .field("rotatez", &ObjectionMovementHandler::rotatez)
      .field("speedofRotation", &ObjectionMovementHandler::speedofRotation)
      .field("Move", &ObjectionMovementHandler::Move)
      .field("StartingPosition", &ObjectionMovementHandler::StartingPosition)
      .field("EndingPosition", &ObjectionMovementHandler::EndingPosition)
      .field("Speedofmovement", &ObjectionMovementHandler::Speedofmovement);
}

float ObjectionMovementHandler::pingPong(double t, float speed) {
  double v = t * static_cast<double>(speed);
  double r = std::clamp(v - 2.0 * std::floor(v / 2.0), 0.0, 2.0);
  return std::clamp(static_cast<float>(1.0 - std::abs(r - 1.0)), 0.0f, 1.0f);
}

void ObjectionMovementHandler::onUpdate() {
  SceneObject& self = object();
  auto fixedStep = static_cast<float>(Time::fixedDeltaTime());
  if (Rotatex) self.rotate(Vec3(speedofRotation, 0.0f, 0.0f));
  if (rotatey) self.rotate(Vec3(0.0f, speedofRotation * fixedStep, 0.0f));
  if (rotatez) self.rotate(Vec3(0.0f, 0.0f, speedofRotation * fixedStep));
  if (!Move) return;
  SceneObject* from = StartingPosition.tryGet();
  SceneObject* to = EndingPosition.tryGet();
  if (!from || !to) {
    // Said once, not sixty times a second.
    if (!warnedMissingEnds_) {
      Log::warning("ObjectionMovementHandler on \"" + self.path() + "\": " +
                   (!from ? "StartingPosition" : "EndingPosition") + " is not set, the object stays where it is");
      warnedMissingEnds_ = true;
    }
    return;
  }
  // Rearms the warning, so ends that go missing again later are reported once more.
  warnedMissingEnds_ = false;
  // Both ends are read every frame, so the path follows them if they move, and the object cannot
  // drift from it.
  Vec3 a = from->position();
  self.setPosition(a + (to->position() - a) * pingPong(Time::time(), Speedofmovement));
}

void FpsDisplay::bind(Binder<FpsDisplay>& b) {
  b.readOnly("interval", &FpsDisplay::interval)
      .readOnly("startTime", &FpsDisplay::startTime)
      .readOnly("dt", &FpsDisplay::dt)
      .readOnly("flameCnt", &FpsDisplay::flameCnt)
      .readOnly("fps", &FpsDisplay::fps);
}

void FpsDisplay::onLateUpdate() {
  // Real seconds: a frame rate over scaled time reads a thousand times too high under a dialog.
  auto now = static_cast<float>(Time::realTime());
  dt = now - startTime;
  ++flameCnt;
  // Averages over a window of at least interval seconds: 15 frames in 0.25 s give 60, with any
  // fraction dropped. The test also keeps dt above zero for the division.
  if (dt >= interval) {
    fps = static_cast<std::int32_t>(static_cast<float>(flameCnt) / dt);
    flameCnt = 0;
    startTime = now;
  }
}

void FpsDisplay::onOverlay() {
  int w = world().screenWidth();
  int h = world().screenHeight();
  overlay::TextStyle style;
  style.alignment = overlay::TextAnchor::UpperLeft;
  const int row = h / 10;  // whole pixels: the readout's line
  style.fontSize = static_cast<float>(row);
  style.color = Color(1, 1, 1, 1);
  // On a screen 1080 pixels high, row is 108 and the band starts at 972, ending exactly at the
  // bottom edge.
  overlay::label({0.0f, static_cast<float>(h - row), static_cast<float>(w), static_cast<float>(row)},
                 "FPS:" + std::to_string(fps), style);
}

}  // namespace sr::game
