#pragma once
// The garage's sound object: answers the "ButtonClick" message that the garage
// controller sends (and that its buttons send through their bindings) with the
// shared button sound.
#include "engine/core/reflect.h"

namespace sr::game {

class GarageSounds : public Component {
 public:
  // The shared menu click; silent when the sound controller of the first scene is absent.
  void ButtonClick();

  static void bind(Binder<GarageSounds>& b) { b.op("ButtonClick", &GarageSounds::ButtonClick); }
};

}  // namespace sr::game
