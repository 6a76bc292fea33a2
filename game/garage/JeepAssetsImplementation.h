#pragma once
// Shows one accessory of a vehicle at a time.
#include <cstdint>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr::game {

class JeepAssetsImplementation : public Component {
 public:
  std::vector<Ref<SceneObject>> JeepAssets;

  // Shows accessory n and hides every other one; a number outside the list is
  // an error and changes nothing.
  void AssetShow(std::int32_t n);

  static void bind(Binder<JeepAssetsImplementation>& b) {
    b.field("JeepAssets", &JeepAssetsImplementation::JeepAssets)
        .readOnly("assetNum", &JeepAssetsImplementation::assetNum);
    b.op("AssetShow", &JeepAssetsImplementation::AssetShow);
  }

 private:
  std::int32_t assetNum = 0;  // the accessory shown last
};

}  // namespace sr::game
