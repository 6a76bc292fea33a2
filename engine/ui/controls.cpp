/*
 * Turns pointer events and direct calls into state changes of buttons, toggles and sliders, then
 * into notifications. Pointer handlers end in the same press or set methods that other code can
 * call, and a change is stored and shown before bindings run, with listeners after them. Callbacks
 * run guarded over copies of their lists, so they may add or remove entries. The held state read
 * for tints is written by UiEventSystem, and is only cleared here when a control is disabled. The
 * reflected isOn and value properties use the setters that do not notify.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace sr {

namespace ui {
// One counter serves all controls, so an id from one control matches no listener of another.
// Counting starts at 1, which leaves 0 free to mean no listener.
ListenerId nextListenerId() {
  static std::atomic<ListenerId> next{1};
  return next++;
}
}  // namespace ui

// --- Selectable ---

Color Selectable::currentTint() const {
  // Disabled is tested before held, so a control switched off in mid-press shows the disabled
  // colour.
  if (!isInteractable()) return disabledColor;
  if (held()) return pressedColor;
  return normalColor;
}

Graphic* Selectable::resolvedTargetGraphic() const {
  if (Graphic* g = targetGraphic.tryGet()) return g;
  return getComponent<Graphic>();
}

// UiEventSystem compares heldBy_ with its pointer id before it writes, so after this reset the
// rest of the old press leaves the control alone.
void Selectable::onDisabled() { heldBy_ = kNotHeld; }

void Selectable::runBindings(const std::vector<Binding>& bindings, const char* callback, const Value* eventValue) {
  std::vector<Binding> copy = bindings;
  for (const Binding& b : copy) World::guarded(this, callback, [&b, eventValue] { b.invoke(eventValue); });
}

void Selectable::bind(Binder<Selectable>& b) {
  b.field("interactable", &Selectable::interactable).field("targetGraphic", &Selectable::targetGraphic);
  b.field("normalColor", &Selectable::normalColor).field("pressedColor", &Selectable::pressedColor);
  b.field("disabledColor", &Selectable::disabledColor);
}

// --- Button ---

ListenerId Button::addListener(Channel channel, std::function<void()> fn) {
  ListenerId id = ui::nextListenerId();
  listeners_.push_back({id, channel, std::move(fn)});
  return id;
}
ListenerId Button::addClickListener(std::function<void()> fn) { return addListener(Channel::Click, std::move(fn)); }
ListenerId Button::addPointerDownListener(std::function<void()> fn) {
  return addListener(Channel::Down, std::move(fn));
}
ListenerId Button::addPointerUpListener(std::function<void()> fn) { return addListener(Channel::Up, std::move(fn)); }
void Button::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// A listener removed by an earlier one in the same pass still runs, and one added during the pass
// is first heard next time.
void Button::fire(Channel channel) {
  std::vector<Listener> copy = listeners_;
  for (const Listener& l : copy) {
    if (l.channel == channel) World::guarded(this, "listener", l.fn);
  }
}

void Button::press() {
  if (!isInteractable()) return;
  runBindings(onClick, "onClick");
  fire(Channel::Click);
}

void Button::onPointerDown(const PointerEvent&) {
  if (!isInteractable()) return;
  // Set before the callbacks run, so that if one of them disables the button, the clear in
  // onDisabled() is not overwritten.
  downDelivered_ = true;
  runBindings(onPointerDownBindings, "onPointerDown");
  fire(Channel::Down);
}

void Button::onPointerUp(const PointerEvent&) {
  // Only an up that ends a down this button took, so press-and-hold handlers always see pairs.
  if (!downDelivered_) return;
  // There is no isInteractable() test here: a button whose interactable flag was turned off in
  // mid-press still reports the up that matches its down.
  downDelivered_ = false;
  runBindings(onPointerUpBindings, "onPointerUp");
  fire(Channel::Up);
}

void Button::onPointerClick(const PointerEvent&) { press(); }

void Button::onDisabled() {
  // The override replaces the base version, which must still run to drop the holding pointer.
  Selectable::onDisabled();
  downDelivered_ = false;
}

void Button::bind(Binder<Button>& b) {
  b.base<Selectable>();
  b.field("onClick", &Button::onClick);
  b.field("onPointerDown", &Button::onPointerDownBindings).field("onPointerUp", &Button::onPointerUpBindings);
}

// --- ToggleGroup ---

std::vector<Toggle*> ToggleGroup::toggles() const {
  // Searches the world's toggles on each call, as the group keeps no list of its own. Without a
  // world the result is empty.
  std::vector<Toggle*> out;
  World* w = object().world();
  if (!w) return out;
  w->forEachComponent<Toggle>([&](Toggle& t) {
    if (t.group.tryGet() == this) out.push_back(&t);
  });
  return out;
}

// The others are turned off through setIsOn(false), which does not call back into the group. With
// A on and B switched on, A's callbacks hear false before B's hear true.
void ToggleGroup::notifyOn(Toggle& on) {
  for (Toggle* t : toggles()) {
    if (t != &on && t->isOn()) t->setIsOn(false);
  }
}

void ToggleGroup::bind(Binder<ToggleGroup>& b) { b.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

// --- Toggle ---

void Toggle::showGraphic() {
  if (Graphic* g = graphic.tryGet()) g->setCrossFadeAlpha(isOn_ ? 1.0f : 0.0f);
}

// The group is not told either, so other toggles that are on stay on.
void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showGraphic();
}

void Toggle::setIsOn(bool on) {
  // Stops callbacks that set the same state again from looping.
  if (on == isOn_) return;
  isOn_ = on;
  showGraphic();
  if (on) {
    if (ToggleGroup* g = group.tryGet()) g->notifyOn(*this);
  }
  Value event(on);
  runBindings(onValueChanged, "onValueChanged", &event);
  auto copy = listeners_;
  // Passes the value of this change, so listeners still hear it if an earlier one flips the toggle
  // again.
  for (const auto& [id, fn] : copy) World::guarded(this, "listener", [&fn = fn, on] { fn(on); });
}

ListenerId Toggle::addListener(std::function<void(bool)> fn) {
  ListenerId id = ui::nextListenerId();
  listeners_.emplace_back(id, std::move(fn));
  return id;
}
void Toggle::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Toggle::press() {
  if (!isInteractable()) return;
  ToggleGroup* g = group.tryGet();
  // Guards only presses: setIsOn(false) can still leave the group with none on, and so can a press
  // while the group is inactive or disabled.
  if (isOn_ && g && g->isActiveAndEnabled() && !g->allowSwitchOff) return;
  setIsOn(!isOn_);
}

void Toggle::onEnabled() { showGraphic(); }
void Toggle::onPointerClick(const PointerEvent&) { press(); }

void Toggle::bind(Binder<Toggle>& b) {
  b.base<Selectable>();
  b.field("graphic", &Toggle::graphic).field("group", &Toggle::group);
  b.field("onValueChanged", &Toggle::onValueChanged);
  b.property<bool>("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify);
}

// --- Slider ---

float Slider::normalizeValue(float v) const {
  // Limits given in the wrong order are swapped. The second clamp is needed because rounding can
  // leave the range: with limits 0 and 2.6, 2.6 rounds to 3 and comes back to 2.6.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return std::clamp(v, lo, hi);
}

float Slider::normalizedValue() const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // An empty range would divide by zero.
  if (hi - lo < 1e-9f) return 0.0f;
  return (value() - lo) / (hi - lo);
}

void Slider::setNormalizedValue(float t) {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(t)) t = 0.0f;
  // With limits 10 and 20, t = 0.25 gives 12.5, which wholeNumbers rounds to 13.
  setValue(lo + (hi - lo) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::setValueWithoutNotify(float v) {
  // Kept raw: while a scene loads the limits may arrive after the value; reads clamp.
  value_ = std::isnan(v) ? 0.0f : v;
  updateVisuals();
}

void Slider::setValue(float v) {
  // Compares values as read, not as stored: a raw 5 in a 0..1 slider reads 1, so setting 1
  // notifies nobody.
  float before = value();
  value_ = normalizeValue(v);
  updateVisuals();
  float now = value();
  if (now == before) return;
  Value event(now);
  runBindings(onValueChanged, "onValueChanged", &event);
  auto copy = listeners_;
  for (const auto& [id, fn] : copy) World::guarded(this, "listener", [&fn = fn, now] { fn(now); });
}

ListenerId Slider::addListener(std::function<void(float)> fn) {
  ListenerId id = ui::nextListenerId();
  listeners_.emplace_back(id, std::move(fn));
  return id;
}
void Slider::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// Moves only the anchors, so sizes and offsets set on the fill and handle remain. At t = 0.3 the
// fill covers 0 to 0.3 of its parent, or 0.7 to 1 when reversed, with the handle at 0.3 or 0.7.
// Writing the limits or direction directly does not call this.
void Slider::updateVisuals() {
  float t = normalizedValue();
  int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  if (RectTransform* fill = fillRect.tryGet()) {
    fill->anchorMin = Vec2(0.0f);
    fill->anchorMax = Vec2(1.0f);
    if (reversed) fill->anchorMin[axis] = 1.0f - t;
    else fill->anchorMax[axis] = t;
  }
  if (RectTransform* handle = handleRect.tryGet()) {
    handle->anchorMin = Vec2(0.0f);
    handle->anchorMax = Vec2(1.0f);
    handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1.0f - t : t;
  }
}

void Slider::setFromPointer(const Vec2& screen) {
  // The track is the area the handle or fill moves in, else the slider itself.
  const SceneObject* track = &object();
  // The parent is measured because the handle and fill themselves move with the value.
  if (RectTransform* h = handleRect.tryGet(); h && h->object().parent()) track = h->object().parent();
  else if (RectTransform* f = fillRect.tryGet(); f && f->object().parent()) track = f->object().parent();
  ElementFrame frame = ui::frameOf(*track);
  Vec2 local;
  if (!frame.screenToLocal(screen, local)) return;
  int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  float extent = frame.rect.size()[axis];
  if (extent <= 0) return;
  // rect.min is often negative, being relative to the pivot: with min -80 and width 160, local 40
  // gives 120 / 160 = 0.75. Positions past the ends are clamped by setNormalizedValue().
  float t = (local[axis] - frame.rect.min[axis]) / extent;
  setNormalizedValue(reversed ? 1.0f - t : t);
}

void Slider::onEnabled() {
  // Settles the raw value kept by setValueWithoutNotify() against the current limits, without
  // notifying.
  value_ = normalizeValue(value_);
  updateVisuals();
}

void Slider::onPointerDown(const PointerEvent& e) {
  if (isInteractable()) setFromPointer(e.position);
}
void Slider::onDrag(const PointerEvent& e) {
  // Uses the absolute position rather than the delta, so the value cannot drift from the pointer.
  if (isInteractable()) setFromPointer(e.position);
}

void Slider::bind(Binder<Slider>& b) {
  b.base<Selectable>();
  b.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue);
  b.field("wholeNumbers", &Slider::wholeNumbers).field("direction", &Slider::direction);
  b.field("fillRect", &Slider::fillRect).field("handleRect", &Slider::handleRect);
  b.field("onValueChanged", &Slider::onValueChanged);
  b.property<float>("value", &Slider::value, &Slider::setValueWithoutNotify);
}

}  // namespace sr
