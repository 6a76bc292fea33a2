#pragma once
// Lights for the forward renderer: one directional light (the sun) and a few
// point or spot lights near the camera. A light is on while its component is
// enabled and its object active.
#include "engine/core/reflect.h"

namespace sr {

SR_ENUM(LightType, Directional, Point, Spot);

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1.0f, 0.956f, 0.84f, 1.0f};
  float intensity = 1.0f;
  float range = 10.0f;      // point and spot: reach in metres
  float spotAngle = 30.0f;  // spot: full cone angle, degrees
  // Picked before every ordinary light when a view has fewer light slots than
  // lights in reach (a vehicle's own lamps, which the player watches).
  bool important = false;

  static void bind(Binder<Light>& b) {
    // "type" names the component in scene files, so the kind of light is "lightType" there.
    b.field("lightType", &Light::type).field("color", &Light::color).field("intensity", &Light::intensity);
    b.field("range", &Light::range).field("spotAngle", &Light::spotAngle).field("important", &Light::important);
  }
};

}  // namespace sr
