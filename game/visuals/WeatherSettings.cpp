/*
 * Applies the stored environment and weather choices to the scene: it picks the sky, shows or
 * hides the rain and dust effects, switches fog and recolours the sky material. The sky is chosen
 * first, because the weather step recolours whichever sky is current. Since recolouring changes
 * the material itself, a list shared by all instances remembers each material's first colours and
 * restores them before the next weather is applied.
 */
#include "game/visuals/WeatherSettings.h"

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/render_settings.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

namespace {

// The look each sky material had before any weather touched it. A weather
// changes the material itself, and the next one starts from this look, so a
// fog run does not leave its dark sky behind for the dust storm that follows.
struct SkyLook {
  Ref<Material> material;
  Color color;
  Color tint;
};
std::vector<SkyLook>& originalLooks() {
  // Static, so the saved looks outlive any one WeatherSettings component; a new one must not take
  // an already tinted sky for the original.
  static std::vector<SkyLook> looks;
  return looks;
}

void restoreOriginalLook(Material& sky) {
  auto& looks = originalLooks();
  // Entries whose material is gone are removed first, so the list does not keep growing.
  std::erase_if(looks, [](const SkyLook& look) { return !look.material; });
  for (const SkyLook& look : looks) {
    if (look.material.tryGet() != &sky) continue;
    sky.setColor("_Color", look.color);
    sky.setColor("_Tint", look.tint);
    return;
  }
  // First sight of this material: its current colours become the original look. This must
  // therefore run before any weather recolours it.
  looks.push_back(SkyLook{Ref<Material>(&sky), sky.getColor("_Color"), sky.getColor("_Tint")});
}

}  // namespace

void WeatherSettings::bind(Binder<WeatherSettings>& b) {
  b.field("RainingParticles", &WeatherSettings::RainingParticles)
      .field("Duststrom", &WeatherSettings::Duststrom)
      .field("skybox", &WeatherSettings::skybox)
      .readOnly("WeathertypeVar", &WeatherSettings::WeathertypeVar);
  b.op("SkyBox", &WeatherSettings::SkyBox).op("SetTheWeather", &WeatherSettings::SetTheWeather);
}

void WeatherSettings::show(const Ref<SceneObject>& effect, const char* field, bool on) {
  if (SceneObject* o = effect.tryGet()) {
    // A missing effect is reported only when it should be shown; hiding one that is not set needs
    // no action.
    o->setActive(on);
  } else if (on) {
    Log::warning("WeatherSettings on \"" + object().path() + "\": " + field + " is not set, the effect cannot show");
  }
}

void WeatherSettings::onFirstFrame() {
  show(RainingParticles, "RainingParticles", false);
  show(Duststrom, "Duststrom", false);
  SkyBox(keys::EnvironmentType.get());
  WeathertypeVar = keys::WeatherType.get();
  SetTheWeather(WeathertypeVar);
}

void WeatherSettings::SkyBox(std::int32_t i) {
  auto count = static_cast<std::int32_t>(skybox.size());
  // Index and entry are both checked: with three skies, -1, 3 or an unset entry all fall through
  // to sky 0, and if that is missing too, the current sky is left alone.
  if (i >= 0 && i < count && skybox[static_cast<std::size_t>(i)]) {
    RenderSettings::current().skybox = skybox[static_cast<std::size_t>(i)];
    return;
  }
  if (count > 0 && skybox[0]) {
    Log::warning("WeatherSettings: no sky for environment " + std::to_string(i) + ", the sky of environment 0 is used");
    RenderSettings::current().skybox = skybox[0];
  } else {
    Log::warning("WeatherSettings: no sky for environment " + std::to_string(i) + ", the scene's sky stays");
  }
}

void WeatherSettings::SetTheWeather(std::int32_t Weatherval) {
  Log::error(std::to_string(Weatherval));
  RenderSettings& rs = RenderSettings::current();
  Material* sky = rs.skybox.tryGet();
  // The cases set either _Tint or _Color, never both. Without this reset, going from 2 to 1 would
  // keep the dark _Color under the new _Tint.
  if (sky) restoreOriginalLook(*sky);
  switch (Weatherval) {
    case 0:
      show(RainingParticles, "RainingParticles", false);
      show(Duststrom, "Duststrom", true);
      rs.fog = false;
      if (sky) {
        sky->setColor("_Tint", Color(kSkyGrey, kSkyGrey, kSkyGrey, kSkyGrey));
        Log::error(sky->name());
      }
      break;
    case 1:
      show(RainingParticles, "RainingParticles", true);
      show(Duststrom, "Duststrom", false);
      rs.fog = false;
      if (sky) sky->setColor("_Tint", Color(kSkyDark, kSkyDark, kSkyDark, kSkyGrey));
      Log::error("Weather val");
      break;
    case 2:
      show(RainingParticles, "RainingParticles", false);
      show(Duststrom, "Duststrom", false);
      rs.fog = true;
      if (sky) sky->setColor("_Color", Color(kSkyDark, kSkyDark, kSkyDark, kSkyGrey));
      break;
    // Any other value gives fog without rain or dust, and the sky keeps its restored look.
    default:
      show(RainingParticles, "RainingParticles", false);
      show(Duststrom, "Duststrom", false);
      rs.fog = true;
      break;
  }
}

}  // namespace sr::game
