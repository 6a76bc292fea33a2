/*
 * Checks toggles and sliders through both routes by which they change: scripted calls and a
 * simulated pointer. A scripted toggle press is queued and takes effect in the next frame, so
 * tests call frame() before looking. Bindings add a number to the probe's total and code listeners
 * append to a list, which shows how many notices went out as well as the final value.
 */
#include <cmath>
#include <limits>

#include "ui_fixture.h"

namespace sr::test {

// Each toggle's binding adds its arg to sink->total on every change, on or off, so different args
// show which toggle changed and how often.
class UiToggles : public UiTest {
 protected:
  SceneObject* target = nullptr;
  UiProbe* sink = nullptr;

  void SetUp() override {
    UiTest::SetUp();
    target = world.createObject("Target");
    sink = probe(target, "t");
  }
  Toggle* toggle(const std::string& name, Vec2 corner, int arg) {
    SceneObject* o = element(name, nullptr, corner, {50, 50}, Vec2(0.0f), Vec2(0.0f), Vec2(0.0f));
    o->addComponent<Image>();
    SceneObject* mark = element(name + "Mark", o, {0, 0}, {0, 0}, Vec2(0.0f), Vec2(1.0f));
    auto* check = mark->addComponent<Image>();
    auto* t = o->addComponent<Toggle>();
    t->graphic = check;
    t->setIsOnWithoutNotify(false);
    t->onValueChanged.push_back(bindingTo(target, "Add", arg));
    return t;
  }
};

TEST_F(UiToggles, SetAsAPressWouldInTheNextFrame) {
  Toggle* t = toggle("Sound", {0, 0}, 1);
  std::vector<bool> heard;
  t->addListener([&](bool on) { heard.push_back(on); });
  EXPECT_EQ(t->graphic->crossFadeAlpha(), 0.0f) << "check mark hidden while off";
  ui::setToggle(t->object(), true);
  EXPECT_FALSE(t->isOn());
  frame();
  EXPECT_TRUE(t->isOn());
  EXPECT_EQ(sink->total, 1);
  EXPECT_EQ(t->graphic->crossFadeAlpha(), 1.0f);
  EXPECT_EQ(ui::selected(world), &t->object());
  ui::setToggle(t->object(), true);  // already on: nothing to press
  frame();
  EXPECT_EQ(sink->total, 1);
  clickAt({25, 25});  // a real press flips it
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(sink->total, 2);
  EXPECT_EQ(heard, std::vector<bool>({true, false}));

  t->interactable = false;
  ui::setToggle(t->object(), true);
  frame();
  clickAt({25, 25});
  EXPECT_FALSE(t->isOn()) << "a toggle that is not interactable cannot be pressed";
  EXPECT_EQ(sink->total, 2);
  // Changes the state without running the bindings, so the total stays at 2.
  t->setIsOnWithoutNotify(true);
  EXPECT_EQ(sink->total, 2);
}

TEST_F(UiToggles, AGroupKeepsOneOn) {
  auto* group = world.createObject("Cars")->addComponent<ToggleGroup>();
  Toggle* a = toggle("A", {0, 0}, 1);
  Toggle* b = toggle("B", {100, 0}, 10);
  a->group = group;
  b->group = group;
  ui::setToggle(a->object(), true);
  frame();
  ui::setToggle(b->object(), true);
  frame();
  EXPECT_FALSE(a->isOn());
  EXPECT_TRUE(b->isOn());
  EXPECT_EQ(sink->total, 1 + 1 + 10) << "a on, a off, b on";
  // The group refuses this until allowSwitchOff is set; otherwise no toggle would be left on.
  ui::setToggle(b->object(), false);
  frame();
  EXPECT_TRUE(b->isOn()) << "pressing the one that is on leaves it on";
  group->allowSwitchOff = true;
  ui::setToggle(b->object(), false);
  frame();
  EXPECT_FALSE(b->isOn());
}

// The path in the warning shows that element() with no parent puts the object under Canvas.
TEST_F(UiToggles, ScriptedToggleOnSomethingElseIsReported) {
  SceneObject* plain = element("Plain", nullptr, {0, 0}, {10, 10});
  LogCapture log;
  ui::setToggle(*plain, true);
  frame();
  EXPECT_EQ(log.count(LogLevel::Warning, "toggle on \"Canvas/Plain\" ignored: the object has no Toggle"), 1);
}

using UiSliders = UiTest;

// Limits are set before the value because setValue works against them: 3.6 in 0 to 10 rounds to 4,
// 12 stops at 10, NaN in 0 to 1 reads 0, and equal limits 2 and 2 leave only 2.
TEST_F(UiSliders, ValuesAreClampedAndRounded) {
  struct Case {
    float min, max;
    bool whole;
    float set, want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0, 1, false, 0.25f, 0.25f},  {0, 1, false, 1.5f, 1.0f}, {0, 1, false, -2.0f, 0.0f},
      {0, 10, true, 3.4f, 3.0f},    {0, 10, true, 3.6f, 4.0f}, {0, 10, true, 12.0f, 10.0f},
      {-5, 5, false, -7.0f, -5.0f}, {0, 1, false, nan, 0.0f},  {2, 2, false, 9.0f, 2.0f},
  };
  for (const Case& c : cases) {
    auto* s = world.createObject("S", root)->addComponent<Slider>();
    s->minValue = c.min;
    s->maxValue = c.max;
    s->wholeNumbers = c.whole;
    s->setValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.want) << c.min << ".." << c.max << (c.whole ? " whole" : "") << " set " << c.set;
  }
}

// The track starts at x = 100 and is 400 wide, for values 0 to 4 in whole steps. The pointer at
// 0.8 of it means 3.2, which rounds to 3; the jump from 1 to 3 is one notice.
TEST_F(UiSliders, NotifiesOnChangeAndFollowsThePointer) {
  SceneObject* o = element("Volume", nullptr, {100, 100}, {400, 40}, Vec2(0.0f), Vec2(0.0f), Vec2(0.0f));
  o->addComponent<Image>();
  SceneObject* area = element("FillArea", o, {0, 0}, {0, 0}, Vec2(0.0f), Vec2(1.0f));
  SceneObject* fill = element("Fill", area, {0, 0}, {0, 0}, Vec2(0.0f), Vec2(1.0f));
  auto* s = o->addComponent<Slider>();
  s->fillRect = fill->getComponent<RectTransform>();
  s->maxValue = 4;
  s->wholeNumbers = true;
  std::vector<float> heard;
  s->addListener([&](float v) { heard.push_back(v); });

  pointerDown({100 + 400 * 0.3f, 120});  // 1.2 rounds to 1
  EXPECT_FLOAT_EQ(s->value(), 1.0f);
  // The fill follows the rounded value, 1 of 4, and not the pointer's 0.3.
  EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 0.25f);
  pointerTo({100 + 400 * 0.32f, 120});  // still 1: no second notice
  frame();
  pointerTo({100 + 400 * 0.8f, 120});
  frame();
  pointerUp({100 + 400 * 0.8f, 120});
  EXPECT_FLOAT_EQ(s->value(), 3.0f);
  EXPECT_EQ(heard, std::vector<float>({1.0f, 3.0f}));
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.75f);
  // A value set while the limits are still arriving (scene load order) reads clamped.
  writePath(*s, "value", Value(9.0));
  EXPECT_FLOAT_EQ(s->value(), 4.0f);
}

// y = 80 is 0.8 of the height from the bottom; measured from the top that leaves 1 - 0.8 = 0.2.
TEST_F(UiSliders, ReversedDirectionMirrorsThePointer) {
  SceneObject* o = element("Rev", nullptr, {0, 0}, {100, 100}, Vec2(0.0f), Vec2(0.0f), Vec2(0.0f));
  o->addComponent<Image>();
  auto* s = o->addComponent<Slider>();
  s->direction = SliderDirection::TopToBottom;
  clickAt({50, 80});
  EXPECT_NEAR(s->value(), 0.2f, 1e-4);
}

}  // namespace sr::test
