/*
 * Keeps a map picture and its two markers in step with the driven vehicle. Creation makes the
 * texture and connects camera and image to it; each late update then settles visibility first and,
 * only if the map shows, moves the camera and places the markers. The vehicle comes from the game
 * controller and the target from the guidance panel. The menu toggle shares only the stored
 * MinimapShown value with the map, so a flip is picked up at the next late update.
 */
#include "game/gameplay/Minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "game/core/prefs_keys.h"
#include "game/gameplay/GameController.h"

namespace sr::game {

Vec2 mapPosition(const Vec3& centre, const Vec3& target, float radius, float edge) {
  // Avoids dividing by zero; the target then reads as the centre.
  if (radius <= 0.0f) return Vec2(0.0f);
  Vec2 p((target.x - centre.x) / radius, (target.z - centre.z) / radius);
  float far = std::max(std::fabs(p.x), std::fabs(p.y));
  // Both axes shrink by the same factor, which keeps the direction. With radius 70 and edge 0.9, a
  // target 140 east and 70 north gives (2, 1), scaled by 0.45 to (0.9, 0.45).
  if (far > edge) p *= edge / far;
  return p;
}

namespace {
void setShown(const Ref<SceneObject>& o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}
}  // namespace

void Minimap::onCreated() {
  int side = std::clamp(textureSize, 16, 1024);
  // The component's id in the name keeps the textures of two minimaps apart.
  texture_ = RenderTexture::create("__Minimap" + std::to_string(id()), side, side, 24);
  if (mapCamera) {
    mapCamera->targetTexture.reset(texture_.get());
    mapCamera->orthographic = true;
    mapCamera->orthographicSize = viewRadius;
    mapCamera->fog = false;
    mapCamera->particles = false;
  }
  if (mapImage) mapImage->texture.reset(texture_.get());
}

void Minimap::onDestroyed() {
  if (texture_) texture_->destroy();
  texture_.reset();
}

void Minimap::onLateUpdate() {
  setting_ = keys::MinimapShown.get() != 0;
  Guidance* g = guidance.tryGet();
  GameController* gc = GameController::Instance.tryGet();
  SceneObject* vehicle = gc ? gc->vehicle() : nullptr;
  shown_ = setting_ && g && g->shown() && vehicle;
  setShown(panel, shown_);
  if (!shown_) {
    // A hidden map should cost no drawing, so the camera goes off with the panel.
    if (mapCamera && mapCamera->enabled()) mapCamera->setEnabled(false);
    return;
  }
  const Vec3 centre = vehicle->position();
  if (mapCamera) {
    SceneObject& rig = mapCamera->object();
    rig.setPosition(centre + Vec3(0.0f, height, 0.0f));
    // Looking straight down with north (+z) at the top of the picture.
    rig.setEulerAngles(Vec3(90.0f, 0.0f, 0.0f));
    mapCamera->orthographicSize = viewRadius;
    mapCamera->nearClipPlane = 1.0f;
    // Reaches 40 units below the vehicle's own height, so lower ground is still drawn.
    mapCamera->farClipPlane = height + 40.0f;
    // With framesPerDraw at 4 the counter runs 1, 2, 3, 0 and the camera is on only at 0. The
    // lower bound of 1 prevents a modulo by zero.
    frame_ = (frame_ + 1) % std::max(framesPerDraw, 1);
    bool draw = frame_ == 0;
    if (mapCamera->enabled() != draw) mapCamera->setEnabled(draw);
  }
  const Vec3 f = vehicle->forward();
  if (vehicleMarker) {
    // Heading clockwise from north; the interface turns counter-clockwise for a positive angle.
    float heading = glm::degrees(std::atan2(f.x, f.z));
    vehicleMarker->setEulerAngles(Vec3(0.0f, 0.0f, -heading));
  }
  SceneObject* target = g->target();
  setShown(targetMarker, target != nullptr);
  if (!target || !targetMarker) return;
  targetOnMap_ = mapPosition(centre, target->position(), viewRadius, 0.9f);
  auto* marker = targetMarker->getComponent<RectTransform>();
  auto* map = mapImage ? mapImage->object().getComponent<RectTransform>() : nullptr;
  // Half the map's size turns the -1..1 position into an offset: on a map 200 wide, 0.9 becomes
  // 90.
  if (marker && map) marker->anchoredPosition = targetOnMap_ * (map->sizeDelta * 0.5f);
}

void Minimap::bind(Binder<Minimap>& b) {
  b.field("guidance", &Minimap::guidance)
      .field("mapCamera", &Minimap::mapCamera)
      .field("mapImage", &Minimap::mapImage)
      .field("panel", &Minimap::panel)
      .field("vehicleMarker", &Minimap::vehicleMarker)
      .field("targetMarker", &Minimap::targetMarker)
      .field("viewRadius", &Minimap::viewRadius)
      .field("height", &Minimap::height)
      .field("textureSize", &Minimap::textureSize)
      .field("framesPerDraw", &Minimap::framesPerDraw)
      .readOnly("shown", &Minimap::shown_)
      .readOnly("setting", &Minimap::setting_)
      .readOnly("targetOnMap", &Minimap::targetOnMap_)
      .readOnly("frame", &Minimap::frame_);
}

void MinimapSetting::Flip() {
  // Any non-zero stored value counts as on and flips to 0.
  keys::MinimapShown.set(keys::MinimapShown.get() != 0 ? 0 : 1);
  show();
}

void MinimapSetting::show() {
  bool on = keys::MinimapShown.get() != 0;
  if (stateText) stateText->text = on ? "ON" : "OFF";
  if (stateFace) stateFace->color = on ? onColor : offColor;
}

void MinimapSetting::bind(Binder<MinimapSetting>& b) {
  b.field("stateText", &MinimapSetting::stateText)
      .field("stateFace", &MinimapSetting::stateFace)
      .field("onColor", &MinimapSetting::onColor)
      .field("offColor", &MinimapSetting::offColor);
  b.op("Flip", &MinimapSetting::Flip);
}

}  // namespace sr::game
