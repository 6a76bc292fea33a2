// Layout of the shipped screens at the window sizes players use: controls of
// one dialog never overlap, stay on their panel, and headings stay clear of
// the top banner ad. Each case names a fault found by playing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "tests/game/game_fixture.h"

namespace sr::test {
namespace {

struct ScreenCase {
  const char* what;
  const char* scene;
  std::vector<std::string> show;         // inactive screens to open, in order
  std::string panel;                     // everything in `parts` lies inside it ("" for the screen)
  std::vector<std::string> parts;        // pairwise apart
  std::vector<std::string> underBanner;  // below the banner wherever they share its columns
};

const std::vector<ScreenCase>& cases() {
  static const std::vector<ScreenCase> all = {
      {"settings dialog: the wheel option ran off the panel",
       "MainMenu",
       {"Canvas/SettingsDialog"},
       "Canvas/SettingsDialog/Panel",
       {"Canvas/SettingsDialog/Panel/Graphics/Options/Quality1",
        "Canvas/SettingsDialog/Panel/Graphics/Options/Quality2", "Canvas/SettingsDialog/Panel/Controls/Options/Arrows",
        "Canvas/SettingsDialog/Panel/Controls/Options/Wheel", "Canvas/SettingsDialog/Panel/Sound/Options/Mute",
        "Canvas/SettingsDialog/Panel/Done", "Canvas/SettingsDialog/Panel/Title"},
       {}},
      {"mode choice: the heading sat against the banner",
       "MainMenu",
       {"Canvas/ModeSelectionScreen"},
       "",
       {"Canvas/ModeSelectionScreen/Heading", "Canvas/ModeSelectionScreen/LevelMode",
        "Canvas/ModeSelectionScreen/FreeMode", "Canvas/ModeSelectionScreen/Back"},
       {"Canvas/ModeSelectionScreen/Heading"}},
      {"weather and map: the banner covered the heading",
       "MainMenu",
       {"Canvas/EnvironmentSelectionScreen"},
       "",
       {"Canvas/EnvironmentSelectionScreen/Heading", "Canvas/EnvironmentSelectionScreen/WeatherRow/Weather0",
        "Canvas/EnvironmentSelectionScreen/WeatherRow/Weather1",
        "Canvas/EnvironmentSelectionScreen/WeatherRow/Weather2"},
       {"Canvas/EnvironmentSelectionScreen/Heading", "Canvas/EnvironmentSelectionScreen/WeatherRow/Weather1"}},
      {"garage: the banner hid the title",
       "VehicleSelection",
       {},
       "",
       {"Canvas/TopBar/BackBtn", "Canvas/TopBar/Title", "Canvas/TopBar/Subtitle", "Canvas/TopBar/CoinsPanel",
        "Canvas/Hint"},
       {"Canvas/TopBar/Title", "Canvas/TopBar/Subtitle", "Canvas/Hint"}},
      {"level selection: the banner, back after loading, covered the headings",
       "LevelSelection",
       {"Canvas/GameModePanel", "Canvas/CarSelectionPanel"},
       "",
       {"Canvas/LevelSelectionPanel/Heading", "Canvas/LevelSelectionPanel/Map",
        "Canvas/LevelSelectionPanel/Levels/Level3"},
       {"Canvas/LevelSelectionPanel/Heading", "Canvas/LevelSelectionPanel/Map", "Canvas/GameModePanel/Heading",
        "Canvas/CarSelectionPanel/Heading"}},
      {"driving: the banner covered the clock",
       "GamePlay",
       {"GameplayCanvas/HUD/HurryText"},
       "",
       {"GameplayCanvas/HUD/TimerBack", "GameplayCanvas/HUD/HurryText", "GameplayCanvas/HUD/PauseBtn"},
       {"GameplayCanvas/HUD/TimerBack", "GameplayCanvas/HUD/HurryText"}},
      {"pause: the keys card cut into the title and the buttons",
       "GamePlay",
       {"GameplayCanvas/PauseScreen", "GameplayCanvas/PauseScreen/Panel/KeyScreen"},
       "GameplayCanvas/PauseScreen/Panel",
       {"GameplayCanvas/PauseScreen/Panel/Title", "GameplayCanvas/PauseScreen/Panel/KeyScreen",
        "GameplayCanvas/PauseScreen/Panel/ResumeBtn", "GameplayCanvas/PauseScreen/Panel/RestartBtn",
        "GameplayCanvas/PauseScreen/Panel/HomeBtn"},
       {}},
      {"level complete",
       "GamePlay",
       {"GameplayCanvas/LevelComplete"},
       "GameplayCanvas/LevelComplete/Panel",
       {"GameplayCanvas/LevelComplete/Panel/Title", "GameplayCanvas/LevelComplete/Panel/Reward",
        "GameplayCanvas/LevelComplete/Panel/NextBtn", "GameplayCanvas/LevelComplete/Panel/RestartBtn",
        "GameplayCanvas/LevelComplete/Panel/HomeBtn", "GameplayCanvas/LevelComplete/Panel/RateBtn"},
       {}},
      {"level failed",
       "GamePlay",
       {"GameplayCanvas/LevelFailed"},
       "GameplayCanvas/LevelFailed/Panel",
       {"GameplayCanvas/LevelFailed/Panel/Title", "GameplayCanvas/LevelFailed/Panel/Reason",
        "GameplayCanvas/LevelFailed/Panel/RestartBtn", "GameplayCanvas/LevelFailed/Panel/HomeBtn"},
       {}},
      {"driving: the back-on-the-road offer above the steering, the horn and the pedals",
       "GamePlay",
       {"VCX Car Controls C/BackOnRoadBtn"},
       "",
       {"VCX Car Controls C/BackOnRoadBtn", "VCX Car Controls C/ArrowSteering/Left",
        "VCX Car Controls C/ArrowSteering/Right", "VCX Car Controls C/HornButton", "VCX Car Controls C/Brake",
        "VCX Car Controls C/Gas"},
       {"VCX Car Controls C/BackOnRoadBtn"}},
  };
  return all;
}

bool apart(const UiRect& a, const UiRect& b) {
  return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
}

bool inside(const UiRect& inner, const UiRect& outer) {
  constexpr float kSlack = 0.5f;  // rounding of anchored edges
  return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
         inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

std::string describe(const UiRect& r) {
  return "(" + std::to_string(r.min.x) + "," + std::to_string(r.min.y) + ")-(" + std::to_string(r.max.x) + "," +
         std::to_string(r.max.y) + ")";
}

struct ScreenLayout : GameWorld {
  // Screen rectangles of the laid-out objects, by object.
  std::map<const SceneObject*, UiRect> rects() {
    std::map<const SceneObject*, UiRect> out;
    for (const ui::LaidOutCanvas& canvas : ui::layoutWorld(world))
      for (const ui::LaidOutGraphic& g : canvas.graphics) out.emplace(g.object, g.bounds);
    return out;
  }
};

TEST_F(ScreenLayout, ControlsStayApartOnTheirPanelsAndClearOfTheBanner) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}};
  for (const ScreenCase& c : cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(loadShipped(c.scene));
    for (const std::string& path : c.show) {
      SceneObject* o = find(path);
      ASSERT_NE(o, nullptr) << path;
      o->setActive(true);
    }
    for (const Size& s : sizes) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
      world.setScreenSize(s.w, s.h);
      const auto laid = rects();
      auto rectOf = [&](const std::string& path) -> const UiRect* {
        SceneObject* o = find(path);
        if (o == nullptr) return nullptr;
        auto it = laid.find(o);
        return it == laid.end() ? nullptr : &it->second;
      };
      const UiRect screen{{0.0f, 0.0f}, {static_cast<float>(s.w), static_cast<float>(s.h)}};
      const UiRect* panel = c.panel.empty() ? &screen : rectOf(c.panel);
      ASSERT_NE(panel, nullptr) << c.panel;
      for (std::size_t i = 0; i < c.parts.size(); ++i) {
        const UiRect* a = rectOf(c.parts[i]);
        ASSERT_NE(a, nullptr) << c.parts[i] << " is not drawn";
        EXPECT_TRUE(inside(*a, *panel)) << c.parts[i] << " " << describe(*a) << " leaves " << describe(*panel);
        for (std::size_t j = i + 1; j < c.parts.size(); ++j) {
          const UiRect* b = rectOf(c.parts[j]);
          ASSERT_NE(b, nullptr) << c.parts[j] << " is not drawn";
          EXPECT_TRUE(apart(*a, *b)) << c.parts[i] << " " << describe(*a) << " overlaps " << c.parts[j] << " "
                                     << describe(*b);
        }
      }
      // The banner is 320x50 points, centred at the top (screen y grows upwards); a point is a
      // pixel up to 720 pixels high.
      const float dp = std::max(1.0f, static_cast<float>(s.h) / 720.0f);
      const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
      const UiRect banner{{w * 0.5f - 160.0f * dp, h - 50.0f * dp}, {w * 0.5f + 160.0f * dp, h}};
      for (const std::string& path : c.underBanner) {
        const UiRect* r = rectOf(path);
        ASSERT_NE(r, nullptr) << path;
        EXPECT_TRUE(apart(*r, banner)) << path << " " << describe(*r) << " is under the banner";
      }
    }
  }
}

// The rate-us visit of a fresh launch also raises the app-open card, whose 0.9 s
// runs on game time that the dialog slows a thousandfold: the card stood in
// front of the question for a quarter of an hour. The answer must be reachable.
TEST_F(ScreenLayout, TheRateUsAnswerIsReachableOverTheAppOpenCard) {
  ASSERT_TRUE(loadShipped("MainMenu"));
  auto spawn = [&](const std::string& name) {
    TemplateRef t;
    t.file = Ref<Template>(Assets::find<Template>(name));
    EXPECT_TRUE(t.live()) << name;
    return world.spawn(t);
  };
  SceneObject* ads = spawn("AdsManager");
  ASSERT_NE(ads, nullptr);
  SceneObject* card = world.findByPath("AdsManager/AdsCanvas/AppOpenAdDialog");
  ASSERT_NE(card, nullptr);
  card->setActive(true);
  SceneObject* dialog = spawn("RateUsDialog");
  ASSERT_NE(dialog, nullptr);
  world.setScreenSize(1280, 720);
  for (const char* button : {"RateUsDialog/Panel/No", "RateUsDialog/Panel/Yes"}) {
    SCOPED_TRACE(button);
    SceneObject* target = world.findByPath(button);
    ASSERT_NE(target, nullptr);
    const auto laid = rects();
    auto it = laid.find(target);
    ASSERT_NE(it, laid.end());
    SceneObject* hit = UiEventSystem::of(world).hitTest(it->second.center());
    bool onButton = false;
    for (SceneObject* o = hit; o != nullptr; o = o->parent()) onButton = onButton || o == target;
    EXPECT_TRUE(onButton) << "a press lands on " << (hit ? hit->name() : std::string("nothing"));
  }
}

}  // namespace
}  // namespace sr::test
