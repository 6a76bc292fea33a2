// Layout and hit testing of a busy screen: 300 elements (30 panels of 10
// buttons), the cost of one pointer press finding its target.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/ui/layout.h"
#include "engine/ui/ui.h"

namespace {

sr::SceneObject* rectObject(sr::World& world, const char* name, sr::SceneObject* parent, sr::Vec2 corner,
                            sr::Vec2 size) {
  sr::SceneObject* o = world.createObject(name, parent);
  auto* rt = o->addComponent<sr::RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = sr::Vec2(0.0f);
  rt->anchoredPosition = corner;
  rt->sizeDelta = size;
  return o;
}

// A busy screen: 30 panels of 9 buttons; returns the elements made.
int busyScreen(sr::World& world, std::vector<sr::RectTransform*>* buttons) {
  sr::SceneObject* root = world.createObject("Canvas");
  root->addComponent<sr::Canvas>();
  int elements = 0;
  for (int p = 0; p < 30; ++p) {
    sr::SceneObject* panel = rectObject(
        world, "Panel", root, {static_cast<float>(p % 6) * 210.0f, static_cast<float>(p / 6) * 140.0f}, {200, 130});
    for (int b = 0; b < 9; ++b) {
      sr::SceneObject* o = rectObject(world, "Button", panel,
                                      {static_cast<float>(b % 3) * 65.0f, static_cast<float>(b / 3) * 42.0f}, {60, 40});
      o->addComponent<sr::Image>();
      o->addComponent<sr::Button>();
      if (buttons) buttons->push_back(o->getComponent<sr::RectTransform>());
      ++elements;
    }
    panel->addComponent<sr::Image>();
    ++elements;
  }
  return elements;
}

// Target: at most 10 us over 300 elements when nothing moved (the layout is
// checked, not redone, and each element costs a rectangle test).
void BM_ui_LayoutAndHitTest(benchmark::State& state) {
  sr::registerUiTypes(sr::Registry::instance());
  sr::World world;
  auto& events = sr::UiEventSystem::of(world);
  const int elements = busyScreen(world, nullptr);
  const sr::Vec2 points[] = {{10, 10}, {640, 360}, {1270, 710}, {300, 500}};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(events.hitTest(points[i++ % 4]));
  }
  state.counters["elements"] = elements;
}
BENCHMARK(BM_ui_LayoutAndHitTest);

// The same with one button moved before each press: the whole layout is redone.
void BM_ui_RelayoutAndHitTest(benchmark::State& state) {
  sr::registerUiTypes(sr::Registry::instance());
  sr::World world;
  auto& events = sr::UiEventSystem::of(world);
  std::vector<sr::RectTransform*> buttons;
  const int elements = busyScreen(world, &buttons);
  const sr::Vec2 points[] = {{10, 10}, {640, 360}, {1270, 710}, {300, 500}};
  std::size_t i = 0;
  for (auto _ : state) {
    buttons[i % buttons.size()]->anchoredPosition.x += (i % 2 == 0) ? 1.0f : -1.0f;
    benchmark::DoNotOptimize(events.hitTest(points[i++ % 4]));
  }
  state.counters["elements"] = elements;
}
BENCHMARK(BM_ui_RelayoutAndHitTest);

void BM_ui_TextLayout(benchmark::State& state) {
  sr::Font* font = sr::Font::defaultFont();
  if (!font) {
    state.SkipWithError("no default font");
    return;
  }
  const char* text = "Level 12 complete! You earned 500 coins. Tap next to continue.";
  font->atlas(28);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sr::layoutText(*font, text, 28, {400, 200}, sr::TextAnchor::MiddleCenter, true));
  }
}
BENCHMARK(BM_ui_TextLayout);

}  // namespace
