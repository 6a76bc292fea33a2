#pragma once
// Global rendering state: the scene's sky, fog and ambient light, the face
// culling switch used while a mirrored view renders, and the quality presets.
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/light.h"
#include "engine/render/material.h"

namespace sr {

SR_ENUM(FogMode, Linear, Exponential, ExponentialSquared);

struct RenderSettings {
  Ref<Material> skybox;  // sky for cameras that clear to the skybox; none: background colour
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0.0f;  // linear fog
  float fogEndDistance = 300.0f;  // linear fog
  Color ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
  Ref<Light> sun;  // the directional light; none: the brightest enabled directional light

  // The one set of settings the renderer reads.
  static RenderSettings& current();
  static void reset() { current() = RenderSettings{}; }
};

// A scene's own sky, fog and ambient settings, applied when the object is enabled.
class SceneRenderSettings : public Component {
 public:
  Ref<Material> skybox;
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0.0f;
  float fogEndDistance = 300.0f;
  Color ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
  Ref<Light> sun;

  void onEnabled() override;
  static void bind(Binder<SceneRenderSettings>& b);
};

struct Graphics {
  // Swaps front and back faces for every draw while set (a mirrored view
  // flips the winding of each triangle).
  static bool invertCulling;
};

// Quality presets, numbered from 0 (fastest) to count() - 1 (best).
struct QualityPreset {
  std::string name;
  float renderScale = 1.0f;   // fraction of the window's pixels the 3D view renders at
  int msaaSamples = 0;        // 0: no multisampling
  int maxPointLights = 4;     // point and spot lights per draw
  float particleDensity = 1;  // multiplies every particle system's rate
  float lodBias = 1;          // scales projected sizes before meshes pick their level of detail
  // Blends two mip levels per lookup; without it the nearer level is filtered alone, half the
  // texel reads on a software rasteriser and hardly a difference on screen.
  bool trilinear = false;
  // The 3D view follows the measured frame time between 60 % of the window and renderScale.
  bool dynamicResolution = false;
};

class QualitySettings {
 public:
  static int count();
  static const QualityPreset& preset(int level);  // clamped
  static std::vector<std::string> names();
  static int level();
  // Selects a preset; out-of-range levels are clamped (with a warning). Costly
  // changes (multisampling, render scale: new frame buffers) happen at once
  // when applyExpensiveChanges is set, else at the next window resize or the
  // next level change that allows them.
  static void setLevel(int level, bool applyExpensiveChanges = true);
  // The preset in use for cheap settings.
  static const QualityPreset& current() { return preset(level()); }
  // The preset whose frame-buffer settings are in use.
  static const QualityPreset& buffers() { return preset(bufferLevel_); }
  static void applyPendingExpensiveChanges() { bufferLevel_ = level_; }
  // Bumped on every change; modules watch it.
  static int changes() { return changes_; }

 private:
  static int level_;
  static int bufferLevel_;
  static int changes_;
};

// The dynamic resolution scale: the share of the window's width and height the
// 3D view draws at (the interface stays at full resolution), from 60 % up to
// the quality preset's render scale, lowered when
// frames take longer than their budget and raised again when there is room.
// The window loop reports each drawn frame's time; the off-screen view reads
// the scale. Only where the player allows it and the quality preset asks for it.
class DynamicResolution {
 public:
  static constexpr float kLowest = 0.6f;
  static constexpr float kStep = 0.05f;
  static constexpr int kFramesPerDecision = 20;

  // The player's choice (on unless switched off).
  static void setAllowed(bool allowed);
  static bool allowed() { return allowed_; }
  // Allowed and the preset in use for frame buffers asks for it.
  static bool active();
  // The fraction of the window's width and height the 3D view draws at: the preset's
  // render scale when inactive, else between kLowest and that scale (at most 1).
  static float scale();
  // A drawn frame took `seconds` of work against a budget of `budgetSeconds` (one frame at the cap).
  static void addFrame(double seconds, double budgetSeconds);
  // Back to full size and a fresh measurement.
  static void reset();

 private:
  static bool allowed_;
  static float scale_;
  static double sum_;
  static int frames_;
};

}  // namespace sr
