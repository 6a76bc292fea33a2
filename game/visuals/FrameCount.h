#pragma once
// Development overlay for the water: the frame rate, and sliders for the
// sun's colour and the water material's shore line, opacity, reflection
// switch and reflection intensity.
#include <string>

#include "engine/core/reflect.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "game/visuals/MirrorReflection.h"

namespace sr::game {

// The part of an overlay text style the diagnostics keep and show.
struct OverlayTextStyle {
  float fontSize = 0.0f;
  Color textColor{1, 1, 1, 1};
  static void bind(Binder<OverlayTextStyle>& b) {
    b.field("fontSize", &OverlayTextStyle::fontSize).field("textColor", &OverlayTextStyle::textColor);
  }
};

class FrameCount : public Component {
 public:
  Ref<Light> directLight;                  // the sun, whose colour the sliders set
  Ref<MirrorReflection> mirrorReflection;  // found when created
  Ref<Material> oceanMat;                  // receives the intensity settings

  void GetFrameCount();

  void onCreated() override;
  void onFirstFrame() override;
  void onUpdate() override;
  void onOverlay() override;

  static void bind(Binder<FrameCount>& b);

 private:
  float frameCount = 0.0f;
  std::int32_t lastFrameCount = 0;
  std::int32_t currenFrameCount = 0;
  float intevalTime = 1.0f;
  Color lightColor{1, 1, 1, 1};
  OverlayTextStyle style;
  float reflectionIntensity = 0.3f;
  float shoreLineIntensity = 4.8f;
  float alpha = 0.7f;
};

// Text of a float as the overlay prints it: the shortest form that reads back the same.
std::string formatOverlayFloat(float value);

}  // namespace sr::game
