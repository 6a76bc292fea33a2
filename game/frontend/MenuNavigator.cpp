/*
 * Turns pointer, keyboard and pad input into one focused control, and draws a ring around it. Each
 * update handles pointer movement first, then the optional automatic focus, one direction, the
 * confirm keys, Escape, and last the ring, so the ring shows the outcome of everything before it.
 * Whether a control counts as reachable is settled by hit testing its centre against the frame's
 * layout, which the methods share through layout_. While suspended, an update only places the
 * ring.
 */
#include "game/frontend/MenuNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/asset.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace sr::game {

namespace {

// How far the stick must lean before it counts as a press of an arrow.
constexpr float kStickThreshold = 0.5f;

// The topmost raycast target at a point, from one layout of the frame.
SceneObject* topmostAt(const std::vector<ui::LaidOutCanvas>& canvases, const Vec2& point) {
  // Both loops run backwards because what comes later in the layout is treated as drawn on top;
  // the first hit is therefore the topmost one.
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    for (auto g = c->graphics.rbegin(); g != c->graphics.rend(); ++g) {
      if (g->graphic->raycastTarget && g->frame.containsScreenPoint(point)) return g->object;
    }
  }
  return nullptr;
}

// The graphic hit may be a label or icon inside a control, so the object that handles the click is
// looked up from it. A control that is not interactable gives null, and nothing beneath it is
// tried.
Selectable* controlAt(const std::vector<ui::LaidOutCanvas>& canvases, const Vec2& point) {
  SceneObject* hit = topmostAt(canvases, point);
  SceneObject* handler = ui::handlerFor(hit, kPointerClick);
  if (!handler) return nullptr;
  Selectable* control = handler->getComponent<Selectable>();
  return control && control->isInteractable() ? control : nullptr;
}

Vec2 centerOf(const Selectable& control) { return ui::screenRect(control.object()).center(); }

// With anchors and pivot at zero, anchoredPosition is the bar's lower left corner measured from
// the parent's. The bar must not be a raycast target: its canvas is on top, and it would otherwise
// hide controls from the hit tests.
SceneObject* bar(SceneObject& parent, const char* name, const Color& color) {
  SceneObject* o = parent.world()->createObject(name, &parent);
  auto* rect = o->addComponent<RectTransform>();
  rect->setAnchors(Vec2(0.0f), Vec2(0.0f));
  rect->pivot = Vec2(0.0f);
  auto* img = o->addComponent<Image>();
  img->color = color;
  img->raycastTarget = false;
  return o;
}

}  // namespace

// On top at its centre and at least a few pixels across (not popping in from nothing).
bool isInFront(const std::vector<ui::LaidOutCanvas>& canvases, Selectable& control) {
  const UiRect r = ui::screenRect(control.object());
  if (r.size().x < 4.0f || r.size().y < 4.0f) return false;
  // Compares identity: another control or a dialog's blocker over the centre makes this false,
  // even if the edges still show.
  return controlAt(canvases, r.center()) == &control;
}

void MenuNavigator::onCreated() {
  // The ring lives on a canvas of its own, drawn over every menu and dialog, in pixels.
  SceneObject* canvasObject = world().createObject("FocusRing", &object());
  auto* canvas = canvasObject->addComponent<Canvas>();
  canvas->sortOrder = 1000;
  // Constant pixel size lets placeRing use screen rectangles as they are, without scaling.
  canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
  canvasObject->addComponent<RectTransform>()->stretch();
  SceneObject* ring = world().createObject("Ring", canvasObject);
  auto* rect = ring->addComponent<RectTransform>();
  rect->setAnchors(Vec2(0.0f), Vec2(0.0f));
  rect->pivot = Vec2(0.0f);
  // placeRing finds the bars again by these names, so the two lists must agree.
  for (const char* side : {"Top", "Bottom", "Left", "Right"}) bar(*ring, side, ringColor);
  ring->setActive(false);
  ring_.reset(ring);
}

bool MenuNavigator::isPassive(const SceneObject& object) const {
  // A listed object that no longer exists is skipped. The root itself counts as passive, as does
  // everything below it.
  for (const Ref<SceneObject>& p : passive) {
    const SceneObject* root = p.tryGet();
    if (root && (&object == root || object.isDescendantOf(root))) return true;
  }
  return false;
}

std::vector<Selectable*> MenuNavigator::reachable() const {
  // The layout is fetched once and serves the hit test of every control in the walk.
  const auto& canvases = layout_.get(world());
  std::vector<Selectable*> out;
  world().forEachComponent<Selectable>([&](Selectable& s) {
    if (!s.isInteractable() || !ui::rootCanvasOf(s.object())) return;
    // Sliders take drags, not presses; they are left to the pointer.
    if (dynamic_cast<Slider*>(&s)) return;
    if (isPassive(s.object())) return;
    if (isInFront(canvases, s)) out.push_back(&s);
  });
  std::stable_sort(out.begin(), out.end(), [](Selectable* a, Selectable* b) {
    // Heights differing by at most 8 pixels compare by x: centres at y 300 and 295 go left to
    // right, while 300 and 290 put the higher one first.
    const Vec2 pa = centerOf(*a), pb = centerOf(*b);
    if (std::abs(pa.y - pb.y) > 8.0f) return pa.y > pb.y;
    return pa.x < pb.x;
  });
  return out;
}

// Always clears focusFromPointer_, so a caller that focuses for the pointer must set the flag
// afterwards. focusObject_ mirrors the focus for the read-only field in bind.
void MenuNavigator::focus(Selectable* control) {
  focus_.reset(control);
  focusObject_.reset(control ? &control->object() : nullptr);
  focusFromPointer_ = false;
}

void MenuNavigator::move(Vec2 direction) {
  const std::vector<Selectable*> controls = reachable();
  if (controls.empty()) {
    focus(nullptr);
    return;
  }
  Selectable* current = focus_.tryGet();
  // A focus that is gone or covered is no starting point, so the first arrow press only picks the
  // main control and ignores the direction.
  if (!current || std::find(controls.begin(), controls.end(), current) == controls.end()) {
    focusMainControl(controls);
    return;
  }
  const Vec2 from = centerOf(*current);
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* c : controls) {
    if (c == current) continue;
    const Vec2 d = centerOf(*c) - from;
    const float along = d.x * direction.x + d.y * direction.y;
    // Skips controls behind the current one or level with it.
    if (along <= 1.0f) continue;
    // Within 45 degrees of the arrow; straight ahead beats diagonal.
    const float across = std::abs(d.x * direction.y - d.y * direction.x);
    if (across > along) continue;
    // Sideways distance counts double. Going up, a control 100 ahead and 30 aside scores 160 and
    // loses to one 150 straight ahead.
    const float score = along + 2.0f * across;
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  // With nothing in that direction the focus stays; it does not wrap around.
  if (best) focus(best);
}

void MenuNavigator::focusMainControl(const std::vector<Selectable*>& controls) {
  if (controls.empty()) return;
  // The outer loop runs over `preferred`, so its order decides and not the controls' place on
  // screen.
  for (const Ref<SceneObject>& p : preferred) {
    for (Selectable* c : controls) {
      if (p.tryGet() == &c->object()) {
        focus(c);
        return;
      }
    }
  }
  // The screen's main action: the biggest control, the first in reading order among equals.
  auto area = [](Selectable* c) {
    const Vec2 size = ui::screenRect(c->object()).size();
    return size.x * size.y;
  };
  Selectable* biggest = controls.front();
  // The margin of one square pixel keeps rounding from unseating the earlier control: after 20000,
  // an area of 20000.5 does not win.
  for (Selectable* c : controls)
    if (area(c) > area(biggest) + 1.0f) biggest = c;
  focus(biggest);
}

void MenuNavigator::followScreenChange() {
  const std::vector<Selectable*> controls = reachable();
  std::vector<std::uint64_t> ids;
  ids.reserve(controls.size());
  for (Selectable* c : controls) ids.push_back(c->id());
  // Sorted, so that controls merely changing places do not look like a new screen.
  std::sort(ids.begin(), ids.end());
  // Without a change nothing is focused, so a focus the pointer cleared is not put back on the
  // next update.
  if (ids == lastInFront_) return;
  lastInFront_ = std::move(ids);
  Selectable* current = focus_.tryGet();
  // A focus that is still reachable survives the change, even if a preferred control has appeared.
  if (current && std::find(controls.begin(), controls.end(), current) != controls.end()) return;
  focusMainControl(controls);
}

void MenuNavigator::pressFocused() {
  Selectable* control = focus_.tryGet();
  // Checked again here, since the control may have been disabled after it took the focus. Kinds
  // other than Button and Toggle ignore the press.
  if (!control || !control->isInteractable()) return;
  if (auto* button = dynamic_cast<Button*>(control)) button->press();
  else if (auto* toggle = dynamic_cast<Toggle*>(control)) toggle->press();
}

bool MenuNavigator::pressBack() {
  const auto& canvases = layout_.get(world());
  for (const Ref<SceneObject>& candidate : backButtons) {
    SceneObject* o = candidate.tryGet();
    auto* button = o ? o->getComponent<Button>() : nullptr;
    if (!button || !button->isInteractable() || !isInFront(canvases, *button)) continue;
    button->press();
    return true;
  }
  if (backButtonNames.empty()) return false;
  Button* named = nullptr;
  world().forEachComponent<Button>([&](Button& b) {
    // The walk has no early exit, so later buttons are passed over once one is found. The press
    // waits until the walk is over, as its handler may change the scene.
    if (named || !b.isInteractable()) return;
    const std::string& name = b.object().name();
    if (std::find(backButtonNames.begin(), backButtonNames.end(), name) == backButtonNames.end()) return;
    if (isInFront(canvases, b)) named = &b;
  });
  if (!named) return false;
  named->press();
  return true;
}

// True only on the update in which the stick crosses the threshold: with sign 1, going from 0.2 to
// 0.7 fires, and staying at 0.7 does not. A sign of -1 tests the opposite way. `last` is only read
// here; onUpdate stores the new values after all four tests.
bool MenuNavigator::stickEdge(float value, float& last, float sign) {
  const bool edge = value * sign >= kStickThreshold && last * sign < kStickThreshold;
  return edge;
}

void MenuNavigator::onUpdate() {
  Input& input = world().input();
  if (suspended_) {
    placeRing();
    return;
  }

  // The pointer: moving over a control focuses it, moving off clears what it focused.
  const Vec2 mouse = input.mousePosition();
  // Only movement counts, so a resting pointer does not take the focus back from the arrows.
  if (mouse != lastMouse_) {
    // lastMouse_ starts at -1, so the first position is just recorded and focuses nothing.
    if (lastMouse_.x >= 0.0f) {
      const auto& canvases = layout_.get(world());
      Selectable* hovered = controlAt(canvases, mouse);
      if (hovered && isPassive(hovered->object())) hovered = nullptr;
      if (hovered) {
        focus(hovered);
        focusFromPointer_ = true;
      } else if (focusFromPointer_) {
        // Only a focus the pointer gave is cleared; one set by arrows or autoFocus survives
        // movement over empty space.
        focus(nullptr);
      }
    }
    lastMouse_ = mouse;
  }

  // Comes before the keys, so Return can already answer a dialog on the update that first finds it
  // in front.
  if (autoFocus) followScreenChange();

  const float stickX = input.analog("GamepadMoveX"), stickY = input.analog("GamepadMoveY");
  Vec2 direction(0.0f);
  // One direction per update; when several are pressed together, up wins, then down, left and
  // right.
  if (input.getKeyDown(Key::Up) || input.getPadDown(PadControl::DpadUp) || stickEdge(stickY, lastStickY_, 1.0f))
    direction = Vec2(0, 1);
  else if (input.getKeyDown(Key::Down) || input.getPadDown(PadControl::DpadDown) ||
           stickEdge(stickY, lastStickY_, -1.0f))
    direction = Vec2(0, -1);
  else if (input.getKeyDown(Key::Left) || input.getPadDown(PadControl::DpadLeft) ||
           stickEdge(stickX, lastStickX_, -1.0f))
    direction = Vec2(-1, 0);
  else if (input.getKeyDown(Key::Right) || input.getPadDown(PadControl::DpadRight) ||
           stickEdge(stickX, lastStickX_, 1.0f))
    direction = Vec2(1, 0);
  // Stored whichever branch was taken, because a key press skips the remaining stick tests.
  lastStickX_ = stickX;
  lastStickY_ = stickY;
  if (direction != Vec2(0.0f)) move(direction);

  if (input.getKeyDown(Key::Return) || input.getKeyDown(Key::Space) || input.getPadDown(PadControl::A)) pressFocused();
  if (input.getKeyDown(Key::Escape)) pressBack();

  placeRing();
}

void MenuNavigator::placeRing() {
  SceneObject* ring = ring_.tryGet();
  if (!ring) return;
  Selectable* control = focus_.tryGet();
  // A control that went away or was covered (screen change, dialog opened) drops the focus.
  if (control && (!control->isInteractable() || !isInFront(layout_.get(world()), *control))) {
    focus(nullptr);
    control = nullptr;
  }
  if (!control) {
    ring->setActive(false);
    return;
  }
  const UiRect r = ui::screenRect(control->object());
  // The ring lies outside the control: with gap 6 and width 5 each side grows by 11, so a 200x60
  // control gets a 222x82 ring.
  const Vec2 min = r.min - Vec2(ringGap + ringWidth);
  const Vec2 size = r.size() + Vec2(2.0f * (ringGap + ringWidth));
  auto* rect = ring->getComponent<RectTransform>();
  rect->anchoredPosition = min;
  rect->sizeDelta = size;
  // A slow pulse, so the ring reads as focus and not as decoration.
  const float pulse = 0.75f + 0.25f * static_cast<float>(std::sin(Time::realTime() * 5.0));
  const float w = ringWidth;
  struct Side {
    const char* name;
    Vec2 pos, size;
  };
  // Positions count from the ring's lower left corner, so in a ring 82 high with width 5 the top
  // bar starts at 77.
  const Side sides[] = {{"Top", {0, size.y - w}, {size.x, w}},
                        {"Bottom", {0, 0}, {size.x, w}},
                        {"Left", {0, 0}, {w, size.y}},
                        {"Right", {size.x - w, 0}, {w, size.y}}};
  for (const Side& s : sides) {
    SceneObject* b = ring->findChild(s.name);
    if (!b) continue;
    auto* br = b->getComponent<RectTransform>();
    br->anchoredPosition = s.pos;
    br->sizeDelta = s.size;
    auto* img = b->getComponent<Image>();
    img->color = ringColor;
    img->color.a = ringColor.a * pulse;
  }
  // Shown only after the bars are placed, so the ring does not appear at its former spot.
  ring->setActive(true);
}

}  // namespace sr::game
