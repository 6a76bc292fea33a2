/*
 * Holds the global render settings, the quality levels and the dynamic resolution controller. An
 * enabled scene component copies its values into the shared settings. Quality keeps one level for
 * cheap settings and one for frame buffers; the latter supplies the upper limit of the resolution
 * scale, which addFrame() adjusts from averaged frame times.
 */
#include "engine/render/render_settings.h"

#include <algorithm>
#include <cmath>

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

// Copies once, so later edits to the component wait for the next enabling, and the last component
// enabled wins. An empty skybox is copied too and removes the current sky.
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
      {"Fast", 0.75f, 0, 3, 0.5f, 0.45f, false, true},
      {"Balanced", 1.0f, 0, 4, 0.75f, 0.7f, false, true, 1024, 45.0f},
      {"Beautiful", 1.0f, 4, 8, 1.0f, 1.5f, true, false, 2048, 70.0f},
  };
  return list;
}
}  // namespace

int QualitySettings::level_ = 1;
// Lags behind level_ when costly changes are deferred: after setLevel(2, false) from 1, current()
// is level 2 while buffers() is still level 1.
int QualitySettings::bufferLevel_ = 1;
int QualitySettings::changes_ = 0;

int QualitySettings::count() { return static_cast<int>(presets().size()); }

const QualityPreset& QualitySettings::preset(int level) {
  return presets()[static_cast<std::size_t>(std::clamp(level, 0, count() - 1))];
}

// Listed in level order, so an index into the result is a valid level.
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

bool DynamicResolution::allowed_ = true;
float DynamicResolution::scale_ = 1.0f;
double DynamicResolution::sum_ = 0.0;
int DynamicResolution::frames_ = 0;

void DynamicResolution::setAllowed(bool allowed) {
  // Repeating the same choice keeps the current scale and the measurement in progress.
  if (allowed != allowed_) reset();
  allowed_ = allowed;
}

bool DynamicResolution::active() { return allowed_ && QualitySettings::buffers().dynamicResolution; }

namespace {
float topScale() { return std::clamp(QualitySettings::buffers().renderScale, 0.25f, 1.0f); }
}  // namespace

float DynamicResolution::scale() {
  const float top = topScale();
  // The lower bound is cut to top because std::clamp needs low <= high; a preset scale of 0.5
  // gives 0.5 throughout.
  return active() ? std::clamp(scale_, std::min(kLowest, top), top) : top;
}

void DynamicResolution::reset() {
  scale_ = 1.0f;
  sum_ = 0.0;
  frames_ = 0;
}

void DynamicResolution::addFrame(double seconds, double budgetSeconds) {
  // Written as negated comparisons so that NaN is rejected too.
  if (!active() || !(seconds >= 0.0) || !(budgetSeconds > 0.0)) return;
  // Limits a stall: one long hitch adds at most 1/20 s to the mean of 20 frames.
  sum_ += std::min(seconds, 1.0);
  if (++frames_ < kFramesPerDecision) return;
  const double mean = sum_ / frames_;
  sum_ = 0.0;
  frames_ = 0;
  const float top = topScale(), lowest = std::min(kLowest, top);
  scale_ = std::clamp(scale_, lowest, top);
  // Most of a frame's cost is per pixel, so it goes with the square of the scale.
  if (mean > 0.9 * budgetSeconds) {
    // Down at once to what would fit in 80 % of the budget, in whole steps.
    const double fit = static_cast<double>(scale_) * std::sqrt(0.8 * budgetSeconds / mean);
    // With a 16.7 ms budget, a 20 ms mean at scale 1 fits 0.816, which steps down to 0.80. The
    // small addend stops rounding error from losing a whole step.
    const float stepped = std::floor(static_cast<float>(fit) / kStep + 1e-3f) * kStep;
    // Goes down by at least one step, unless the lower limit is reached.
    scale_ = std::clamp(std::min(stepped, scale_ - kStep), lowest, top);
  } else if (scale_ < top) {
    const float up = std::min(scale_ + kStep, top);
    // At 0.80 and 10 ms, 0.85 predicts 11.3 ms, under 12.5, so it rises. The gap between 75 % and
    // 90 % keeps the scale from flipping back and forth.
    const double ratio = static_cast<double>(up) / static_cast<double>(scale_);
    // One step up only when it would still leave a quarter of the budget free.
    if (mean * ratio * ratio < 0.75 * budgetSeconds) scale_ = up;
  }
}

}  // namespace sr
