#pragma once
// The driving screen's minimap: a camera high above the vehicle, looking
// straight down with north up, draws the roads into a small render texture
// that an interface image shows; a marker for the vehicle turns with its
// heading, one for the guidance target sits where the target is (held at the
// map's edge when farther off). Shown with the guidance panel when the
// stored setting allows; the camera draws a few times a second, which is
// all a map needs.
#include <memory>

#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/raw_image.h"
#include "game/gameplay/Guidance.h"

namespace sr::game {

// Where `target` shows on a north-up map of half-width `radius` around
// `centre`: -1..1 on each axis (x east, y north), pulled in to `edge` on the
// longer axis when it lies beyond.
Vec2 mapPosition(const Vec3& centre, const Vec3& target, float radius, float edge);

class Minimap : public Component {
 public:
  Ref<Guidance> guidance;
  Ref<Camera> mapCamera;
  Ref<RawImage> mapImage;
  Ref<SceneObject> panel;
  Ref<SceneObject> vehicleMarker;
  Ref<SceneObject> targetMarker;
  float viewRadius = 70.0f;  // metres from the centre to the map's edge
  float height = 60.0f;      // of the camera above the vehicle
  int textureSize = 256;
  int framesPerDraw = 4;  // the camera draws one frame in this many

  void onCreated() override;
  void onLateUpdate() override;
  void onDestroyed() override;

  static void bind(Binder<Minimap>& b);

 private:
  std::shared_ptr<RenderTexture> texture_;
  bool shown_ = false;
  bool setting_ = true;
  Vec2 targetOnMap_{0.0f};
  int frame_ = 0;
};

// The main menu's settings toggle: shows the stored choice and flips it on each press.
class MinimapSetting : public Component {
 public:
  Ref<Text> stateText;   // "ON" / "OFF"
  Ref<Image> stateFace;  // lit while on
  Color onColor{0.18f, 0.62f, 0.32f, 1.0f};
  Color offColor{0.33f, 0.38f, 0.48f, 1.0f};

  void onFirstFrame() override { show(); }
  void Flip();

  static void bind(Binder<MinimapSetting>& b);

 private:
  void show();
};

}  // namespace sr::game
