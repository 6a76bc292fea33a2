#pragma once
// The garage's keys beside the menu navigator (which moves the focus with the
// arrows and presses with Return): Escape, or the pad's Back, is the back key,
// answering no, closing the dialog in front or, with none open, going back to
// the main menu; A and D browse the vehicles. Each press sounds like a click.
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr::game {

class Carselection;

class GarageKeys : public Component {
 public:
  Ref<Carselection> garage;

  void onUpdate() override;

  static void bind(Binder<GarageKeys>& b) { b.field("garage", &GarageKeys::garage); }
};

}  // namespace sr::game
