#pragma once
// Modulates the colour of the light on its object by a periodic wave (or
// noise); the colour found before the first frame stays the base for ever.
#include "engine/core/enum.h"
#include "engine/core/reflect.h"
#include "engine/render/light.h"

namespace sr::game {

SR_ENUM(WaveForm, sin, tri, sqr, saw, inv, noise);

class FlickeringLight : public Component {
 public:
  using WaveForm = sr::game::WaveForm;

  WaveForm waveform = WaveForm::sin;
  float baseStart = 0.0f;  // added to the scaled wave
  float amplitude = 1.0f;
  float phase = 0.0f;      // seconds
  float frequency = 0.5f;  // cycles per second

  // The multiplier at the current game time.
  float EvalWave();
  // The multiplier at game time t (noise draws from the shared generator).
  float waveAt(double t) const;

  void onFirstFrame() override;
  void onUpdate() override;
  static void bind(Binder<FlickeringLight>& b);

 private:
  Color originalColor{1, 1, 1, 1};
  Ref<Light> light;
};

// Switches the light on its object on and off when P is released.
class EnableLights : public Component {
 public:
  void onFirstFrame() override;
  void onUpdate() override;
  static void bind(Binder<EnableLights>& b) { b.readOnly("myLight", &EnableLights::myLight); }

 private:
  Ref<Light> myLight;
};

// Spins its object (a wheel) about its own axes at a steady rate.
class TyreSpin : public Component {
 public:
  float speed = 50.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  void onLateUpdate() override;
  static void bind(Binder<TyreSpin>& b) {
    b.field("speed", &TyreSpin::speed).field("x", &TyreSpin::x).field("y", &TyreSpin::y).field("z", &TyreSpin::z);
  }
};

// Turns its object continuously and/or moves it back and forth between two ends.
class ObjectionMovementHandler : public Component {
 public:
  bool Rotatex = false;
  bool rotatey = false;
  bool rotatez = false;
  float speedofRotation = 0.0f;  // degrees per frame about x; per second of physics step about y and z
  bool Move = false;
  Ref<SceneObject> StartingPosition;
  Ref<SceneObject> EndingPosition;
  float Speedofmovement = 0.0f;  // legs per second

  // Where the movement is at game time t: 0 at the start, 1 at the end.
  static float pingPong(double t, float speed);

  void onUpdate() override;
  static void bind(Binder<ObjectionMovementHandler>& b);

 private:
  bool warnedMissingEnds_ = false;
};

// Frame-rate readout along the bottom of the screen.
class FpsDisplay : public Component {
 public:
  void onLateUpdate() override;
  void onOverlay() override;
  static void bind(Binder<FpsDisplay>& b);

 private:
  float interval = 0.2f;
  float startTime = 0.0f;  // real time at the start of the current interval
  float dt = 0.0f;
  std::int32_t flameCnt = 0;
  std::int32_t fps = 0;
};

}  // namespace sr::game
