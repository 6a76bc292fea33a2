#pragma once
// Keyboard and gamepad for the garage: left and right (arrows, A/D, the left
// stick) browse, Enter, Space or the pad's A presses the select-or-buy button
// or the open dialog's first button, Escape or the pad's B answers no, closes
// the dialog or goes back to the main menu. Each press sounds like a click.
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr::game {

class Carselection;

class GarageKeys : public Component {
 public:
  Ref<Carselection> garage;

  void onUpdate() override;

  static void bind(Binder<GarageKeys>& b) { b.field("garage", &GarageKeys::garage); }

 private:
  enum class Press { None, Left, Right, Confirm, Back };
  Press readPress();
  bool stickLeft_ = false, stickRight_ = false, padConfirm_ = false;
};

}  // namespace sr::game
