#pragma once
// The season's look, once before the first frame: the snow set (snowfall,
// snow materials, trees shown) for season 0, the summer set (snowfall
// removed, summer materials, trees shown) for season 2, else the desert set
// (snowfall removed, desert materials, trees hidden).
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/material.h"

namespace sr::game {

class EnvironmentSetting : public Component {
 public:
  Ref<SceneObject> ground;
  Ref<SceneObject> road;
  Ref<SceneObject> garageGround;
  Ref<SceneObject> trees;
  std::vector<Ref<SceneObject>> rocks;
  std::vector<Ref<SceneObject>> houses;
  Ref<Material> groundSnowMaterial;
  Ref<Material> roadSnowMaterial;
  Ref<Material> rockSnowMaterial;
  Ref<Material> houseSnowMaterial;
  Ref<Material> garageGroundSnowMaterial;
  Ref<Material> groundDesertMaterial;
  Ref<Material> roadDesertMaterial;
  Ref<Material> rockDesertMaterial;
  Ref<Material> houseDesertMaterial;
  Ref<Material> garageGroundDesertMaterial;
  Ref<SceneObject> snowParticles;
  Ref<Material> groundSummerMaterial;
  Ref<Material> roadSummerMaterial;
  Ref<Material> rockSummerMaterial;
  Ref<Material> houseSummerMaterial;
  Ref<Material> garageGroundSummerMaterial;

  // The stored season value of the summer set; 0 is snow, anything else desert.
  static constexpr int kSummer = 2;

  void winterEnvironment();
  void desertEnvironment();
  void summerEnvironment();

  void onFirstFrame() override;
  static void bind(Binder<EnvironmentSetting>& b);

 private:
  struct Set {
    Material *ground, *road, *rock, *house, *garageGround;
  };
  void applyMaterials(const Set& set);
  void give(const Ref<SceneObject>& target, const std::string& field, Material* material);
};

}  // namespace sr::game
