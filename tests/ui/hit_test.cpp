/*
 * Checks which object the UI reports under a screen point, and that a cached layout is rebuilt
 * after a change to what it was computed from. The first test builds a fresh world per case, fills
 * a layout cache, applies one change, then compares both the number of layouts made and the object
 * found at (150, 150). The other tests use the fixture's world and overlap images so that the
 * expected hit follows from drawing order: siblings, children over parents, then whole canvases.
 * Their steps build on the state left by earlier steps, so the order matters.
 */
#include "ui_fixture.h"

#include <functional>
#include <string>

#include "engine/ui/layout.h"

namespace sr::test {

using UiHitTest = UiTest;

namespace {
// With anchors and pivot all at zero, corner is the offset of the image's bottom-left corner from
// its parent's, and size is its full size. A corner of (100, 100) and a size of (100, 100) under a
// parent at the origin cover (100, 100) to (200, 200).
SceneObject* imageAt(World& w, SceneObject* parent, const std::string& name, Vec2 corner, Vec2 size) {
  SceneObject* o = w.createObject(name, parent);
  auto* rt = o->addComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0.0f);
  rt->anchoredPosition = corner;
  rt->sizeDelta = size;
  o->addComponent<Image>();
  return o;
}
}  // namespace

TEST_F(UiHitTest, LayoutIsKeptUntilSomethingItWasMadeFromChanges) {
  struct Case {
    const char* name;
    std::function<void(World&, SceneObject& panel, SceneObject& target, Canvas& canvas)> change;
    bool stillHit;  // is the target still under (150, 150) afterwards
  };
  const Case cases[] = {
      {"nothing", [](World&, SceneObject&, SceneObject&, Canvas&) {}, true},
      {"the target moves",
       [](World&, SceneObject&, SceneObject& t, Canvas&) {
         t.getComponent<RectTransform>()->anchoredPosition = {300, 300};
       },
       false},
      {"its parent moves",
       [](World&, SceneObject& p, SceneObject&, Canvas&) {
         p.getComponent<RectTransform>()->anchoredPosition = {400, 0};
       },
       false},
      {"it shrinks",
       [](World&, SceneObject&, SceneObject& t, Canvas&) {
         t.getComponent<RectTransform>()->sizeDelta = {20, 20};
       },
       false},
      {"its anchors stretch it",
       [](World&, SceneObject&, SceneObject& t, Canvas&) {
         // A tenth of the 50-unit panel adds 5 units to each side, so the target grows to (205,
         // 205). The point stays inside, which makes this the one real change that must cause a
         // new layout without losing the hit.
         t.getComponent<RectTransform>()->anchorMax = {0.1f, 0.1f};
       },
       true},
      {"its parent is scaled down",
       [](World&, SceneObject& p, SceneObject&, Canvas&) {
         // The panel's pivot is its corner at the origin, so the target shrinks towards it and
         // ends up at (50, 50) to (100, 100).
         p.setLocalScale({0.5f, 0.5f, 1});
       },
       false},
      {"it turns about its pivot",
       [](World&, SceneObject&, SceneObject& t, Canvas&) {
         // The pivot is the corner at (100, 100), so a quarter turn swings the square beside its
         // old place instead of onto itself, as a turn about the centre would.
         t.setLocalEulerAngles({0, 0, 90});
       },
       false},
      {"its parent is deactivated", [](World&, SceneObject& p, SceneObject&, Canvas&) { p.setActive(false); }, false},
      {"its image is disabled",
       [](World&, SceneObject&, SceneObject& t, Canvas&) { t.getComponent<Image>()->setEnabled(false); }, false},
      {"an element is added over it",
       [](World& w, SceneObject& p, SceneObject&, Canvas&) {
         // Cover is a later sibling of the target and contains the point, so it takes the hit
         // although the target has not moved.
         imageAt(w, &p, "Cover", {0, 0}, {400, 400});
       },
       false},
      {"it is destroyed", [](World& w, SceneObject&, SceneObject& t, Canvas&) { w.destroyImmediate(&t); }, false},
      {"it moves to another parent",
       [](World& w, SceneObject&, SceneObject& t, Canvas&) {
         // The target keeps its offset of (100, 100), now counted from Far, and lands at (700,
         // 700) to (800, 800).
         t.setParent(imageAt(w, w.findByName("Canvas"), "Far", {600, 600}, {10, 10}), false);
       },
       false},
      {"the screen shrinks", [](World& w, SceneObject&, SceneObject&, Canvas&) { w.setScreenSize(640, 360); }, false},
      {"the canvas scale changes",
       [](World&, SceneObject&, SceneObject&, Canvas& c) {
         // The factor counts in this mode, so both fields are set. At scale 3 the target covers
         // (300, 300) to (600, 600).
         c.scaleMode = CanvasScaleMode::ConstantPixelSize;
         c.scaleFactor = 3.0f;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto& ev = UiEventSystem::of(w);
    SceneObject* canvasObject = w.createObject("Canvas");
    Canvas* cv = canvasObject->addComponent<Canvas>();
    SceneObject* panel = imageAt(w, canvasObject, "Panel", {0, 0}, {50, 50});
    panel->getComponent<Image>()->raycastTarget = false;
    SceneObject* target = imageAt(w, panel, "Target", {100, 100}, {100, 100});
    // This cache is separate from the event system and sees just the two get calls made here, so
    // its count is 1 if the first layout was reused and 2 if it was rebuilt.
    ui::LayoutCache cache;
    cache.get(w);
    ASSERT_EQ(ev.hitTest({150, 150}), target);
    c.change(w, *panel, *target, *cv);
    cache.get(w);
    const bool changed = std::string(c.name) != "nothing";
    EXPECT_EQ(cache.layouts(), changed ? 2u : 1u);
    // The pointer comparison comes first, so isDestroyed is not called on the target when the hit
    // test returns something else.
    EXPECT_EQ(ev.hitTest({150, 150}) == target && !target->isDestroyed(), c.stillHit);
  }
}

TEST_F(UiHitTest, TopmostTargetWinsWithinACanvas) {
  SceneObject* back = imageAt(world, root, "Back", {0, 0}, {400, 400});
  SceneObject* front = imageAt(world, root, "Front", {100, 100}, {100, 100});
  // Child lies at (300, 300) to (350, 350), clear of Front, so the probe at (320, 320) compares it
  // with its parent alone.
  SceneObject* child = imageAt(world, back, "Child", {300, 300}, {50, 50});
  EXPECT_EQ(events->hitTest({150, 150}), front) << "later sibling draws on top";
  EXPECT_EQ(events->hitTest({50, 50}), back);
  EXPECT_EQ(events->hitTest({320, 320}), child) << "child draws over its parent";
  EXPECT_EQ(events->hitTest({500, 500}), nullptr);
  auto all = events->hitTestAll({150, 150});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], front);
  EXPECT_EQ(all[1], back);
}

TEST_F(UiHitTest, OnlyActiveEnabledRaycastTargetsCount) {
  SceneObject* back = imageAt(world, root, "Back", {0, 0}, {400, 400});
  SceneObject* front = imageAt(world, root, "Front", {0, 0}, {400, 400});
  Vec2 p{10, 10};
  ASSERT_EQ(events->hitTest(p), front);
  front->getComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(events->hitTest(p), back);
  // Each switch is put back before the next one is tried, so that a single cause explains why the
  // hit falls through to Back.
  front->getComponent<Image>()->raycastTarget = true;
  front->getComponent<Image>()->setEnabled(false);
  EXPECT_EQ(events->hitTest(p), back);
  front->getComponent<Image>()->setEnabled(true);
  front->setActive(false);
  EXPECT_EQ(events->hitTest(p), back);
  canvas->setEnabled(false);
  EXPECT_EQ(events->hitTest(p), nullptr) << "a disabled canvas hides its tree";
  // A label is a target too, and an object outside any canvas is not drawn, so never hit.
  canvas->setEnabled(true);
  SceneObject* label = world.createObject("Label", root);
  label->addComponent<Text>()->text = "hi";
  EXPECT_EQ(events->hitTest(p), label) << "a plain object fills its parent";
  world.createObject("Loose")->addComponent<Image>();
  EXPECT_EQ(events->hitTest(p), label);
}

TEST_F(UiHitTest, CanvasesStackBySortOrderAndMode) {
  SceneObject* low = imageAt(world, root, "Low", {0, 0}, {100, 100});
  SceneObject* otherRoot = world.createObject("Other");
  auto* other = otherRoot->addComponent<Canvas>();
  SceneObject* high = imageAt(world, otherRoot, "High", {0, 0}, {100, 100});
  Vec2 p{50, 50};
  EXPECT_EQ(events->hitTest(p), high) << "equal sort order: the later canvas is on top";
  canvas->sortOrder = 5;
  EXPECT_EQ(events->hitTest(p), low);
  // The sort order of 5 still stands here, so High can win only because the render mode is
  // compared before the sort order.
  canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
  EXPECT_EQ(events->hitTest(p), high) << "overlays are above camera canvases";
  other->sortOrder = -10;
  EXPECT_EQ(events->hitTest(p), high);
  // A nested canvas belongs to its root canvas's stack.
  SceneObject* nested = world.createObject("Nested", root);
  nested->addComponent<Canvas>()->sortOrder = 100;
  canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  other->sortOrder = 50;
  SceneObject* inNested = imageAt(world, nested, "InNested", {0, 0}, {100, 100});
  // The root canvas has order 5 and Other has 50, so High wins. If the nested canvas's 100 counted
  // on its own, InNested would be on top.
  EXPECT_EQ(events->hitTest(p), high);
  other->sortOrder = 0;
  EXPECT_EQ(events->hitTest(p), inNested);
}

}  // namespace sr::test
