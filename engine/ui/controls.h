#pragma once
// Controls: buttons, toggles and sliders, and the pointer-event interface any
// component can implement to hear presses, releases, clicks and drags of
// the element it sits on.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/enum.h"
#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace sr {

class UiEventSystem;

struct PointerEvent {
  int pointerId = -1;        // -1 the mouse, 0.. a touch's finger, kScriptedPointer a scripted press
  Vec2 position{0.0f};       // screen pixels now
  Vec2 pressPosition{0.0f};  // where the press began
  Vec2 delta{0.0f};          // movement since the last event of this pointer
  static constexpr int kScriptedPointer = -2;
};

enum PointerEventMask : unsigned {
  kPointerDown = 1u << 0,
  kPointerUp = 1u << 1,
  kPointerClick = 1u << 2,
  kBeginDrag = 1u << 3,
  kDrag = 1u << 4,
  kEndDrag = 1u << 5,
  kAllPointerEvents = 0x3fu,
};

// Mixed into a Component. An event goes to the nearest object, from the one
// under the pointer up through its parents, that carries a component wanting
// that event; every such component on that object hears it.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // Which events this handler wants (a PointerEventMask).
  virtual unsigned pointerEvents() const { return kAllPointerEvents; }
  virtual void onPointerDown(const PointerEvent& /*e*/) {}
  // Sent to the object that got the down, wherever the pointer is released.
  virtual void onPointerUp(const PointerEvent& /*e*/) {}
  // Down and up on the same element.
  virtual void onPointerClick(const PointerEvent& /*e*/) {}
  virtual void onBeginDrag(const PointerEvent& /*e*/) {}
  virtual void onDrag(const PointerEvent& /*e*/) {}
  virtual void onEndDrag(const PointerEvent& /*e*/) {}
};

using ListenerId = std::uint64_t;

// Base of the pressable controls: the interactable switch, colour tints of
// the target graphic and the held state of a press.
class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // empty: the Graphic on this object
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Interactable, enabled and active.
  bool isInteractable() const { return interactable && isActiveAndEnabled(); }
  // A pointer went down on this control and has not been released.
  bool held() const { return heldBy_ != kNotHeld; }
  int heldPointer() const { return heldBy_; }
  Vec2 pressPosition() const { return pressPosition_; }
  // Where the holding pointer is now.
  Vec2 pointerPosition() const { return pointerPosition_; }
  // Pointer movement since the press began, and in the latest frame (pixels).
  Vec2 dragDelta() const { return held() ? pointerPosition_ - pressPosition_ : Vec2(0.0f); }
  Vec2 frameDelta() const { return held() ? frameDelta_ : Vec2(0.0f); }
  // The tint for the current state (disabled, pressed, normal).
  Color currentTint() const;
  Graphic* resolvedTargetGraphic() const;

  unsigned pointerEvents() const override { return kPointerDown | kPointerUp | kPointerClick; }
  void onDisabled() override;

  static void bind(Binder<Selectable>& b);

 protected:
  friend class UiEventSystem;
  static constexpr int kNotHeld = -1000;
  int heldBy_ = kNotHeld;
  Vec2 pressPosition_{0.0f};
  Vec2 pointerPosition_{0.0f};
  Vec2 frameDelta_{0.0f};

  // Runs each binding guarded, over a copy (a binding may change the list).
  // eventValue: the control's new value, for bindings that give no fixed argument.
  void runBindings(const std::vector<Binding>& bindings, const char* callback, const Value* eventValue = nullptr);
};

class Button : public Selectable {
 public:
  std::vector<Binding> onClick;
  std::vector<Binding> onPointerDownBindings;
  std::vector<Binding> onPointerUpBindings;

  ListenerId addClickListener(std::function<void()> fn);
  ListenerId addPointerDownListener(std::function<void()> fn);
  ListenerId addPointerUpListener(std::function<void()> fn);
  void removeListener(ListenerId id);
  // As a click would (bindings and listeners); nothing when not interactable.
  void press();

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onPointerClick(const PointerEvent& e) override;
  void onDisabled() override;

  static void bind(Binder<Button>& b);

 private:
  enum class Channel { Click, Down, Up };
  struct Listener {
    ListenerId id;
    Channel channel;
    std::function<void()> fn;
  };
  ListenerId addListener(Channel channel, std::function<void()> fn);
  void fire(Channel channel);
  std::vector<Listener> listeners_;
  bool downDelivered_ = false;
};

class Toggle;

// Keeps at most one of its toggles on.
class ToggleGroup : public Component {
 public:
  // Whether pressing the on toggle may leave none on.
  bool allowSwitchOff = false;
  // Live toggles of this group in the world, in creation order.
  std::vector<Toggle*> toggles() const;
  // Turns every other toggle of the group off.
  void notifyOn(Toggle& on);
  static void bind(Binder<ToggleGroup>& b);
};

class Toggle : public Selectable {
 public:
  // The check mark: shown while on.
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;
  // Run whenever the state changes (ops with no argument or with their stored one).
  std::vector<Binding> onValueChanged;

  bool isOn() const { return isOn_; }
  // Changes the state and notifies (bindings, listeners, the group).
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  ListenerId addListener(std::function<void(bool)> fn);
  void removeListener(ListenerId id);
  // As a press would: flips the state, unless the group keeps it on; nothing when not interactable.
  void press();

  void onEnabled() override;
  void onPointerClick(const PointerEvent& e) override;

  static void bind(Binder<Toggle>& b);

 private:
  void showGraphic();
  bool isOn_ = true;
  std::vector<std::pair<ListenerId, std::function<void(bool)>>> listeners_;
};

SR_ENUM(SliderDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom);

class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  // The fill stretches from the start to the value; the handle sits at the value.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  std::vector<Binding> onValueChanged;

  // Clamped to min..max, rounded when wholeNumbers.
  float value() const { return normalizeValue(value_); }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t);
  ListenerId addListener(std::function<void(float)> fn);
  void removeListener(ListenerId id);

  unsigned pointerEvents() const override { return kPointerDown | kPointerUp | kPointerClick | kDrag; }
  void onEnabled() override;
  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;

  static void bind(Binder<Slider>& b);

 private:
  float normalizeValue(float v) const;
  void setFromPointer(const Vec2& screen);
  void updateVisuals();
  float value_ = 0.0f;
  std::vector<std::pair<ListenerId, std::function<void(float)>>> listeners_;
};

namespace ui {
ListenerId nextListenerId();
}

}  // namespace sr
