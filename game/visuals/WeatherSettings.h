#pragma once
// Dresses the gameplay scene for the chosen environment and weather, once,
// before its first frame: the environment's sky, then rain, dust storm, fog
// and the sky's tint by the stored weather.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/material.h"

namespace sr::game {

class WeatherSettings : public Component {
 public:
  Ref<SceneObject> RainingParticles;
  Ref<SceneObject> Duststrom;
  std::vector<Ref<Material>> skybox;  // one sky per environment, by "EnvironmentType"

  // Makes entry i of skybox the scene's sky (entry 0, with a warning, when i has none).
  void SkyBox(std::int32_t i);
  void SetTheWeather(std::int32_t Weatherval);

  void onFirstFrame() override;
  static void bind(Binder<WeatherSettings>& b);

 private:
  void show(const Ref<SceneObject>& effect, const char* field, bool on);
  std::int32_t WeathertypeVar = 0;
};

// The weathers' sky colours.
inline constexpr float kSkyGrey = 128.0f / 255.0f;
inline constexpr float kSkyDark = 77.0f / 255.0f;

}  // namespace sr::game
