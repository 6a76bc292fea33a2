/*
 * Turns scripted presses, touches and the mouse into pointer events for the components under them.
 * Once per input phase each source is reduced to press, move and release calls for a pointer id,
 * with the state of that press kept in pointers_. A press picks its targets by walking up from the
 * hit object, and later events go to those stored targets wherever the pointer is. Targets are
 * held as Refs, so events for destroyed objects are dropped. The held fields of Selectable are
 * written here before the handlers hear of the change.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/layout.h"

namespace sr {

namespace {

// With several bits in event, one match is enough; press() uses this to find a drag target.
bool wants(const Component& c, unsigned event) {
  if (c.isDestroyed() || !c.isActiveAndEnabled()) return false;
  auto* h = dynamic_cast<const PointerHandler*>(&c);
  return h && (h->pointerEvents() & event) != 0;
}

const char* eventName(unsigned event) {
  switch (event) {
    case kPointerDown: return "onPointerDown";
    case kPointerUp: return "onPointerUp";
    case kPointerClick: return "onPointerClick";
    case kBeginDrag: return "onBeginDrag";
    case kDrag: return "onDrag";
    case kEndDrag: return "onEndDrag";
    default: return "pointer event";
  }
}

// Every wanting component on the target hears it; each is guarded on its own.
void dispatch(const Ref<SceneObject>& target, unsigned event, const PointerEvent& e) {
  SceneObject* o = target.tryGet();
  if (!o) return;
  // The copied shared pointers also keep the components alive during the loop. wants() is asked
  // again for each one, so a component disabled by an earlier handler is skipped.
  std::vector<std::shared_ptr<Component>> comps = o->components();  // a handler may add or remove components
  for (const auto& c : comps) {
    if (!wants(*c, event)) continue;
    auto* h = dynamic_cast<PointerHandler*>(c.get());
    World::guarded(c.get(), eventName(event), [h, event, &e] {
      switch (event) {
        case kPointerDown: h->onPointerDown(e); break;
        case kPointerUp: h->onPointerUp(e); break;
        case kPointerClick: h->onPointerClick(e); break;
        case kBeginDrag: h->onBeginDrag(e); break;
        case kDrag: h->onDrag(e); break;
        case kEndDrag: h->onEndDrag(e); break;
        default: break;
      }
    });
  }
}

// Finds the nearest enabled Selectable even if it is not interactable. A greyed-out button
// therefore hides a control further up instead of passing the press on to it.
Selectable* selectableFor(SceneObject* start) {
  for (SceneObject* o = start; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
      if (auto* s = dynamic_cast<Selectable*>(c.get())) return s;
    }
  }
  return nullptr;
}

}  // namespace

namespace ui {

// Returns the object, not the component, because dispatch() offers the event to its components
// again.
SceneObject* handlerFor(SceneObject* start, unsigned event) {
  for (SceneObject* o = start; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (wants(*c, event)) return o;
    }
  }
  return nullptr;
}

// Only queues the click: handlers run in the next inputPhase(), not inside this call.
void pressAndRelease(SceneObject& object) {
  World* w = object.world() ? object.world() : World::current();
  if (!w) {
    Log::error("click on \"" + object.path() + "\" ignored: the object is in no world");
    return;
  }
  UiEventSystem::of(*w).queueClick(object);
}

void setToggle(SceneObject& object, bool on) {
  World* w = object.world() ? object.world() : World::current();
  if (!w) {
    Log::error("toggle of \"" + object.path() + "\" ignored: the object is in no world");
    return;
  }
  UiEventSystem::of(*w).queueToggle(object, on);
}

SceneObject* selected(World& world) {
  // Looks the module up without creating it, so asking for the selection adds nothing to the
  // world.
  auto* m = world.module<UiEventSystem>();
  return m ? m->selected() : nullptr;
}

}  // namespace ui

// Creates the module on first use. The returned reference depends on the world keeping the module
// once the local pointer is gone.
UiEventSystem& UiEventSystem::of(World& world) {
  if (auto* m = world.module<UiEventSystem>()) return *m;
  auto m = std::make_shared<UiEventSystem>(world);
  world.addModule(m);
  return *m;
}

void UiEventSystem::queueClick(SceneObject& object) { queue_.push_back({Ref<SceneObject>(&object), false, false}); }
void UiEventSystem::queueToggle(SceneObject& object, bool on) {
  queue_.push_back({Ref<SceneObject>(&object), true, on});
}

SceneObject* UiEventSystem::hitTest(const Vec2& screen) const {
  const auto& canvases = layout_.get(world_);
  // Walks both lists backwards so that the last entry, drawn on top, wins. Graphics that are not
  // raycast targets let the pointer through to what lies below.
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    for (auto g = c->graphics.rbegin(); g != c->graphics.rend(); ++g) {
      if (g->graphic->raycastTarget && g->contains(screen)) return g->object;
    }
  }
  return nullptr;
}

std::vector<SceneObject*> UiEventSystem::hitTestAll(const Vec2& screen) const {
  std::vector<SceneObject*> out;
  const auto& canvases = layout_.get(world_);
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    for (auto g = c->graphics.rbegin(); g != c->graphics.rend(); ++g) {
      if (g->graphic->raycastTarget && g->contains(screen)) out.push_back(g->object);
    }
  }
  return out;
}

bool UiEventSystem::anyPointerOverUi() const {
  // overUi is fixed when the press begins, so a press that started beside the interface and slid
  // onto it does not count.
  return std::any_of(pointers_.begin(), pointers_.end(),
                     [](const auto& p) { return p.second.down && p.second.overUi; });
}

void UiEventSystem::updateSelection(SceneObject* hit) {
  Selectable* s = selectableFor(hit);
  // A press on empty space or on a control that is not interactable clears the selection.
  selected_.reset(s && s->isInteractable() ? &s->object() : nullptr);
}

void UiEventSystem::press(int id, const Vec2& position, SceneObject* hit) {
  PointerState& p = pointers_[id];
  p = PointerState{};
  p.down = true;
  p.position = p.pressPosition = position;
  p.overUi = hit != nullptr;
  updateSelection(hit);

  SceneObject* downObj = ui::handlerFor(hit, kPointerDown);
  SceneObject* clickObj = ui::handlerFor(hit, kPointerClick);
  // The fallback matters to move(): an object wanting only clicks still counts as pressed, so a
  // drag taken by a list around it can cancel its click.
  p.pressTarget.reset(downObj ? downObj : clickObj);
  p.clickTarget.reset(clickObj);
  p.dragTarget.reset(ui::handlerFor(hit, kDrag | kBeginDrag));

  // Held before the down is heard, so handlers already see it.
  if (Selectable* s = selectableFor(hit); s && s->isInteractable() && !s->held()) {
    // The first pointer keeps the control. A second finger on it still sends its down event but
    // does not take over the held state.
    s->heldBy_ = id;
    s->pressPosition_ = s->pointerPosition_ = position;
    s->frameDelta_ = Vec2(0.0f);
    p.heldControl.reset(s);
  }
  PointerEvent e{id, position, position, Vec2(0.0f)};
  dispatch(p.pressTarget, kPointerDown, e);
}

void UiEventSystem::move(int id, const Vec2& position) {
  auto it = pointers_.find(id);
  // Pointers that are not down are ignored, so hovering sends no events.
  if (it == pointers_.end() || !it->second.down) return;
  PointerState& p = it->second;
  Vec2 delta = position - p.position;
  p.position = position;
  // The id check skips a control that was disabled since the press and so no longer belongs to
  // this pointer.
  if (Selectable* s = p.heldControl.tryGet(); s && s->heldBy_ == id) {
    s->pointerPosition_ = position;
    s->frameDelta_ = delta;
  }
  if (!p.dragTarget.live()) return;
  PointerEvent e{id, position, p.pressPosition, delta};
  // Measured from where the press began, not per step. With a threshold of 10, two moves of 6 in
  // one direction start the drag on the second, at distance 12, and the first onDrag carries a
  // delta of 6.
  if (!p.dragging && glm::length(position - p.pressPosition) >= dragThreshold) {
    p.dragging = true;
    // A drag taken by another object (a list around its buttons) ends the press: up now, no click.
    if (p.pressTarget.live() && p.pressTarget.tryGet() != p.dragTarget.tryGet()) {
      // Cleared before the up is sent, so handlers already see held() as false.
      releaseHeld(id, p);
      dispatch(p.pressTarget, kPointerUp, e);
      p.pressTarget.reset();
      p.clickTarget.reset();
    }
    dispatch(p.dragTarget, kBeginDrag, e);
  }
  // A pointer that rests sends no drag events, though frameDelta_ above has been set to zero.
  if (p.dragging && delta != Vec2(0.0f)) dispatch(p.dragTarget, kDrag, e);
}

void UiEventSystem::releaseHeld(int id, PointerState& p) {
  if (Selectable* s = p.heldControl.tryGet(); s && s->heldBy_ == id) {
    s->heldBy_ = Selectable::kNotHeld;
    s->frameDelta_ = Vec2(0.0f);
  }
  p.heldControl.reset();
}

void UiEventSystem::release(int id, const Vec2& position, SceneObject* hitNow) {
  // The last movement is handled first: it may start a drag, which can cancel the click below.
  move(id, position);
  auto it = pointers_.find(id);
  if (it == pointers_.end() || !it->second.down) return;
  // Copied and erased before any handler runs, so the pointer no longer counts as down while they
  // do.
  PointerState p = it->second;
  pointers_.erase(it);
  releaseHeld(id, p);
  PointerEvent e{id, position, p.pressPosition, Vec2(0.0f)};
  dispatch(p.pressTarget, kPointerUp, e);
  SceneObject* clickNow = ui::handlerFor(hitNow, kPointerClick);
  // A click needs the same handler object at both ends. Testing clickNow also keeps two empty
  // targets from counting as a match.
  if (clickNow && p.clickTarget.tryGet() == clickNow) dispatch(p.clickTarget, kPointerClick, e);
  if (p.dragging) dispatch(p.dragTarget, kEndDrag, e);
}

void UiEventSystem::runQueued(const Queued& q) {
  SceneObject* o = q.object.tryGet();
  const char* what = q.isToggle ? "toggle" : "click";
  if (!o) {
    Log::warning(std::string(what) + " ignored: its object was destroyed");
    return;
  }
  if (!o->activeInHierarchy()) {
    Log::warning(std::string(what) + " on \"" + o->path() + "\" ignored: the object is not active");
    return;
  }
  if (q.isToggle) {
    Toggle* t = o->getComponent<Toggle>();
    if (!t) {
      Log::warning("toggle on \"" + o->path() + "\" ignored: the object has no Toggle");
      return;
    }
    // The press below flips the toggle, so it must be skipped when the wanted state is already
    // there. Toggle::press() may still refuse it.
    if (t->isOn() == q.on) return;
  }
  Vec2 centre = ui::screenRect(*o).center();
  const int id = PointerEvent::kScriptedPointer;
  // The object itself is passed as the hit, so the press reaches it even when something covers it.
  // A slider receives it at the centre of its own screen bounds.
  press(id, centre, o);
  release(id, centre, o);
}

void UiEventSystem::inputPhase() {
  if (!queue_.empty()) {
    std::vector<Queued> queued;
    // Taking the whole queue first leaves clicks queued by these handlers for the next input
    // phase, so a handler that queues itself cannot loop here.
    queued.swap(queue_);
    for (const Queued& q : queued) runQueued(q);
  }

  Input& in = world_.input();
  // Hit tests need the layout; only presses and releases ask for it, and the
  // cache lays out again when a handler they ran changed anything it was made from.
  auto hitAt = [&](const Vec2& pos) { return hitTest(pos); };
  auto pressAt = [&](int id, const Vec2& pos) { press(id, pos, hitAt(pos)); };
  auto releaseAt = [&](int id, const Vec2& pos) { release(id, pos, hitAt(pos)); };
  auto isDown = [&](int id) {
    auto it = pointers_.find(id);
    return it != pointers_.end() && it->second.down;
  };

  // Each touch is a pointer of its own (id = finger). Touches take over from the mouse, which
  // platforms often synthesise from the same fingers.
  const auto& touches = in.touches();
  for (const Touch& t : touches) {
    bool known = isDown(t.fingerId);
    switch (t.phase) {
      case Touch::Phase::Began:
        // A finger that begins again while still down has its old press ended first, so that press
        // gets its up.
        if (known) releaseAt(t.fingerId, t.position);
        pressAt(t.fingerId, t.position);
        break;
      case Touch::Phase::Moved:
      case Touch::Phase::Stationary:
        if (known) move(t.fingerId, t.position);
        else pressAt(t.fingerId, t.position);
        break;
      case Touch::Phase::Ended:
        // A tap that began and ended within one frame arrives as Ended alone.
        if (!known) pressAt(t.fingerId, t.position);
        releaseAt(t.fingerId, t.position);
        break;
    }
  }
  // Fingers that vanished without an end are released where they were last seen.
  std::vector<std::pair<int, Vec2>> vanished;
  for (const auto& [id, p] : pointers_) {
    // Negative ids are the mouse and scripted presses, which have no entry among the touches.
    if (id < 0 || !p.down) continue;
    int finger = id;
    if (std::none_of(touches.begin(), touches.end(), [finger](const Touch& t) { return t.fingerId == finger; }))
      vanished.emplace_back(id, p.position);
  }
  // Released from a separate list because release() erases from pointers_, which the loop above
  // was walking.
  for (const auto& [id, pos] : vanished) releaseAt(id, pos);

  const int mouse = -1;
  bool mouseDown = isDown(mouse);
  // A mouse press already under way is followed to its end even while fingers are down; only new
  // ones are held back.
  if (touches.empty() || mouseDown) {
    Vec2 pos = in.mousePosition();
    if (in.getMouseButtonDown(0)) {
      if (mouseDown) releaseAt(mouse, pos);
      pressAt(mouse, pos);
      mouseDown = true;
    } else if (mouseDown) {
      // Called even when the mouse is still, which brings the held control's frameDelta_ back to
      // zero.
      move(mouse, pos);
    }
    // Testing the button state as well ends a press whose up event was not reported. A click made
    // within one frame is pressed above and released here.
    if (mouseDown && (in.getMouseButtonUp(0) || !in.getMouseButton(0))) releaseAt(mouse, pos);
  }
}

void UiEventSystem::sceneChanged() {
  // Presses on objects of the old scene end without events; their handles are already empty.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    // A pointer is kept while either target lives, so a press on an object that survives the
    // change goes on.
    if (!it->second.pressTarget.live() && !it->second.dragTarget.live()) it = pointers_.erase(it);
    else ++it;
  }
}

}  // namespace sr
