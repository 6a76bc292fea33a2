#pragma once
// Menus for a keyboard or a gamepad, and hover feedback for a mouse: the
// arrow keys (or the left stick) move a visible focus ring between the
// controls of the screen in front, Return (or the pad's A) presses the one
// in focus, and the pointer moving over a control moves the focus there.
// "In front" is decided by hit testing: a control covered by a dialog's
// blocker, or still popping in at zero size, cannot take the focus.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"

namespace sr::game {

class MenuNavigator : public Component {
 public:
  // Colour of the focus ring.
  Color ringColor{0.95f, 0.72f, 0.14f, 1.0f};
  // Pixels between a control and its ring, and the ring's width.
  float ringGap = 6.0f;
  float ringWidth = 5.0f;
  // What Escape presses, in order of preference: the first one in front.
  std::vector<Ref<SceneObject>> backButtons;

  void onCreated() override;
  void onUpdate() override;

  // The controls the player can reach now, in reading order (top to bottom, left to right).
  std::vector<Selectable*> reachable() const;
  Selectable* focused() const { return focus_.tryGet(); }
  void focus(Selectable* control);
  // Moves the focus to the nearest reachable control in a direction (x right, y up);
  // without a focus, to the screen's biggest control.
  void move(Vec2 direction);
  // Presses the control in focus, as a click would.
  void pressFocused();
  // Presses the first of backButtons in front; false when none is.
  bool pressBack();

  static void bind(Binder<MenuNavigator>& b) {
    b.field("ringColor", &MenuNavigator::ringColor)
        .field("ringGap", &MenuNavigator::ringGap)
        .field("ringWidth", &MenuNavigator::ringWidth)
        .field("backButtons", &MenuNavigator::backButtons)
        .readOnly("focusedObject", &MenuNavigator::focusObject_);
    b.op("pressFocused", &MenuNavigator::pressFocused).op("pressBack", &MenuNavigator::pressBack);
  }

 private:
  void placeRing();
  bool stickEdge(float value, float& last, float sign);

  Ref<Selectable> focus_;
  Ref<SceneObject> focusObject_;
  Ref<SceneObject> ring_;
  Vec2 lastMouse_{-1.0f};
  bool focusFromPointer_ = false;
  float lastStickX_ = 0.0f, lastStickY_ = 0.0f, lastPadA_ = 0.0f;
};

}  // namespace sr::game
