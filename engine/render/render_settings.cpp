#include "engine/render/render_settings.h"

#include <algorithm>

#include "engine/core/log.h"

namespace sr {

bool Graphics::invertCulling = false;

RenderSettings& RenderSettings::current() {
  static RenderSettings settings;
  return settings;
}

void SceneRenderSettings::bind(Binder<SceneRenderSettings>& b) {
  b.field("skybox", &SceneRenderSettings::skybox)
      .field("fog", &SceneRenderSettings::fog)
      .field("fogColor", &SceneRenderSettings::fogColor)
      .field("fogMode", &SceneRenderSettings::fogMode)
      .field("fogDensity", &SceneRenderSettings::fogDensity)
      .field("fogStartDistance", &SceneRenderSettings::fogStartDistance)
      .field("fogEndDistance", &SceneRenderSettings::fogEndDistance)
      .field("ambientLight", &SceneRenderSettings::ambientLight)
      .field("sun", &SceneRenderSettings::sun);
}

void SceneRenderSettings::onEnabled() {
  RenderSettings& r = RenderSettings::current();
  r.skybox = skybox;
  r.fog = fog;
  r.fogColor = fogColor;
  r.fogMode = fogMode;
  r.fogDensity = std::max(fogDensity, 0.0f);
  r.fogStartDistance = fogStartDistance;
  r.fogEndDistance = fogEndDistance;
  r.ambientLight = ambientLight;
  r.sun = sun;
}

namespace {
const std::vector<QualityPreset>& presets() {
  // Tuned for software GL at 1280x720 as the floor: level 1 must hold 60 fps there.
  static const std::vector<QualityPreset> list = {
      {"Fast", 0.75f, 0, 2, 0.5f, 0.45f},
      {"Balanced", 1.0f, 0, 4, 0.75f, 0.7f, false, 1024, 45.0f},
      {"Beautiful", 1.0f, 4, 8, 1.0f, 1.5f, true, 2048, 70.0f},
  };
  return list;
}
}  // namespace

int QualitySettings::level_ = 1;
int QualitySettings::bufferLevel_ = 1;
int QualitySettings::changes_ = 0;

int QualitySettings::count() { return static_cast<int>(presets().size()); }

const QualityPreset& QualitySettings::preset(int level) {
  return presets()[static_cast<std::size_t>(std::clamp(level, 0, count() - 1))];
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const auto& p : presets()) out.push_back(p.name);
  return out;
}

int QualitySettings::level() { return level_; }

void QualitySettings::setLevel(int level, bool applyExpensiveChanges) {
  if (level < 0 || level >= count()) {
    Log::warning("quality level " + std::to_string(level) + " does not exist; using " +
                 std::to_string(std::clamp(level, 0, count() - 1)));
    level = std::clamp(level, 0, count() - 1);
  }
  level_ = level;
  if (applyExpensiveChanges) bufferLevel_ = level;
  ++changes_;
}

}  // namespace sr
