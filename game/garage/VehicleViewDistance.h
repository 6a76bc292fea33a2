#pragma once
// Frames each vehicle of the garage at its own distance: when the garage shows
// another vehicle, the orbit camera's distance glides to the one kept for it
// (a bus needs more room than a sports car). Between changes the player's own
// zoom is left alone.
#include <cstdint>
#include <vector>

#include "engine/core/reflect.h"

namespace sr::game {

class Carselection;
class DragMouseOrbitDefault;

class VehicleViewDistance : public Component {
 public:
  Ref<DragMouseOrbitDefault> orbit;  // the camera whose distance is set
  Ref<Carselection> garage;          // its vehicleIndex picks the distance
  std::vector<float> distances;      // one per vehicle index
  float speed = 4.0f;                // glide rate per second

  void onUpdate() override;

  static void bind(Binder<VehicleViewDistance>& b) {
    b.field("orbit", &VehicleViewDistance::orbit)
        .field("garage", &VehicleViewDistance::garage)
        .field("distances", &VehicleViewDistance::distances)
        .field("speed", &VehicleViewDistance::speed)
        .readOnly("shownIndex", &VehicleViewDistance::shownIndex_)
        .readOnly("gliding", &VehicleViewDistance::gliding_);
  }

 private:
  std::int32_t shownIndex_ = -1;  // the vehicle framed last; -1 before the first frame
  bool gliding_ = false;
};

}  // namespace sr::game
