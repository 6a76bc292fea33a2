/*
 * Gives the UI tests a small world to act on and a record of what happened in it. The fixture
 * registers the component types, clears the shared journal and creates one root canvas; its
 * helpers then add elements below that canvas and feed pointer or touch input to the world.
 * Pointer presses and releases step one frame, and a probe component writes the events it receives
 * to the journal in order. Bindings name a probe's operations by string, so those names must match
 * the ones it registers.
 */
#pragma once
// A world with one canvas at 1280x720 (scale 1), helpers to place elements
// and to drive the pointer, and a probe component that records what reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace sr::test {

// Shared by all probes and outliving each test, so SetUp has to clear it. Entries read as label,
// dot, event, for example "p.down".
inline std::vector<std::string>& uiJournal() {
  static std::vector<std::string> j;
  return j;
}

// Hears every pointer event of its object and offers operations for bindings.
class UiProbe : public Component, public PointerHandler {
 public:
  std::string label = "p";
  int hits = 0;
  int total = 0;
  // Tests can narrow this to make the probe ask for fewer kinds of event.
  unsigned mask = kAllPointerEvents;
  Vec2 dragSum{0.0f};

  void Hit() {
    ++hits;
    note("Hit");
  }
  void Add(int n) {
    total += n;
    note("Add" + std::to_string(n));
  }
  // Notes the call before throwing, so the journal shows that the operation was reached even
  // though it failed.
  void Fail() {
    note("Fail");
    throw EngineError("probe failed on purpose");
  }

  unsigned pointerEvents() const override { return mask; }
  void onPointerDown(const PointerEvent&) override { note("down"); }
  void onPointerUp(const PointerEvent&) override { note("up"); }
  void onPointerClick(const PointerEvent&) override { note("click"); }
  void onBeginDrag(const PointerEvent&) override { note("begin"); }
  void onDrag(const PointerEvent& e) override {
    dragSum += e.delta;
    note("drag");
  }
  void onEndDrag(const PointerEvent&) override { note("end"); }

  void note(const std::string& what) { uiJournal().push_back(label + "." + what); }

  static void bind(Binder<UiProbe>& b) {
    b.field("label", &UiProbe::label).field("hits", &UiProbe::hits).field("total", &UiProbe::total);
    b.op("Hit", &UiProbe::Hit).op("Add", &UiProbe::Add).op("Fail", &UiProbe::Fail);
  }
};

inline void registerUiTestTypes() {
  registerUiTypes(Registry::instance());
  // The registry outlives a single test while this runs in every SetUp, so the probe is added only
  // if it is not there yet.
  if (!Registry::instance().find("UiProbe")) Registry::instance().add<UiProbe>("UiProbe");
}

inline Binding bindingTo(SceneObject* target, const std::string& op) {
  Binding b;
  b.target = target;
  b.component = "UiProbe";
  b.operation = op;
  return b;
}
inline Binding bindingTo(SceneObject* target, const std::string& op, int arg) {
  Binding b = bindingTo(target, op);
  b.argument = arg;
  b.hasArgument = true;
  return b;
}

class UiTest : public ::testing::Test {
 protected:
  World world;
  UiEventSystem* events = nullptr;
  SceneObject* root = nullptr;
  Canvas* canvas = nullptr;

  void SetUp() override {
    registerUiTestTypes();
    uiJournal().clear();
    world.addModule(makeUiEventModule(world));
    // The module must be added before it can be looked up. The pointer belongs to the world and is
    // valid as long as it lives.
    events = world.module<UiEventSystem>();
    root = world.createObject("Canvas");
    canvas = root->addComponent<Canvas>();
  }

  // A RectTransform element; pos and size in canvas units, anchors default to the centre.
  SceneObject* element(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size, Vec2 anchorMin = Vec2(0.5f),
                       Vec2 anchorMax = Vec2(0.5f), Vec2 pivot = Vec2(0.5f)) {
    // A null parent means the root canvas, so an element is never created outside a canvas by
    // leaving the parent out.
    SceneObject* o = world.createObject(name, parent ? parent : root);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    return o;
  }
  // An element with an image and a button (rect from bottom-left corner and size).
  Button* button(const std::string& name, Vec2 corner, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = element(name, parent, corner, size, Vec2(0.0f), Vec2(0.0f), Vec2(0.0f));
    o->addComponent<Image>();
    return o->addComponent<Button>();
  }
  UiProbe* probe(SceneObject* o, const std::string& label) {
    auto* p = o->addComponent<UiProbe>();
    p->label = label;
    return p;
  }

  void frame() { world.frame(1.0 / 60); }
  void pointerTo(Vec2 p) { world.input().feedPointerPosition(p); }
  void pointerDown(Vec2 p) {
    // The position is fed before the button, so that the press lands at p and not where the
    // pointer was last. The frame then lets the world process both.
    pointerTo(p);
    world.input().feedPointerButton(0, true);
    frame();
  }
  void pointerUp(Vec2 p) {
    pointerTo(p);
    world.input().feedPointerButton(0, false);
    frame();
  }
  // Press and release fall in two separate frames.
  void clickAt(Vec2 p) {
    pointerDown(p);
    pointerUp(p);
  }
  // Unlike the pointer helpers it does not step a frame, so several fingers can be fed together
  // before the test calls frame.
  void touch(int finger, Vec2 p, Touch::Phase phase) {
    Touch t;
    t.fingerId = finger;
    t.position = p;
    t.phase = phase;
    world.input().feedTouch(t);
  }
};

}  // namespace sr::test
