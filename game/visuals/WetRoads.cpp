#include "game/visuals/WetRoads.h"

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

namespace {
constexpr int kRain = 1;
}

void WetRoads::bind(Binder<WetRoads>& b) {
  b.field("roads", &WetRoads::roads)
      .field("darken", &WetRoads::darken)
      .field("glossiness", &WetRoads::glossiness)
      .readOnly("wetted", &WetRoads::wetted_);
}

void WetRoads::onUpdate() {
  if (done_) return;
  done_ = true;
  if (keys::WeatherType.get() != kRain) return;
  for (std::size_t i = 0; i < roads.size(); ++i) {
    SceneObject* o = roads[i].tryGet();
    MeshRenderer* renderer = o ? o->getComponent<MeshRenderer>() : nullptr;
    Material* dry = renderer ? renderer->sharedMaterial() : nullptr;
    if (!dry) {
      Log::warning("WetRoads on \"" + object().path() + "\": roads[" + std::to_string(i) +
                   "] has no material to wet, it stays dry");
      continue;
    }
    // One wet copy per dry material, kept with the assets: every road and every
    // later run in the rain share it, and the dry one stays as it was.
    std::string name = dry->name() + "Wet";
    Material* wet = Assets::find<Material>(name);
    if (!wet) {
      auto copy = dry->clone(name);
      Color c = dry->color();
      copy->setColor("_Color", Color(c.r * darken, c.g * darken, c.b * darken, c.a));
      copy->setFloat("_Glossiness", glossiness);
      wet = Assets::add(copy).get();
    }
    renderer->setSharedMaterial(wet);
    ++wetted_;
  }
}

}  // namespace sr::game
