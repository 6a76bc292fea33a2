/*
 * Dresses a scene for one of three seasons by swapping the materials on the ground, road, rocks,
 * houses and garage floor and by handling the snowfall and tree objects. The stored season is read
 * once, before the first frame, and selects one of three public methods. Each of them deals with
 * the snowfall, passes a Set of five materials to applyMaterials, then shows or hides the trees.
 * applyMaterials sends each piece through give, where gaps in the scene data become warnings; an
 * unset snowfall or tree object is passed over without one.
 */
#include "game/visuals/EnvironmentSetting.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

void EnvironmentSetting::bind(Binder<EnvironmentSetting>& b) {
  b.field("ground", &EnvironmentSetting::ground)
      .field("road", &EnvironmentSetting::road)
      .field("garageGround", &EnvironmentSetting::garageGround)
      .field("trees", &EnvironmentSetting::trees)
      .field("rocks", &EnvironmentSetting::rocks)
      .field("houses", &EnvironmentSetting::houses)
      .field("groundSnowMaterial", &EnvironmentSetting::groundSnowMaterial)
      .field("roadSnowMaterial", &EnvironmentSetting::roadSnowMaterial)
      .field("rockSnowMaterial", &EnvironmentSetting::rockSnowMaterial)
      .field("houseSnowMaterial", &EnvironmentSetting::houseSnowMaterial)
      .field("garageGroundSnowMaterial", &EnvironmentSetting::garageGroundSnowMaterial)
      .field("groundDesertMaterial", &EnvironmentSetting::groundDesertMaterial)
      .field("roadDesertMaterial", &EnvironmentSetting::roadDesertMaterial)
      .field("rockDesertMaterial", &EnvironmentSetting::rockDesertMaterial)
      .field("houseDesertMaterial", &EnvironmentSetting::houseDesertMaterial)
      .field("garageGroundDesertMaterial", &EnvironmentSetting::garageGroundDesertMaterial)
      .field("snowParticles", &EnvironmentSetting::snowParticles)
      .field("groundSummerMaterial", &EnvironmentSetting::groundSummerMaterial)
      .field("roadSummerMaterial", &EnvironmentSetting::roadSummerMaterial)
      .field("rockSummerMaterial", &EnvironmentSetting::rockSummerMaterial)
      .field("houseSummerMaterial", &EnvironmentSetting::houseSummerMaterial)
      .field("garageGroundSummerMaterial", &EnvironmentSetting::garageGroundSummerMaterial);
  b.op("winterEnvironment", &EnvironmentSetting::winterEnvironment)
      .op("desertEnvironment", &EnvironmentSetting::desertEnvironment)
      .op("summerEnvironment", &EnvironmentSetting::summerEnvironment);
}

// The stored value is not watched afterwards, so a season changed later shows only once one of the
// season methods is called. A value outside the known ones, such as 7, falls through to the desert
// set.
void EnvironmentSetting::onFirstFrame() {
  const int season = keys::SelectedSeason.get();
  if (season == 0) winterEnvironment();
  else if (season == kSummer) summerEnvironment();
  else desertEnvironment();
}

// A missing object or renderer costs that one piece of the set, with a
// warning naming it; the rest of the set still applies.
void EnvironmentSetting::give(const Ref<SceneObject>& target, const std::string& field, Material* material) {
  // Keeping o apart from renderer lets the warning tell an object that is not there from one that
  // has no mesh renderer.
  SceneObject* o = target.tryGet();
  MeshRenderer* renderer = o ? o->getComponent<MeshRenderer>() : nullptr;
  if (!renderer) {
    Log::warning("EnvironmentSetting on \"" + object().path() + "\": " + field +
                 (o ? " has no mesh renderer" : " is not set") + ", its material stays");
    return;
  }
  // Tested after the renderer, so a piece that lacks both gives one warning, about the object.
  // Returning here keeps null away from the renderer.
  if (!material) {
    Log::warning("EnvironmentSetting on \"" + object().path() + "\": no material for " + field +
                 ", its material stays");
    return;
  }
  renderer->setSharedMaterial(material);
}

void EnvironmentSetting::applyMaterials(const Set& set) {
  give(ground, "ground", set.ground);
  give(road, "road", set.road);
  // One material serves the whole list, and an empty list does nothing. The index goes into the
  // name, so a gap in the third slot is reported as rocks[2].
  for (std::size_t i = 0; i < rocks.size(); ++i) give(rocks[i], "rocks[" + std::to_string(i) + "]", set.rock);
  for (std::size_t i = 0; i < houses.size(); ++i) give(houses[i], "houses[" + std::to_string(i) + "]", set.house);
  give(garageGround, "garageGround", set.garageGround);
}

void EnvironmentSetting::winterEnvironment() {
  if (SceneObject* snow = snowParticles.tryGet()) snow->setActive(true);
  // The braces fill Set by position: ground, road, rock, house, garageGround. All five are plain
  // Material pointers, so a swapped pair would still compile and dress the wrong piece.
  applyMaterials({groundSnowMaterial.tryGet(), roadSnowMaterial.tryGet(), rockSnowMaterial.tryGet(),
                  houseSnowMaterial.tryGet(), garageGroundSnowMaterial.tryGet()});
  if (SceneObject* t = trees.tryGet()) t->setActive(true);
}

void EnvironmentSetting::desertEnvironment() {
  // Destroyed rather than hidden: a later winterEnvironment call has no snowfall to activate
  // unless snowParticles is set again.
  if (SceneObject* snow = snowParticles.tryGet()) world().destroy(snow);
  applyMaterials({groundDesertMaterial.tryGet(), roadDesertMaterial.tryGet(), rockDesertMaterial.tryGet(),
                  houseDesertMaterial.tryGet(), garageGroundDesertMaterial.tryGet()});
  if (SceneObject* t = trees.tryGet()) t->setActive(false);
}

void EnvironmentSetting::summerEnvironment() {
  if (SceneObject* snow = snowParticles.tryGet()) world().destroy(snow);
  applyMaterials({groundSummerMaterial.tryGet(), roadSummerMaterial.tryGet(), rockSummerMaterial.tryGet(),
                  houseSummerMaterial.tryGet(), garageGroundSummerMaterial.tryGet()});
  // Shown explicitly because an earlier desertEnvironment call may have hidden them.
  if (SceneObject* t = trees.tryGet()) t->setActive(true);
}

}  // namespace sr::game
