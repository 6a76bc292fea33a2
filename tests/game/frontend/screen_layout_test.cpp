// Layout of the shipped screens at the window sizes players use: controls of
// one screen never overlap, stay on their panels, text fits its box, and
// nothing a player reads or presses lies under a banner that screen brings.
// Each case names a fault found by playing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ads/ads_fixture.h"
#include "engine/core/asset.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/gameplay/Guidance.h"

namespace sr::test {
namespace {

// The two banners the placement policy puts up: the top banner over the menus,
// the loading wait's end and driving; the large one over the loading wait, the
// pause screen and both result screens.
enum class Banner { Top, Large };

// Paths name objects from a root; "X/*" stands for each drawn child of X (each
// with everything under it), "X/**" for every drawn element under X.
struct ScreenCase {
  // Printed with each failure, so it should tell the cases of one scene apart.
  const char* what;
  // Loaded anew for each case; what one case opens or closes is not carried to the next.
  const char* scene;
  std::vector<std::string> spawn;  // dialogs made from templates, as their screens make them
  std::vector<std::string> show;   // inactive objects to open, in order
  std::vector<std::string> hide;   // objects to close
  std::string panel;               // everything in `parts` lies inside it ("" for the screen)
  std::vector<std::string> parts;  // pairwise apart
  std::vector<Banner> banners;     // the banners up over this screen
  std::vector<std::string> clear;  // clear of those banners
};

// What the driving screen shows in every kind of level.
const std::vector<std::string>& drivingHud() {
  static const std::vector<std::string> parts = {"GameplayCanvas/HUD/*", "Guidance/GuidanceCanvas/GuidanceHud/*",
                                                 "VCX Car Controls C/*"};
  return parts;
}
// Everything of the gameplay scene's screens that must stay out from under a banner.
const std::vector<std::string>& gameplayScreens() {
  static const std::vector<std::string> all = {"GameplayCanvas/**", "Guidance/GuidanceCanvas/**",
                                               "Guidance/ResultCanvas/**", "VCX Car Controls C/**",
                                               "OnFootControls/**"};
  return all;
}

// The table the layout test runs through. An entry is filled by position, in the order of
// ScreenCase's fields, so the empty braces have to stay: dropping one would move the following
// lists into the wrong fields.
const std::vector<ScreenCase>& cases() {
  // The driving HUD stays in sight under the pause and result screens, which bring the large banner.
  const std::vector<Banner> driving = {Banner::Top, Banner::Large};
  // Built once. The shared lists are copied into the entries, so the local list of driving banners
  // may go when the function returns.
  static const std::vector<ScreenCase> all = {
      {"settings dialog: the wheel option ran off the panel",
       "MainMenu",
       {},
       {"Canvas/SettingsDialog"},
       {},
       "Canvas/SettingsDialog/Panel",
       {"Canvas/SettingsDialog/Panel/Graphics/Options/Quality1",
        "Canvas/SettingsDialog/Panel/Graphics/Options/Quality2", "Canvas/SettingsDialog/Panel/Controls/Options/Arrows",
        "Canvas/SettingsDialog/Panel/Controls/Options/Wheel", "Canvas/SettingsDialog/Panel/Sound/Options/Mute",
        "Canvas/SettingsDialog/Panel/Done", "Canvas/SettingsDialog/Panel/Title",
        "Canvas/SettingsDialog/Panel/LogFile"},
       {Banner::Top},
       {"Canvas/SettingsDialog/Panel/**"}},
      {"main menu: the banner over the title and the corner buttons",
       "MainMenu",
       {},
       {},
       {},
       "",
       {},
       {Banner::Top},
       {"Canvas/MainMenuScreen/**"}},
      {"exit dialog",
       "MainMenu",
       {"ExitDialog"},
       {},
       {},
       "ExitDialog/Panel",
       {"ExitDialog/Panel/*"},
       {Banner::Top},
       {"ExitDialog/Panel/**"}},
      {"rate-us dialog of the menu",
       "MainMenu",
       {"RateUsDialog"},
       {},
       {},
       "RateUsDialog/Panel",
       {"RateUsDialog/Panel/Title", "RateUsDialog/Panel/Ask", "RateUsDialog/Panel/Star0", "RateUsDialog/Panel/Yes",
        "RateUsDialog/Panel/No"},
       {Banner::Top},
       {"RateUsDialog/Panel/**"}},
      {"settings: the two pages' buttons beside the minimap switch, the ghost switch below",
       "MainMenu",
       {},
       {"Canvas/SettingsDialog"},
       {},
       "Canvas/SettingsDialog/Panel",
       {"Canvas/SettingsDialog/Panel/MinimapSetting/Options/Switch", "Canvas/SettingsDialog/Panel/GhostSetting/Options/Switch",
        "Canvas/SettingsDialog/Panel/Pages/Display",
        "Canvas/SettingsDialog/Panel/Pages/Controls", "Canvas/SettingsDialog/Panel/Done",
        "Canvas/SettingsDialog/Panel/Sound/Options/Mute", "Canvas/SettingsDialog/Panel/LogFile"},
       {Banner::Top},
       {"Canvas/SettingsDialog/Panel/**"}},
      {"display page",
       "MainMenu",
       {},
       {"Canvas/SettingsDialog", "Canvas/DisplayPage"},
       {},
       "Canvas/DisplayPage/Panel",
       {"Canvas/DisplayPage/Panel/Title", "Canvas/DisplayPage/Panel/Fullscreen/Switch",
        "Canvas/DisplayPage/Panel/WindowSize/Options/Size0", "Canvas/DisplayPage/Panel/WindowSize/Options/Size1",
        "Canvas/DisplayPage/Panel/WindowSize/Options/Size2", "Canvas/DisplayPage/Panel/WindowSize/Options/Size3",
        "Canvas/DisplayPage/Panel/Keys", "Canvas/DisplayPage/Panel/Done"},
       {Banner::Top},
       {"Canvas/DisplayPage/Panel/**"}},
      {"keys and pad: nine rows of three cells, the prompt and two buttons on one panel below the banner",
       "MainMenu",
       {},
       {"Canvas/SettingsDialog", "Canvas/ControlsPage"},
       {},
       "Canvas/ControlsPage/Panel",
       {"Canvas/ControlsPage/Panel/Title", "Canvas/ControlsPage/Panel/Header/Key",
        "Canvas/ControlsPage/Panel/Rows/Accelerate/Name", "Canvas/ControlsPage/Panel/Rows/Accelerate/Key1",
        "Canvas/ControlsPage/Panel/Rows/Accelerate/Key2", "Canvas/ControlsPage/Panel/Rows/Accelerate/Pad",
        "Canvas/ControlsPage/Panel/Rows/Handbrake/Name", "Canvas/ControlsPage/Panel/Rows/Handbrake/Key1",
        "Canvas/ControlsPage/Panel/Rows/Handbrake/Key2", "Canvas/ControlsPage/Panel/Rows/Handbrake/Pad",
        "Canvas/ControlsPage/Panel/Rows/Pause/Name", "Canvas/ControlsPage/Panel/Rows/Pause/Key1",
        "Canvas/ControlsPage/Panel/Rows/Pause/Key2", "Canvas/ControlsPage/Panel/Rows/Pause/Pad",
        "Canvas/ControlsPage/Panel/Prompt", "Canvas/ControlsPage/Panel/Reset", "Canvas/ControlsPage/Panel/Done"},
       {Banner::Top},
       {"Canvas/ControlsPage/Panel/**"}},
      {"mode choice: the heading sat against the banner",
       "MainMenu",
       {},
       {"Canvas/ModeSelectionScreen"},
       {"Canvas/MainMenuScreen"},
       "",
       {"Canvas/ModeSelectionScreen/*"},
       {Banner::Top},
       {"Canvas/ModeSelectionScreen/Heading", "Canvas/ModeSelectionScreen/**"}},
      {"weather and map: the banner covered the heading",
       "MainMenu",
       {},
       {"Canvas/EnvironmentSelectionScreen"},
       {"Canvas/MainMenuScreen"},
       "",
       {"Canvas/EnvironmentSelectionScreen/Heading", "Canvas/EnvironmentSelectionScreen/WeatherRow/Weather0",
        "Canvas/EnvironmentSelectionScreen/WeatherRow/Weather1",
        "Canvas/EnvironmentSelectionScreen/WeatherRow/Weather2", "Canvas/EnvironmentSelectionScreen/SeasonRow/Season0",
        "Canvas/EnvironmentSelectionScreen/SeasonRow/Season1", "Canvas/EnvironmentSelectionScreen/SeasonRow/Season2",
        "Canvas/EnvironmentSelectionScreen/Env0", "Canvas/EnvironmentSelectionScreen/Env1",
        "Canvas/EnvironmentSelectionScreen/Env2", "Canvas/EnvironmentSelectionScreen/Back"},
       {Banner::Top},
       {"Canvas/EnvironmentSelectionScreen/Heading", "Canvas/EnvironmentSelectionScreen/WeatherRow/Weather1",
        "Canvas/EnvironmentSelectionScreen/**"}},
      {"garage: the banner hid the title",
       "VehicleSelection",
       {},
       {},
       {},
       "",
       {"Canvas/TopBar/BackBtn", "Canvas/TopBar/Title", "Canvas/TopBar/Subtitle", "Canvas/TopBar/CoinsPanel",
        "Canvas/Hint"},
       {Banner::Top},
       {"Canvas/TopBar/BackBtn", "Canvas/TopBar/Title", "Canvas/TopBar/Subtitle", "Canvas/TopBar/CoinsPanel",
        "Canvas/Hint"}},
      {"level selection: the banner, back after loading, covered the headings",
       "LevelSelection",
       {},
       {"Canvas/GameModePanel", "Canvas/CarSelectionPanel"},
       {},
       "",
       {"Canvas/LevelSelectionPanel/Heading", "Canvas/LevelSelectionPanel/Map",
        "Canvas/LevelSelectionPanel/Levels/Level3"},
       {Banner::Top},
       {"Canvas/LevelSelectionPanel/Heading", "Canvas/LevelSelectionPanel/Map", "Canvas/GameModePanel/Heading",
        "Canvas/CarSelectionPanel/Heading"}},
      {"level selection: the ten levels, the added levels' button and the three below stay apart",
       "LevelSelection",
       {},
       {"Canvas/GameModePanel", "Canvas/CarSelectionPanel"},
       {},
       "",
       {"Canvas/LevelSelectionPanel/Levels/Level6", "Canvas/LevelSelectionPanel/Levels/Level8",
        "Canvas/LevelSelectionPanel/Levels/Level10", "Canvas/LevelSelectionPanel/MoreLevels",
        "Canvas/LevelSelectionPanel/Back", "Canvas/LevelSelectionPanel/Play", "Canvas/LevelSelectionPanel/Modes"},
       {Banner::Top},
       {"Canvas/LevelSelectionPanel/MoreLevels"}},
      {"added levels: eight slots, the heading and the back button",
       "LevelSelection",
       {},
       {"Canvas/GameModePanel", "Canvas/CarSelectionPanel", "Canvas/AddedLevelsPanel"},
       {"Canvas/LevelSelectionPanel"},
       "",
       {"Canvas/AddedLevelsPanel/Heading", "Canvas/AddedLevelsPanel/Slots/*", "Canvas/AddedLevelsPanel/Back"},
       {Banner::Top},
       {"Canvas/AddedLevelsPanel/**"}},
      {"loading: the large banner over the wait, the top one at its end",
       "Loading",
       {},
       {},
       {},
       "",
       {"Canvas/LoadingScreen/Title", "Canvas/LoadingScreen/LoadingText", "Canvas/LoadingScreen/LineBack",
        "Canvas/LoadingScreen/Tip"},
       {Banner::Top, Banner::Large},
       {"Canvas/LoadingScreen/Title", "Canvas/LoadingScreen/LoadingText", "Canvas/LoadingScreen/LineBack",
        "Canvas/LoadingScreen/Tip"}},
      {"driving, checkpoints: the banner covered the clock",
       "GamePlay",
       {},
       {"GameplayCanvas/HUD/HurryText", "GameplayCanvas/HUD/SteeringBtn", "GameplayCanvas/HUD/ArrowBtn",
        "GameplayCanvas/ControlsTip"},
       {},
       "",
       {"GameplayCanvas/HUD/*", "Guidance/GuidanceCanvas/GuidanceHud/*", "VCX Car Controls C/*",
        "GameplayCanvas/ControlsTip"},
       driving,
       {"GameplayCanvas/HUD/TimerBack", "GameplayCanvas/HUD/HurryText", "GameplayCanvas/**",
        "Guidance/GuidanceCanvas/**", "VCX Car Controls C/**"}},
      {"driving, coins: the coins badge covered the speedometer",
       "GamePlay",
       {},
       {"GameplayCanvas/HUD/CollectiblePanel", "GameplayCanvas/HUD/SteeringBtn", "GameplayCanvas/HUD/ArrowBtn"},
       {},
       "",
       drivingHud(),
       driving,
       gameplayScreens()},
      {"driving, steering wheel on",
       "GamePlay",
       {},
       {"VCX Car Controls C/WheelSteering", "GameplayCanvas/HUD/CollectiblePanel", "GameplayCanvas/HUD/SteeringBtn",
        "GameplayCanvas/HUD/ArrowBtn"},
       {"VCX Car Controls C/ArrowSteering"},
       "",
       drivingHud(),
       driving,
       gameplayScreens()},
      {"driving, mirror on: the rear view washed out the speedometer and the minimap",
       "GamePlay",
       {},
       {"GameplayCanvas/HUD/RearViewFrame0", "GameplayCanvas/HUD/CollectiblePanel", "GameplayCanvas/HUD/SteeringBtn",
        "GameplayCanvas/HUD/ArrowBtn", "VCX Car Controls C/WheelSteering"},
       {"VCX Car Controls C/ArrowSteering"},
       "",
       drivingHud(),
       driving,
       gameplayScreens()},
      {"on foot: the stick, the hint and the get-in button",
       "GamePlay",
       {},
       {"OnFootControls", "GameplayCanvas/GetInBtn"},
       {"VCX Car Controls C", "Guidance/GuidanceCanvas/GuidanceHud"},
       "",
       {"GameplayCanvas/HUD/*", "OnFootControls/*", "GameplayCanvas/GetInBtn"},
       driving,
       gameplayScreens()},
      {"controls tip: the text ran under its OK button",
       "GamePlay",
       {},
       {"GameplayCanvas/ControlsTip"},
       {},
       "GameplayCanvas/ControlsTip",
       {"GameplayCanvas/ControlsTip/*"},
       {Banner::Top},
       {"GameplayCanvas/ControlsTip/**"}},
      {"objective card",
       "GamePlay",
       {},
       {"GameplayCanvas/ObjectiveScreen"},
       {},
       "GameplayCanvas/ObjectiveScreen/Panel",
       {"GameplayCanvas/ObjectiveScreen/Panel/*"},
       {Banner::Top},
       {"GameplayCanvas/ObjectiveScreen/**"}},
      {"pause: the keys card cut into the title and the buttons; the large banner took a corner",
       "GamePlay",
       {},
       {"GameplayCanvas/PauseScreen", "GameplayCanvas/PauseScreen/Panel/KeyScreen"},
       {},
       "GameplayCanvas/PauseScreen/Panel",
       {"GameplayCanvas/PauseScreen/Panel/Title", "GameplayCanvas/PauseScreen/Panel/KeyScreen",
        "GameplayCanvas/PauseScreen/Panel/ResumeBtn", "GameplayCanvas/PauseScreen/Panel/RestartBtn",
        "GameplayCanvas/PauseScreen/Panel/HomeBtn", "GameplayCanvas/PauseScreen/Panel/SoundToggle"},
       {Banner::Large},
       gameplayScreens()},
      {"level complete: the large banner took a corner",
       "GamePlay",
       {},
       {"GameplayCanvas/LevelComplete", "Guidance/ResultCanvas/BestTimeResult"},
       {},
       "GameplayCanvas/LevelComplete/Panel",
       {"GameplayCanvas/LevelComplete/Panel/Title", "Guidance/ResultCanvas/BestTimeResult",
        "GameplayCanvas/LevelComplete/Panel/Reward", "GameplayCanvas/LevelComplete/Panel/NextBtn",
        "GameplayCanvas/LevelComplete/Panel/RestartBtn", "GameplayCanvas/LevelComplete/Panel/HomeBtn",
        "GameplayCanvas/LevelComplete/Panel/RateBtn"},
       {Banner::Large},
       gameplayScreens()},
      {"rate-us dialog over the completion screen and its large banner",
       "GamePlay",
       {"GameplayRateUsDialog"},
       {"GameplayCanvas/LevelComplete"},
       {},
       "GameplayRateUsDialog/Panel",
       {"GameplayRateUsDialog/Panel/Title", "GameplayRateUsDialog/Panel/Ask", "GameplayRateUsDialog/Panel/Star0",
        "GameplayRateUsDialog/Panel/Yes", "GameplayRateUsDialog/Panel/No"},
       {Banner::Large},
       {"GameplayRateUsDialog/**"}},
      {"level failed: the large banner took a corner",
       "GamePlay",
       {},
       {"GameplayCanvas/LevelFailed"},
       {},
       "GameplayCanvas/LevelFailed/Panel",
       {"GameplayCanvas/LevelFailed/Panel/Title", "GameplayCanvas/LevelFailed/Panel/Reason",
        "GameplayCanvas/LevelFailed/Panel/RestartBtn", "GameplayCanvas/LevelFailed/Panel/HomeBtn"},
       {Banner::Large},
       gameplayScreens()},
      {"driving: the back-on-the-road offer above the steering, the horn and the pedals",
       "GamePlay",
       {},
       {"VCX Car Controls C/BackOnRoadBtn"},
       {},
       "",
       {"VCX Car Controls C/BackOnRoadBtn", "VCX Car Controls C/ArrowSteering/Left",
        "VCX Car Controls C/ArrowSteering/Right", "VCX Car Controls C/HornButton", "VCX Car Controls C/Brake",
        "VCX Car Controls C/Gas"},
       {Banner::Top, Banner::Large},
       {"VCX Car Controls C/BackOnRoadBtn"}},
  };
  return all;
}

// True when the two share no area. Edges that just touch count as apart: a right edge at 100
// beside a left edge at 100 passes, one at 100.1 does not.
bool apart(const UiRect& a, const UiRect& b) {
  return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
}

constexpr float kSlack = 0.5f;  // rounding of anchored edges

// Each side may stick out by the slack. With 0.5 and an outer left edge at 100, an inner edge at
// 99.6 passes and one at 99.4 fails.
bool inside(const UiRect& inner, const UiRect& outer, float slack = kSlack) {
  return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
         inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}

// The smallest upright rectangle round both, including the gap between them.
UiRect united(const UiRect& a, const UiRect& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

// For failure messages only. The numbers are rounded, so two rectangles reported as overlapping by
// a fraction of a pixel can print the same edge.
std::string describe(const UiRect& r) {
  auto n = [](float f) { return std::to_string(static_cast<int>(std::lround(f))); };
  return "(" + n(r.min.x) + "," + n(r.min.y) + ")-(" + n(r.max.x) + "," + n(r.max.y) + ")";
}

// Builds the path from the root downwards by recursion. expand() returns these paths and the test
// looks them up again, so siblings need different names to be told apart.
std::string pathOf(const SceneObject& o) { return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name(); }

// Walks up from the object, which counts as being under itself. A null on either side gives false,
// which is what makes a path that was not found end up as "not drawn" in rectOf().
bool under(const SceneObject* o, const SceneObject* root) {
  for (; o != nullptr; o = o->parent())
    if (o == root) return true;
  return false;
}

// Where a label's glyphs fall, in pixels from its box's lower-left corner, and the box's size.
struct GlyphLayout {
  // In whole-font-size pixels, measured from the box's corner; they are not screen positions until
  // coverOf() has converted them.
  std::vector<GlyphQuad> quads;
  Vec2 box{0.0f};
  // Turns those pixels back into canvas units.
  float unitsPerPixel = 1.0f;
};
// Lays a label's text out again to learn where its glyphs go. Gives nothing for a graphic that is
// not a label, a label without a font or text, or one too small to draw.
std::optional<GlyphLayout> glyphsOf(const ui::LaidOutGraphic& g) {
  auto* label = dynamic_cast<const Text*>(g.graphic);
  Font* font = label ? label->resolvedFont() : nullptr;
  if (font == nullptr || label->text.empty()) return std::nullopt;
  // As the renderer sizes them: pixels per canvas unit along the element's x axis.
  const float pixelsPerUnit = glm::length(Vec2(g.frame.toScreen[0]));
  // Glyphs are laid out at a whole pixel size. A font size of 25 at 0.667 pixels per unit is 16.7,
  // so 17 is used.
  const int px = static_cast<int>(std::lround(static_cast<float>(label->fontSize) * pixelsPerUnit));
  // Also keeps the division below from dividing by zero.
  if (px < 1) return std::nullopt;
  GlyphLayout out;
  // Taken from the rounded size, not from the scale: 25 / 17 is 1.47 units per pixel where the
  // scale alone would say 1.5. Box and glyphs are then measured alike.
  out.unitsPerPixel = static_cast<float>(label->fontSize) / static_cast<float>(px);
  // The box in the same pixels as the glyphs; a width of 147 units becomes about 100.
  out.box = g.frame.rect.size() / out.unitsPerPixel;
  out.quads = layoutText(*font, label->text, px, out.box, label->alignment, label->wrap, label->lineSpacing);
  return out;
}

// What a graphic covers on screen: a label its glyphs, anything else its rectangle.
UiRect coverOf(const ui::LaidOutGraphic& g) {
  // Used for the banner check, where an empty stretch of a label's box may lie under a banner as
  // long as the letters do not.
  std::optional<GlyphLayout> text = glyphsOf(g);
  if (!text) return g.bounds;
  std::optional<UiRect> all;
  for (const GlyphQuad& q : text->quads) {
    // All four corners are needed, since an element may be turned on screen and two opposite
    // corners would then not span the glyph.
    for (Vec2 corner : {q.min, q.max, Vec2(q.min.x, q.max.y), Vec2(q.max.x, q.min.y)}) {
      // From pixels to canvas units, on from the box's lower-left corner, then through the
      // element's frame to the screen.
      const Vec2 at = g.frame.screenPoint(g.frame.rect.min + corner * text->unitsPerPixel);
      all = all ? united(*all, {at, at}) : UiRect{at, at};
    }
  }
  // A label whose layout yields no glyphs falls back to its rectangle.
  return all ? *all : g.bounds;
}

// Fixture that measures laid-out screens. takeBannerSlots() comes first where banners are
// compared; after that, each change of scene, activity or screen size needs a fresh
// ui::layoutWorld() into canvases before drawnUnder(), rectOf() or expand() is asked, as these
// read only that stored layout.
struct ScreenLayout : AdsWorld {
  // The banners as the primary adapter puts them up, asked for through the façade.
  std::map<Banner, BannerDraw> slots;

  // Asks the ad handler for each banner once and keeps where it was put. The rectangles for the
  // different window sizes are worked out later from these two slots, so the ads scene is not
  // needed again.
  void takeBannerSlots() {
    loadAdsScene();
    // Takes the request as a member pointer, gives the banner time to come up and returns the one
    // that is there. It reports with EXPECT because it returns a value, which ASSERT does not
    // allow.
    auto upAfter = [&](void (game::AdsHandler::*ask)(), const char* what) {
      (handler()->*ask)();
      advance(1.5);
      std::vector<BannerDraw> up = ads->display().banners();
      EXPECT_EQ(up.size(), 1u) << what << " should leave one banner up";
      // After a failed expectation an empty draw is returned, so the second request is still made.
      return up.empty() ? BannerDraw{} : up.back();
    };
    frames(2);
    advance(1.0);  // the network's start-up
    slots[Banner::Top] = upAfter(&game::AdsHandler::ShowBannerOnTop, "ShowBannerOnTop");
    // Asked for while the top banner is up: just one may be left, so the large banner has to
    // replace the other.
    slots[Banner::Large] = upAfter(&game::AdsHandler::ShowLargeBanner, "ShowLargeBanner");
    // The managers and their canvas stay out of the screens below.
    world.destroy(find("AdsManager"));
    // The removal takes effect with this frame.
    frames(1);
  }

  // Banner rectangle in the layout's screen coordinates (y grows upwards).
  UiRect bannerRect(Banner which, float w, float h) const {
    // The banner box is measured from the top of the window, the layout from the bottom. In a
    // window 720 high, a box at y 0 with height 50 becomes 670 to 720. The slots must have been
    // taken, since at() throws for one that is missing.
    const ScreenBox box = bannerBox(slots.at(which), w, h);
    return {{box.x, h - box.y - box.height}, {box.x + box.width, h - box.y}};
  }

  struct Drawn {
    const ui::LaidOutGraphic* graphic;
    UiRect bounds;
  };
  // The layout the helpers below read. The pointers handed out by drawnUnder() point into it, so
  // they are good only until the next assignment.
  std::vector<ui::LaidOutCanvas> canvases;

  // Drawn, visible graphics under `root` (itself included).
  std::vector<const ui::LaidOutGraphic*> drawnUnder(const SceneObject* root) const {
    // Collects pointers rather than copies, in the order of the layout, and gives an empty list
    // for a null root.
    std::vector<const ui::LaidOutGraphic*> out;
    for (const ui::LaidOutCanvas& c : canvases)
      for (const ui::LaidOutGraphic& g : c.graphics) {
        // What reaches the screen is the colour's alpha times the fade's. Either being zero makes
        // the graphic invisible, and an invisible one can neither overlap nor be covered.
        const float alpha = g.graphic->color.a * g.graphic->crossFadeAlpha();
        if (alpha > 0.0f && under(g.object, root)) out.push_back(&g);
      }
    return out;
  }

  // The rectangle an object takes on screen: its own graphic's, else everything drawn under it.
  std::optional<UiRect> rectOf(const SceneObject* o) const {
    // An object with a graphic of its own is measured by that alone, even if a child sticks out of
    // it or the graphic is transparent. A mere group has none and takes the span of what is drawn
    // below it.
    for (const ui::LaidOutCanvas& c : canvases)
      for (const ui::LaidOutGraphic& g : c.graphics)
        if (g.object == o) return g.bounds;
    // Stays empty when nothing is drawn there, which callers report as a failure instead of
    // comparing an empty rectangle.
    std::optional<UiRect> all;
    for (const ui::LaidOutGraphic* g : drawnUnder(o)) all = all ? united(*all, g->bounds) : g->bounds;
    return all;
  }

  // Expands "X/*" into X's drawn children.
  std::vector<std::string> expand(const std::vector<std::string>& paths) const {
    std::vector<std::string> out;
    for (const std::string& p : paths) {
      if (p.size() > 2 && p.compare(p.size() - 2, 2, "/*") == 0) {
        SceneObject* parent = find(p.substr(0, p.size() - 2));
        // A mistyped parent is reported and skipped; ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(parent, nullptr) << p;
        if (parent == nullptr) continue;
        for (SceneObject* child : parent->children())
          if (child->activeInHierarchy() && !drawnUnder(child).empty()) out.push_back(pathOf(*child));
      } else {
        out.push_back(p);
      }
    }
    // Hidden and undrawn children are left out above, as the caller fails on a part without a
    // rectangle. This also means the layout must be current before expanding.
    return out;
  }
};

// Runs each case at each window size: open the screens, lay them out, then check in turn that the
// parts lie on their panel, are apart from each other, hold their text and keep clear of the
// banners. Geometry faults are reported with EXPECT so that one run lists them together, while a
// path that is missing stops the test.
TEST_F(ScreenLayout, ControlsStayApartOnTheirPanelsAndClearOfTheBanners) {
  // Done before the first case, since it loads the ads scene and each case then loads its own.
  takeBannerSlots();
  struct Size {
    int w, h;
  };
  // Two windows in 4:3 and two in 16:9. Only 800x600 is lower than 720, so it is the one that gets
  // the reduced banner check below.
  const Size sizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}};
  for (const ScreenCase& c : cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(loadShipped(c.scene));
    for (const std::string& name : c.spawn) {
      TemplateRef dialog;
      // Dialogs are found by template name and spawned as their own roots, which is why their
      // paths in the table begin with the dialog's name.
      dialog.file = Ref<Template>(Assets::find<Template>(name));
      ASSERT_TRUE(dialog.live()) << name;
      ASSERT_NE(world.spawn(dialog), nullptr) << name;
    }
    // Opened from the front of the list, so a page comes after the dialog it belongs to.
    for (const std::string& path : c.show) {
      SceneObject* o = find(path);
      ASSERT_NE(o, nullptr) << path;
      o->setActive(true);
    }
    for (const std::string& path : c.hide) {
      SceneObject* o = find(path);
      ASSERT_NE(o, nullptr) << path;
      o->setActive(false);
    }
    for (const Size& s : sizes) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
      world.setScreenSize(s.w, s.h);
      // Laid out again for each size, after the size is set; the rectangles of the size before no
      // longer apply.
      canvases = ui::layoutWorld(world);
      const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
      const UiRect screen{{0.0f, 0.0f}, {w, h}};
      std::optional<UiRect> panel = screen;
      // The panel's own background is what counts. A path that finds nothing leaves this empty and
      // is caught by the assertion that follows.
      if (!c.panel.empty()) panel = rectOf(find(c.panel));
      ASSERT_TRUE(panel) << c.panel << " is not drawn";

      // Expanded at each size, as it depends on what the present layout draws.
      const std::vector<std::string> parts = expand(c.parts);
      std::vector<UiRect> rects;
      for (const std::string& path : parts) {
        SceneObject* o = find(path);
        ASSERT_NE(o, nullptr) << path;
        std::optional<UiRect> r = rectOf(o);
        ASSERT_TRUE(r) << path << " is not drawn";
        // Kept in step with parts: entry i of one belongs to entry i of the other, which the pair
        // check relies on.
        rects.push_back(*r);
        EXPECT_TRUE(inside(*r, *panel)) << path << " " << describe(*r) << " leaves " << describe(*panel);
      }
      // Starting the inner loop at i + 1 compares a pair once and no part with itself; the eight
      // parts of the first case make 28 pairs.
      for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
          EXPECT_TRUE(apart(rects[i], rects[j]))
              << parts[i] << " " << describe(rects[i]) << " overlaps " << parts[j] << " " << describe(rects[j]);

      // Text stays in its box (a label running out of it slides under its neighbours).
      for (const std::string& path : parts) {
        // Goes through the labels below a part as well, so text on a button is checked though only
        // the button is listed.
        for (const ui::LaidOutGraphic* g : drawnUnder(find(path))) {
          std::optional<GlyphLayout> text = glyphsOf(*g);
          if (!text) continue;
          for (const GlyphQuad& q : text->quads) {
            // Compared in the label's own pixels, where its box starts at zero, so scale and turn
            // on screen play no part. The slack is 1.5 pixels here instead of the usual half.
            if (inside({q.min, q.max}, {Vec2(0.0f), text->box}, 1.5f)) continue;
            // The cast holds because glyphsOf() gives a result for labels only.
            ADD_FAILURE() << pathOf(*g->object) << ": \"" << static_cast<const Text*>(g->graphic)->text
                          << "\" runs out of its box";
            // One report for a label is enough; the remaining glyphs would repeat it.
            break;
          }
        }
      }

      // Under each banner of the screen: nothing but backdrops that fill the whole screen. A window
      // under 720 pixels high shows ads a point to the pixel, a larger share of it: there the
      // elements named one by one (headings, the clock) stay clear of the top banner, the rest
      // of each screen from 1024x768 up.
      const bool small = s.h < 720;
      for (Banner b : c.banners) {
        // At 800x600 the large banner is not checked at all, only the top one.
        if (small && b != Banner::Top) continue;
        const UiRect banner = bannerRect(b, w, h);
        for (const std::string& path : c.clear) {
          const bool all = path.size() > 3 && path.compare(path.size() - 3, 3, "/**") == 0;
          if (small && all) continue;
          SceneObject* o = find(all ? path.substr(0, path.size() - 3) : path);
          ASSERT_NE(o, nullptr) << path;
          const std::vector<const ui::LaidOutGraphic*> drawn = drawnUnder(o);
          // An element named on its own has to be visible, or its check would pass for nothing. A
          // whole tree may be empty, for instance a result screen while driving.
          ASSERT_TRUE(all || !drawn.empty()) << path << " is not drawn";
          for (const ui::LaidOutGraphic* g : drawn) {
            if (all && inside(screen, g->bounds)) continue;  // a backdrop
            // For a label this is the span of its letters, for other graphics the rectangle.
            const UiRect cover = coverOf(*g);
            EXPECT_TRUE(apart(cover, banner)) << pathOf(*g->object) << " " << describe(cover) << " is under the "
                                              << (b == Banner::Top ? "top" : "large") << " banner " << describe(banner);
          }
        }
      }
    }
  }
}

// The mirror is a camera drawing into a corner of the screen, framed on the
// interface: the frame must hold the view and leave it clear (a filled frame
// washed it out), and nothing else of the driving screen may lie over it.
TEST_F(ScreenLayout, TheRearViewDrawsInsideAClearFrame) {
  ASSERT_TRUE(loadShipped("GamePlay"));
  // Opens the controls that may share the screen with the mirror, so an overlap with them would
  // show.
  for (const char* path : {"GameplayCanvas/HUD/CollectiblePanel", "GameplayCanvas/HUD/SteeringBtn",
                           "GameplayCanvas/HUD/ArrowBtn", "VCX Car Controls C/WheelSteering"})
    find(path)->setActive(true);
  // Frame and camera of one vehicle carry the same number, 0 to 4.
  for (int v = 0; v < 5; ++v) {
    SCOPED_TRACE("vehicle " + std::to_string(v));
    SceneObject* frame = find("GameplayCanvas/HUD/RearViewFrame" + std::to_string(v));
    SceneObject* cameraObject = find("RearCameras/RearCamera" + std::to_string(v));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(cameraObject, nullptr);
    auto* camera = cameraObject->getComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    frame->setActive(true);
    for (auto [w, h] : {std::pair{1024.0f, 768.0f}, {1280.0f, 720.0f}, {1920.0f, 1080.0f}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      world.setScreenSize(static_cast<int>(w), static_cast<int>(h));
      canvases = ui::layoutWorld(world);
      // The camera's rectangle is given in shares of the window as x, y, width and height, the
      // last two in z and w. With x 0.4 and z 0.2 in a window 1280 wide, the view runs from 512 to
      // 768.
      const UiRect view{{camera->rect.x * w, camera->rect.y * h},
                        {(camera->rect.x + camera->rect.z) * w, (camera->rect.y + camera->rect.w) * h}};
      std::optional<UiRect> framed = rectOf(frame);
      ASSERT_TRUE(framed);
      // Together with the next check this bounds the frame from both sides: not smaller than the
      // view, and at most 12 pixels and the slack beyond it.
      EXPECT_TRUE(inside(view, *framed)) << "view " << describe(view) << " frame " << describe(*framed);
      // The border is thin: the frame is the view and a few pixels round it.
      EXPECT_TRUE(inside(*framed, {view.min - Vec2(12.0f), view.max + Vec2(12.0f)})) << describe(*framed);
      for (const ui::LaidOutCanvas& c : canvases) {
        for (const ui::LaidOutGraphic& g : c.graphics) {
          // Graphics that are invisible or only touch the view cannot hide it.
          if (g.graphic->color.a * g.graphic->crossFadeAlpha() <= 0.0f || apart(g.bounds, view)) continue;
          // The frame itself must lie over the view, so it is judged by its picture instead: the
          // middle has to be see-through.
          if (g.object == frame) {
            auto* image = dynamic_cast<const Image*>(g.graphic);
            ASSERT_NE(image, nullptr);
            Sprite* sprite = image->sprite.tryGet();
            ASSERT_NE(sprite, nullptr) << "a frame without a sprite is a filled rectangle";
            // Position of the middle pixel in a list of four bytes a pixel, stored row by row. For
            // 64 by 32 it is (16 * 64 + 32) * 4 = 4224, and the alpha looked at below is three
            // bytes on.
            const std::size_t middle =
                (static_cast<std::size_t>(sprite->height() / 2) * static_cast<std::size_t>(sprite->width()) +
                 static_cast<std::size_t>(sprite->width() / 2)) *
                4;
            EXPECT_EQ(sprite->pixels()[middle + 3], 0) << "the frame's sprite fills its middle";
            continue;
          }
          ADD_FAILURE() << pathOf(*g.object) << " " << describe(g.bounds) << " lies over the rear view "
                        << describe(view);
        }
      }
    }
    // Switched off again, or this frame would count as a foreign graphic over the next vehicle's
    // view.
    frame->setActive(false);
  }
}

// The direction arrow turns as one shape: a head turned against its shaft
// looked kinked off it whenever the target was not straight ahead.
TEST_F(ScreenLayout, TheDirectionArrowTurnsInOnePiece) {
  ASSERT_TRUE(loadShipped("GamePlay"));
  auto* guidance = world.find<game::Guidance>(true);
  ASSERT_NE(guidance, nullptr);
  SceneObject* arrow = guidance->arrow.tryGet();
  ASSERT_NE(arrow, nullptr);
  // One window size is enough, since only directions and offsets from the axis are compared.
  world.setScreenSize(1280, 720);
  // Both sides, straight ahead and straight behind; 180 is where an angle can come back with the
  // other sign.
  for (float bearing : {0.0f, 30.0f, 90.0f, 135.0f, -60.0f, 180.0f}) {
    SCOPED_TRACE("bearing " + std::to_string(bearing));
    // A positive turn about z goes counter-clockwise, while a bearing counts clockwise, hence the
    // minus.
    arrow->setEulerAngles(Vec3(0.0f, 0.0f, -bearing));
    canvases = ui::layoutWorld(world);
    const std::vector<const ui::LaidOutGraphic*> parts = drawnUnder(arrow);
    ASSERT_FALSE(parts.empty());
    const ElementFrame turned = ui::frameOf(*arrow);
    const Vec2 centre = turned.screenPoint(turned.rect.center());
    // The middle of the upper edge, taken through the turned frame; from the centre to here is the
    // way the arrow points.
    const Vec2 tip = turned.screenPoint({turned.rect.center().x, turned.rect.max.y});
    // Screen y grows upwards; a target to the right (positive bearing) turns the tip clockwise.
    const float pointing = glm::degrees(std::atan2(tip.x - centre.x, tip.y - centre.y));
    // remainder() takes out full turns, so -180 measured for a bearing of 180 gives a difference
    // of 0 and not 360.
    EXPECT_NEAR(std::remainder(pointing - bearing, 360.0f), 0.0f, 0.1f);
    for (const ui::LaidOutGraphic* g : parts) {
      const Vec2 axis = glm::normalize(Vec2(g->frame.toScreen[1]));
      const Vec2 arrowAxis = glm::normalize(Vec2(turned.toScreen[1]));
      // For two directions of length one this is 1 only when they agree; a part turned right round
      // would give -1.
      EXPECT_NEAR(glm::dot(axis, arrowAxis), 1.0f, 1e-4f) << pathOf(*g->object) << " is turned against the arrow";
      const Vec2 at = g->frame.screenPoint(g->frame.rect.center()) - centre;
      // How far the part's centre lies to the side of the arrow's axis, in pixels, as the axis has
      // length one. Moving along the axis does not change it, so head and shaft may sit at
      // different heights.
      EXPECT_NEAR(at.x * arrowAxis.y - at.y * arrowAxis.x, 0.0f, 0.5f) << pathOf(*g->object) << " is off the axis";
    }
  }
}

// The rate-us visit of a fresh launch also raises the app-open card, whose 0.9 s
// runs on game time that the dialog slows a thousandfold: the card stood in
// front of the question for a quarter of an hour. The answer must be reachable.
TEST_F(ScreenLayout, TheRateUsAnswerIsReachableOverTheAppOpenCard) {
  ASSERT_TRUE(loadShipped("MainMenu"));
  // Spawns a template by name and returns the new root; a name without a template fails the
  // expectation here.
  auto spawn = [&](const std::string& name) {
    TemplateRef t;
    t.file = Ref<Template>(Assets::find<Template>(name));
    EXPECT_TRUE(t.live()) << name;
    return world.spawn(t);
  };
  SceneObject* managers = spawn("AdsManager");
  ASSERT_NE(managers, nullptr);
  SceneObject* card = world.findByPath("AdsManager/AdsCanvas/AppOpenAdDialog");
  ASSERT_NE(card, nullptr);
  // Opened by hand, so the test need not wait for a launch that raises both the card and the
  // question.
  card->setActive(true);
  // Spawned after the card is up, the situation in which the card stood in front.
  SceneObject* dialog = spawn("RateUsDialog");
  ASSERT_NE(dialog, nullptr);
  world.setScreenSize(1280, 720);
  for (const char* button : {"RateUsDialog/Panel/No", "RateUsDialog/Panel/Yes"}) {
    SCOPED_TRACE(button);
    SceneObject* target = world.findByPath(button);
    ASSERT_NE(target, nullptr);
    canvases = ui::layoutWorld(world);
    std::optional<UiRect> r = rectOf(target);
    ASSERT_TRUE(r);
    // The object that a press at the middle of the button would reach, after whatever lies in
    // front has been considered.
    SceneObject* hit = UiEventSystem::of(world).hitTest(r->center());
    bool onButton = false;
    // The hit may be a child such as the button's label, so the button is looked for among the
    // parents too. Hitting nothing leaves the answer false.
    for (SceneObject* o = hit; o != nullptr; o = o->parent()) onButton = onButton || o == target;
    EXPECT_TRUE(onButton) << "a press lands on " << (hit ? hit->name() : std::string("nothing"));
  }
}

}  // namespace
}  // namespace sr::test
