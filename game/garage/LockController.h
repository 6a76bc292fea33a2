#pragma once
// A colour picker of the garage: while colours are locked, choosing one opens
// the menu that sells them.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr::game {

class LockController : public Component {
 public:
  bool isColourLocked = true;             // nothing unlocks the colours
  Ref<SceneObject> Menu;                  // opened by a locked colour
  std::vector<Ref<SceneObject>> colours;  // the colour buttons; the first child of each is its marker

  // Shows the marker of every colour.
  void colourCheck();
  void selectColour();

  static void bind(Binder<LockController>& b) {
    b.field("isColourLocked", &LockController::isColourLocked)
        .field("Menu", &LockController::Menu)
        .field("colours", &LockController::colours);
    b.op("colourCheck", &LockController::colourCheck).op("selectColour", &LockController::selectColour);
  }
};

}  // namespace sr::game
