// Buttons popping in and panels sliding in.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "game/frontend/MenuAnimations.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Drives the pop-in and slide-in components through small scenes written as JSON text, and checks
// scales and positions after a stretch of time or a number of frames. Each test loads its scene
// first, then moves the clock with advance or frames and reads the result back from the named
// objects. Three of the sliding tests build on panelScene, which leaves the panel inactive so that
// the test's own setActive(true) starts the slide. Starting places follow from the screen size and
// the panel's position at that moment, so both must be in place before the panel is shown.
struct MenuAnimations : GameWorld {
  float scale(const char* name) { return find(name)->localScale().x; }
};

TEST_F(MenuAnimations, ButtonsPopInToFullSizeOneQuarterSecondApart) {
  ASSERT_TRUE(loadText("Pop", R"({"format": 1, "scene": "Pop", "objects": [
    {"name": "A"}, {"name": "B"}, {"name": "C"},
    {"name": "Anim", "components": [{"type": "animatebtns", "btns": [{"ref": "A"}, {"ref": "B"}, {"ref": "C"}]}]}]})"));
  // Button k starts at 0.35 + 0.25 k s: 0.35, 0.6, 0.85.
  struct Probe {
    // Seconds since the scene was loaded, rising from one probe to the next.
    double at;
    bool a, b, c;  // started growing
  };
  const Probe probes[] = {
      {0.33, false, false, false}, {0.4, true, false, false}, {0.65, true, true, false}, {0.9, true, true, true}};
  double now = 0;
  for (const Probe& p : probes) {
    // Probe times are absolute, so the clock moves by the difference: 0.33, then 0.07, 0.25 and
    // 0.25 s.
    advance(p.at - now);
    now = p.at;
    EXPECT_EQ(scale("A") > 0, p.a) << p.at;
    EXPECT_EQ(scale("B") > 0, p.b) << p.at;
    EXPECT_EQ(scale("C") > 0, p.c) << p.at;
  }
  // This reaches 1.4 s, which gives C, started at 0.85 s, 0.55 s to grow to full size.
  advance(0.5);
  for (const char* b : {"A", "B", "C"}) EXPECT_FLOAT_EQ(scale(b), 1.0f) << b;
}

TEST_F(MenuAnimations, AnEmptyListOnlyWaits) {
  ASSERT_TRUE(loadText("Pop", R"({"format": 1, "scene": "Pop", "objects": [
    {"name": "Anim", "components": [{"type": "animatebtns"}]}]})"));
  advance(1);
  // Only error lines fail the test; lower levels may be logged.
  EXPECT_TRUE(lines.empty() ||
              std::none_of(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; }));
}

// The slide name goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string panelScene(const char* slide, float x, float y, float smooth) {
  return R"({"format": 1, "scene": "Slide", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
    {"type": "RectTransform"}], "children": [{"name": "Panel", "active": false, "components": [
    {"type": "RectTransform", "anchoredPosition": [)" +
         std::to_string(x) + "," + std::to_string(y) + R"(]},
    {"type": "UISliding", "slideType": ")" +
         slide + R"(", "smooth": )" + std::to_string(smooth) + "}]}]}]}";
}

TEST_F(MenuAnimations, PanelsStartOneScreenAwayOnTheirEntrySide) {
  struct Case {
    const char* slide;
    // FromRight adds the screen width to the rest offset: 100 + 1080 = 1180. FromLeft and
    // FromBottom negate the sum instead, so a rest of 100 starts at -(1080 + 100) = -1180 and a
    // rest of 40 at -(1920 + 40) = -1960.
    Vec2 rest, start;
  };
  // A 1080 x 1920 portrait screen.
  const Case cases[] = {
      {"FromBottom", {0, 0}, {0, -1920}}, {"FromTop", {0, 0}, {0, 1920}},     {"FromLeft", {0, 0}, {-1080, 0}},
      {"FromRight", {100, 0}, {1180, 0}}, {"FromLeft", {100, 5}, {-1180, 5}}, {"FromBottom", {0, 40}, {0, -1960}},
  };
  world.setScreenSize(1080, 1920);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slide);
    ASSERT_TRUE(loadText("Slide", panelScene(c.slide, c.rest.x, c.rest.y, 0.0f)));
    find("Canvas/Panel")->setActive(true);
    // No frame has run since setActive, so the panel must already be moved during activation.
    Vec2 at = find("Canvas/Panel")->getComponent<RectTransform>()->anchoredPosition;
    EXPECT_FLOAT_EQ(at.x, c.start.x);
    EXPECT_FLOAT_EQ(at.y, c.start.y);
    frames(5);
    at = find("Canvas/Panel")->getComponent<RectTransform>()->anchoredPosition;
    EXPECT_FLOAT_EQ(at.y, c.start.y) << "smooth 0 never moves";
  }
}

TEST_F(MenuAnimations, EachFrameCoversTheSameShareOfTheRemainingWay) {
  ASSERT_TRUE(loadText("Slide", panelScene("FromBottom", 0, 0, 0.5f)));
  find("Canvas/Panel")->setActive(true);
  auto y = [&] { return find("Canvas/Panel")->getComponent<RectTransform>()->anchoredPosition.y; };
  EXPECT_FLOAT_EQ(y(), -720.0f);
  frames(1);
  EXPECT_FLOAT_EQ(y(), -360.0f) << "smooth 0.5 covers half";
  frames(1);
  EXPECT_FLOAT_EQ(y(), -180.0f);
  // Shown again: it slides in anew, from the position it has now.
  find("Canvas/Panel")->setActive(false);
  find("Canvas/Panel")->setActive(true);
  // The same rule applied to the current -180: -(720 - 180) = -540.
  EXPECT_FLOAT_EQ(y(), -720.0f + 180.0f);

  auto* slide = world.find<UISliding>();
  slide->smooth = 1.0f;
  frames(1);
  // The panel still heads for its first rest position, 0, not for the -180 at which it was hidden.
  EXPECT_FLOAT_EQ(y(), 0.0f) << "1 snaps";
  slide->closeWindow();
  frames(1);
  // 1.25 x 720 = 900. The panel leaves upwards although it came in from the bottom, and smooth 1
  // gets it there in one frame.
  EXPECT_FLOAT_EQ(y(), 900.0f) << "1.25 screen heights: out of view";
}

TEST_F(MenuAnimations, ClosingASidewaysPanelLeavesItInPlace) {
  ASSERT_TRUE(loadText("Slide", panelScene("FromLeft", 20, 10, 1.0f)));
  find("Canvas/Panel")->setActive(true);
  // With smooth 1 this one frame brings the panel to its rest at 20, 10, so a later move would
  // show at once.
  frames(1);
  world.find<UISliding>()->closeWindow();
  frames(3);
  Vec2 at = find("Canvas/Panel")->getComponent<RectTransform>()->anchoredPosition;
  EXPECT_FLOAT_EQ(at.x, 20.0f);
  EXPECT_FLOAT_EQ(at.y, 10.0f);
}

}  // namespace
}  // namespace sr::test

namespace sr::test {
namespace {

TEST_F(MenuAnimations, APanelWithoutItsElementReportsOnceAndNeverEveryFrame) {
  ASSERT_TRUE(loadText("Slide", R"({"format": 1, "scene": "Slide", "objects": [
    {"name": "Panel", "components": [{"type": "UISliding", "smooth": 0.5}]}]})"));
  // The panel is active from the load, so an error on every frame would add up to about 30.
  frames(30);
  const auto errors =
      std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; });
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace sr::test
