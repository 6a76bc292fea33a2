#pragma once
// Menus for a keyboard or a gamepad, and hover feedback for a mouse: the
// arrow keys (or the left stick) move a visible focus ring between the
// controls of the screen in front, Return (or the pad's A) presses the one
// in focus, and the pointer moving over a control moves the focus there.
// "In front" is decided by hit testing: a control covered by a dialog's
// blocker, or still popping in at zero size, cannot take the focus.
//
// On a screen that is also driven (the gameplay scene) the controls under
// `passive` are left to the pointer: while only they are in front, the
// arrows, the stick and the pad's A drive instead. `autoFocus` puts the focus
// on a dialog's main button as the dialog comes up, so Return answers it at once.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"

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
  // Then any button in front with one of these names (the answer "no" of a dialog made at run time).
  std::vector<std::string> backButtonNames;
  // Controls under these objects never take the focus.
  std::vector<Ref<SceneObject>> passive;
  // When the controls in front change, focus the main one: the first of `preferred` in front, else the biggest.
  bool autoFocus = false;
  std::vector<Ref<SceneObject>> preferred;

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
  // Presses the first of backButtons in front, else one named in backButtonNames; false when none is.
  bool pressBack();
  // While suspended the navigator hears no keys or pad (a screen waiting for a key to bind).
  void setSuspended(bool suspended) { suspended_ = suspended; }
  bool suspended() const { return suspended_; }

  static void bind(Binder<MenuNavigator>& b) {
    b.field("ringColor", &MenuNavigator::ringColor)
        .field("ringGap", &MenuNavigator::ringGap)
        .field("ringWidth", &MenuNavigator::ringWidth)
        .field("backButtons", &MenuNavigator::backButtons)
        .field("backButtonNames", &MenuNavigator::backButtonNames)
        .field("passive", &MenuNavigator::passive)
        .field("autoFocus", &MenuNavigator::autoFocus)
        .field("preferred", &MenuNavigator::preferred)
        .readOnly("focusedObject", &MenuNavigator::focusObject_);
    b.op("pressFocused", &MenuNavigator::pressFocused).op("pressBack", &MenuNavigator::pressBack);
  }

 private:
  void placeRing();
  bool stickEdge(float value, float& last, float sign);
  bool isPassive(const SceneObject& object) const;
  void focusMainControl(const std::vector<Selectable*>& controls);
  void followScreenChange();

  Ref<Selectable> focus_;
  Ref<SceneObject> focusObject_;
  Ref<SceneObject> ring_;
  Vec2 lastMouse_{-1.0f};
  bool focusFromPointer_ = false;
  float lastStickX_ = 0.0f, lastStickY_ = 0.0f;
  bool suspended_ = false;
  std::vector<std::uint64_t> lastInFront_;
  mutable ui::LayoutCache layout_;
};

// Whether a control is on top at its centre and a few pixels across, in a layout of the frame.
bool isInFront(const std::vector<ui::LaidOutCanvas>& canvases, Selectable& control);

}  // namespace sr::game
