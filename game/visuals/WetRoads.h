#pragma once
// Rain wets the roads: while the stored weather is rain, each road's surface
// becomes a darker, glossier copy of the material it has once the season's
// set is on (so a snowy or dusty road gets wet in its own colours).
#include <vector>

#include "engine/core/reflect.h"

namespace sr::game {

class WetRoads : public Component {
 public:
  std::vector<Ref<SceneObject>> roads;
  float darken = 0.62f;     // colour factor of a wet surface
  float glossiness = 0.8f;  // its gloss: the sun's highlight runs along the wet road

  // Runs on the first update, after every first-frame hook (the season's set among them).
  void onUpdate() override;
  static void bind(Binder<WetRoads>& b);

 private:
  bool done_ = false;
  int wetted_ = 0;
};

}  // namespace sr::game
