#pragma once
// The user-interface event system: at step 5 of each frame it hit-tests the
// latched pointer (and each touch, as its own pointer) against the active
// raycast targets of every canvas, topmost first, and sends pointer down /
// up / click and drags; it also keeps the currently selected element and
// plays the presses that scenarios and tests queue.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"

namespace sr {

class UiEventSystem : public EngineModule {
 public:
  explicit UiEventSystem(World& world) : world_(world) {}

  // The module of a world, added on first use.
  static UiEventSystem& of(World& world);

  void inputPhase() override;
  void sceneChanged() override;

  // The selected element: set by a press on an interactable control, cleared by a press elsewhere.
  SceneObject* selected() const { return selected_.tryGet(); }
  void setSelected(SceneObject* object) { selected_.reset(object); }

  // Topmost raycast target under a screen point, or nullptr.
  SceneObject* hitTest(const Vec2& screen) const;
  // Every raycast target under the point, topmost first.
  std::vector<SceneObject*> hitTestAll(const Vec2& screen) const;
  // Whether any pointer or touch went down over an element and is still held.
  bool anyPointerOverUi() const;

  // Presses and releases the element in the next input phase (pointer down, up, click).
  void queueClick(SceneObject& object);
  // Sets a toggle in the next input phase, as pressing it would.
  void queueToggle(SceneObject& object, bool on);

  // Pixels a held pointer must move from its press before a drag begins.
  float dragThreshold = 5.0f;

 private:
  struct PointerState {
    bool down = false;
    Vec2 position{0.0f};
    Vec2 pressPosition{0.0f};
    Ref<SceneObject> pressTarget;  // got the down; gets the up
    Ref<SceneObject> clickTarget;  // a release over the same one clicks
    Ref<SceneObject> dragTarget;
    Ref<Selectable> heldControl;
    bool dragging = false;
    bool overUi = false;
  };
  struct Queued {
    Ref<SceneObject> object;
    bool isToggle = false;
    bool on = false;
  };

  void press(int id, const Vec2& position, SceneObject* hit);
  void move(int id, const Vec2& position);
  void release(int id, const Vec2& position, SceneObject* hitNow);
  void releaseHeld(int id, PointerState& p);
  void runQueued(const Queued& q);
  void updateSelection(SceneObject* hit);

  World& world_;
  mutable ui::LayoutCache layout_;
  Ref<SceneObject> selected_;
  std::map<int, PointerState> pointers_;
  std::vector<Queued> queue_;
};

namespace ui {

// What the scenario's "click PATH" does: a press and release of the element in the next frame's input phase.
void pressAndRelease(SceneObject& object);
// What "toggle PATH on|off" does: sets the toggle as a press would, next frame.
void setToggle(SceneObject& object, bool on);
// The nearest object from start up through its parents with a component wanting the event, or nullptr.
SceneObject* handlerFor(SceneObject* start, unsigned event);
// The selected element of the world, or nullptr.
SceneObject* selected(World& world);

}  // namespace ui
}  // namespace sr
