/*
 * Checks the rectangles that the layout computes, in screen pixels with the origin at the bottom
 * left, against values worked out by hand. Most tests use the fixture's 1280x720 canvas at scale
 * 1, where canvas units equal pixels, and cover anchors, nesting, scale and rotation. The later
 * ones change the screen size to check the canvas scale by itself and then its effect on placed
 * elements. The last reads and writes a position through its field name instead of the member.
 */
#include <cmath>

#include "ui_fixture.h"

namespace sr::test {

namespace {
// Allows a thousandth of a pixel for float rounding in the anchor and scale arithmetic. The text
// names the table row or step that failed.
void expectRect(const UiRect& got, Vec2 min, Vec2 max, const std::string& what) {
  EXPECT_NEAR(got.min.x, min.x, 1e-3) << what;
  EXPECT_NEAR(got.min.y, min.y, 1e-3) << what;
  EXPECT_NEAR(got.max.x, max.x, 1e-3) << what;
  EXPECT_NEAR(got.max.y, max.y, 1e-3) << what;
}
}  // namespace

using UiLayout = UiTest;

TEST_F(UiLayout, AnchorsAndPivotsPlaceElementsInTheCanvas) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Vec2 wantMin, wantMax;
  };
  // The size is the distance between the anchors plus the size field, and the pivot is placed at
  // the same fraction of the anchor span, then moved by pos. For the row with margins, 1280 - 20
  // gives a width of 1260 about x = 640, so it runs from 10 to 1270. The last row ends at 1290
  // because nothing clamps an element to the screen.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335}, {690, 385}},
      {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-40, 25}, {100, 50}, {550, 360}, {650, 410}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660}, {1270, 710}},
      {"pivot at its corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 100}, {640, 360}, {740, 460}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20}, {1270, 700}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 640}, {1280, 720}},
      {"right half, shifted", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {10, 0}, {0, 0}, {650, 0}, {1290, 720}},
  };
  for (const Case& c : cases) {
    SceneObject* o = element(c.what, nullptr, c.pos, c.size, c.anchorMin, c.anchorMax, c.pivot);
    expectRect(o->getComponent<RectTransform>()->screenRect(), c.wantMin, c.wantMax, c.what);
  }
}

TEST_F(UiLayout, ChildrenLayOutInsideTheirParentThroughPlainObjects) {
  SceneObject* panel = element("Panel", nullptr, {100, 100}, {200, 100}, Vec2(0.0f), Vec2(0.0f), Vec2(0.0f));
  // A grouping object without a RectTransform passes its parent's rectangle through.
  SceneObject* group = world.createObject("Group", panel);
  // The anchors span the right half of whatever rectangle Group hands down. Panel covers x from
  // 100 to 300, so Right starts at 200, which would come out differently if Group counted as an
  // empty or full-screen rectangle.
  SceneObject* right = element("Right", group, {0, 0}, {0, 0}, {0.5f, 0}, {1, 1});
  SceneObject* dot = element("Dot", right, {0, 0}, {10, 10}, {1, 1}, {1, 1}, {1, 1});
  expectRect(ui::screenRect(*group), {100, 100}, {300, 200}, "group");
  expectRect(ui::screenRect(*right), {200, 100}, {300, 200}, "right half");
  expectRect(ui::screenRect(*dot), {290, 190}, {300, 200}, "dot in its corner");
  // Moving the parent moves the whole subtree.
  panel->getComponent<RectTransform>()->anchoredPosition = {0, 0};
  expectRect(ui::screenRect(*dot), {190, 90}, {200, 100}, "dot after the move");
}

TEST_F(UiLayout, ScaleAndRotationTurnAboutThePivot) {
  SceneObject* o = element("Scaled", nullptr, {0, 0}, {100, 50});
  // The pivot defaults to the centre, so 100x50 becomes 200x25 around (640, 360) and both sides
  // move equally.
  o->setLocalScale({2, 0.5f, 1});
  expectRect(ui::screenRect(*o), {540, 347.5f}, {740, 372.5f}, "scaled about the centre");

  SceneObject* r = element("Turned", nullptr, {0, 0}, {200, 20});
  r->setLocalEulerAngles({0, 0, 90});
  auto* rt = r->getComponent<RectTransform>();
  // The 200x20 bar becomes 20 wide and 200 high around (640, 360). The point checks below tell the
  // turned shape from the unturned one, which spanned x from 540 to 740.
  expectRect(rt->screenRect(), {630, 260}, {650, 460}, "quarter turn");
  EXPECT_TRUE(rt->containsScreenPoint({640, 450}));
  EXPECT_FALSE(rt->containsScreenPoint({730, 360}));  // inside the unturned rectangle only
}

TEST(UiCanvasScale, FollowsTheScreenByTheMatchFactor) {
  // This test does not use the fixture, so it has to register the component types itself before
  // adding a Canvas.
  registerUiTestTypes();
  struct Case {
    Vec2 screen;
    float match;
    float want;
  };
  // The reference size is 1280x720, and match blends from the width ratio at 0 to the height ratio
  // at 1. On 1920x720 the ratios are 1.5 and 1, and a match of 0.5 gives their geometric blend,
  // about 1.2247, where a plain average would give 1.25. With equal ratios, as on 640x360, match
  // makes no difference. A screen of zero size must fall back to 1.
  const Case cases[] = {
      {{1280, 720}, 0.0f, 1.0f}, {{1280, 720}, 1.0f, 1.0f}, {{2560, 1440}, 0.5f, 2.0f},
      {{1920, 720}, 0.0f, 1.5f}, {{1920, 720}, 1.0f, 1.0f}, {{1920, 720}, 0.5f, std::sqrt(1.5f)},
      {{640, 720}, 0.0f, 0.5f},  {{640, 360}, 0.3f, 0.5f},  {{0, 0}, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    World world;
    world.setScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    auto* canvas = world.createObject("C")->addComponent<Canvas>();
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scale(), c.want, 1e-4) << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  World world;
  auto* fixed = world.createObject("Fixed")->addComponent<Canvas>();
  fixed->scaleMode = CanvasScaleMode::ConstantPixelSize;
  fixed->scaleFactor = 2.0f;
  EXPECT_FLOAT_EQ(fixed->scale(), 2.0f);
  fixed->scaleFactor = 0.0f;  // nonsense from a scene file must not divide by zero
  EXPECT_GT(fixed->scale(), 0.0f);
}

TEST_F(UiLayout, ElementsKeepTheirPlaceInCanvasUnitsOnOtherScreens) {
  SceneObject* centred = element("Centred", nullptr, {0, 0}, {100, 50});
  SceneObject* corner = element("Corner", nullptr, {-10, -10}, {100, 50}, {1, 1}, {1, 1}, {1, 1});
  // Offsets scale along with sizes: the corner element's margin of 10 units becomes 20 pixels, so
  // its right edge is at 2560 - 20 = 2540.
  world.setScreenSize(2560, 1440);  // scale 2
  expectRect(ui::screenRect(*centred), {1180, 670}, {1380, 770}, "centred at 2x");
  expectRect(ui::screenRect(*corner), {2340, 1320}, {2540, 1420}, "corner at 2x");
  world.setScreenSize(1920, 720);  // match 0.5: scale sqrt(1.5)
  float s = std::sqrt(1.5f);
  // The anchor point follows the real screen, 1920 / 2 = 960, while the half size follows the
  // scale: 50 units become about 61.2 pixels.
  expectRect(ui::screenRect(*centred), {960 - 50 * s, 360 - 25 * s}, {960 + 50 * s, 360 + 25 * s}, "centred, wide");
  EXPECT_EQ(centred->getComponent<RectTransform>()->canvas(), canvas);
}

TEST_F(UiLayout, AnchoredPositionIsAFieldByName) {
  SceneObject* o = element("Panel", nullptr, {12, 34}, {100, 50});
  auto* rt = o->getComponent<RectTransform>();
  Value v = readPath(*rt, "anchoredPosition");
  ASSERT_TRUE(v.isVec());
  EXPECT_FLOAT_EQ(std::get<Vec4>(v.data).x, 12.0f);
  EXPECT_FLOAT_EQ(std::get<Vec4>(v.data).y, 34.0f);
  // Vectors travel through Value as four components. A Vec2 field takes x and y, and the zeros are
  // padding.
  writePath(*rt, "anchoredPosition", Value(Vec4(-5, 6, 0, 0)));
  EXPECT_EQ(rt->anchoredPosition, Vec2(-5, 6));
}

}  // namespace sr::test
