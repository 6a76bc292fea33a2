// The siren lights, the horn button and the first-level intro.
#include <cstdint>
#include <optional>

#include "engine/audio/audio_clip.h"
#include "engine/core/asset.h"
#include "engine/render/material.h"
#include "engine/ui/event_system.h"
#include "engine/physics/collider.h"
#include "game/core/prefs_keys.h"
#include "game/gameplay/BusAnimation.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/HornHandler.h"
#include "game/gameplay/PoliceBusAnimation.h"
#include "game/gameplay/PoliceSiren.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

// Runs small scenes written as JSON text through the game world and watches what the siren, horn
// and intro components do to materials, audio and object activity. Each test loads a scene, lets
// frames or seconds pass, then reads the world and the captured log lines. Stored settings and
// named assets go in before the load, because the components pick them up as the scene starts. The
// last two tests use shipped content instead of inline scenes, so a change in the data alone can
// fail them.
const Color kRed{1.0f, 0.1f, 0.1f, 1.0f};
const Color kBlue{0.1f, 0.3f, 1.0f, 1.0f};
const Color kDark{0, 0, 0, 1};

// Warnings pass, so a scene that is expected to warn, such as the bus with one material, can still
// go through this check.
bool noErrors(const std::vector<LogLine>& lines) {
  return std::none_of(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; });
}

// Compares without a tolerance: the siren must carry the colours over unchanged, so a dimmed or
// blended one counts as different.
bool same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The materials are registered as assets before a scene is loaded, so the scene text can refer to
// them by name while the test keeps pointers to the same objects. The pointers do not own them;
// the asset registry does. The siren pointer stays null until loadBus has run.
struct Siren : GameWorld {
  Material* left = nullptr;
  Material* right = nullptr;
  game::PoliceSiren* siren = nullptr;

  Siren() {
    left = Assets::add(std::make_shared<Material>("t_siren_left", Shader::find("Standard"))).get();
    right = Assets::add(std::make_shared<Material>("t_siren_right", Shader::find("Standard"))).get();
    left->setColor("_Color", kRed);
    right->setColor("_Color", kBlue);
    // Left glowing by an earlier run: the first frame must put it out.
    left->setColor("_EmissionColor", kRed);
  }
  // Takes the material list as JSON text so that a test can pass a shorter one. One frame runs
  // before the tests look at the lights, which gives the siren its chance to put out the glow left
  // by the constructor.
  void loadBus(const std::string& materials = R"([{"asset": "t_siren_left"}, {"asset": "t_siren_right"}])") {
    ASSERT_TRUE(loadText("S", R"({"scene": "S", "objects": [{"name": "Bus", "components": [
        {"type": "PoliceSiren", "siren": )" +
                                  materials + "}]}]}"));
    frames(1);
    EXPECT_TRUE(noErrors(lines));
    siren = world.find<game::PoliceSiren>();
  }
  // Both lights glowing in their own colours, or both dark; nullopt for anything else.
  std::optional<bool> glowing() const {
    // An empty optional equals neither true nor false, so a single lit light or a wrong colour
    // fails the expectation whichever state the test asks for.
    const Color l = left->getColor("_EmissionColor");
    const Color r = right->getColor("_EmissionColor");
    if (same(l, kRed) && same(r, kBlue)) return true;
    if (same(l, kDark) && same(r, kDark)) return false;
    return std::nullopt;
  }
  void frameAt(double seconds) { advance(seconds); }
};

TEST_F(Siren, DarkAtFirstThenBothFlashTogetherEveryPointTwoSeconds) {
  loadBus();
  EXPECT_EQ(glowing(), false);
  EXPECT_TRUE(same(left->getColor("_Color"), kRed)) << "the base colour is only read";
  siren->PlaySiren();
  // Sampled in the middle of each 0.2 s half-period.
  const bool expected[] = {false, true, false, true, false, true};
  for (int i = 0; i < 6; ++i) {
    // The first step is half as long as the others, which puts the samples at 0.1, 0.3, 0.5 s and
    // so on. Each lies 0.1 s from the nearest switch, so frame rounding cannot tip a sample into
    // the neighbouring half-period.
    advance(i == 0 ? 0.1 : 0.2);
    EXPECT_EQ(glowing(), expected[i]) << "at " << 0.1 + 0.2 * i << " s";
  }
}

TEST_F(Siren, StopPutsTheLightsOutAtOnceAndARestartBeginsDark) {
  loadBus();
  siren->PlaySiren();
  advance(0.3);
  ASSERT_EQ(glowing(), true);
  // Stopped at 0.3 s, in the middle of a lit half-period, and checked with no frame in between:
  // StopSiren has to darken the materials itself and cannot leave it to the next update.
  siren->StopSiren();
  EXPECT_EQ(glowing(), false);
  advance(1.0);
  EXPECT_EQ(glowing(), false) << "the flashing ended";
  siren->PlaySiren();
  // The restart counts from its own beginning: dark at 0.1 s, lit at 0.3 s, just as after the
  // first PlaySiren.
  advance(0.1);
  EXPECT_EQ(glowing(), false);
  advance(0.2);
  EXPECT_EQ(glowing(), true);
}

TEST_F(Siren, PausedGameHoldsTheLights) {
  loadBus();
  siren->PlaySiren();
  advance(0.3);
  ASSERT_EQ(glowing(), true);
  world.setTimeScale(0.001);
  // At a scale of 0.001 these 20 s add only 0.02 s of game time, from 0.30 to 0.32, still inside
  // the lit half-period that ends at 0.4. The 0.2 s at normal speed then reach 0.52, which is
  // dark. Waits counted in real time would switch the lights many times here.
  advance(20.0);
  EXPECT_EQ(glowing(), true) << "each wait lasts 200 s of real time";
  world.setTimeScale(1.0);
  advance(0.2);
  EXPECT_EQ(glowing(), false);
}

TEST_F(Siren, DeactivatingTheVehicleEndsTheFlashing) {
  loadBus();
  siren->PlaySiren();
  advance(0.1);
  find("Bus")->setActive(false);
  find("Bus")->setActive(true);
  // Had the flashing survived the deactivation, 1.1 s would fall in the lit half-period from 1.0
  // to 1.2 s, so darkness here shows that it ended and that reactivating the bus does not resume
  // it.
  advance(1.0);
  EXPECT_EQ(glowing(), false);
}

TEST_F(Siren, TooFewMaterialsFlashWhatIsThereWithOneWarning) {
  // With one material in the list the pair check of glowing() does not apply, so the left material
  // is read directly. The siren must still light it and put it out.
  loadBus(R"([{"asset": "t_siren_left"}])");
  EXPECT_TRUE(logged("PoliceSiren on Bus: 1 of the 2 siren materials are set"));
  siren->PlaySiren();
  advance(0.3);
  EXPECT_TRUE(same(left->getColor("_EmissionColor"), kRed));
  siren->StopSiren();
  EXPECT_TRUE(same(left->getColor("_EmissionColor"), kDark));
}

// --- the horn button ---

TEST_F(GameWorld, HornButtonLogsItsPressAndReleaseAndTheBindingsPlayTheHorn) {
  Assets::add(std::make_shared<AudioClip>("t_horn", 8000, 1, std::vector<std::int16_t>(8000, 900)));
  ASSERT_TRUE(loadText("S", R"({"scene": "S", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [{"name": "Horn", "components": [
      {"type": "Image"},
      {"type": "Button", "onPointerDown": [{"target": "Canvas/Horn", "op": "PlayHornSound"}],
                         "onPointerUp": [{"target": "Canvas/Horn", "op": "StopHornSound"}]},
      {"type": "AudioSource", "clip": {"asset": "t_horn"}},
      {"type": "HornHandler"}]}]}]})"));
  frames(1);
  // This check has to come before the press, because the press is itself logged at error level and
  // would fail it.
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; }))
      << "the scene loads cleanly";
  SceneObject* horn = find("Canvas/Horn");
  auto* handler = horn->getComponent<game::HornHandler>();
  // The scene data gives HornHandler no sound, so by the end of the first frame the handler must
  // have found the AudioSource on its own object.
  EXPECT_EQ(handler->HornSound.tryGet(), horn->getComponent<AudioSource>());
  AudioModule::of(world)->system().mark();
  ui::pressAndRelease(*horn);
  frames(1);
  EXPECT_EQ(logCount("OnPointerDown"), 1);
  // The release text is spelled with a lower-case "up", unlike the press text, and the test looks
  // for it in that form.
  EXPECT_EQ(logCount("OnPointerup"), 1);
  const auto down =
      std::find_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.text == "OnPointerDown"; });
  EXPECT_EQ(down->level, LogLevel::Error) << "the press is traced at error level";
  // By now the release has already silenced the source, so the start count is what proves that the
  // horn sounded at all.
  EXPECT_EQ(AudioModule::of(world)->system().startCount("t_horn"), 1) << "the press binding started it";
  EXPECT_FALSE(horn->getComponent<AudioSource>()->isPlaying()) << "the release binding stopped it";
  handler->PlayHornSound();
  EXPECT_EQ(AudioModule::of(world)->system().startCount("t_horn"), 2);
  EXPECT_TRUE(horn->getComponent<AudioSource>()->isPlaying());
  handler->StopHornSound();
  EXPECT_FALSE(horn->getComponent<AudioSource>()->isPlaying());
}

// --- the intro animation ---

const char* kIntroChoice = R"({"scene": "GamePlay", "objects": [
  {"name": "Intro0", "active": false}, {"name": "Intro1", "active": false}, {"name": "Intro2", "active": false},
  {"name": "Chooser", "components": [{"type": "BusAnimation",
      "anim": [{"ref": "Intro0"}, {"ref": "Intro1"}, {"ref": "Intro2"}]}]}]})";

TEST_F(GameWorld, IntroRunsOnlyOnTheFirstLevelOfTheStoredEnvironment) {
  // An empty environment means that the key is not stored, which must read as environment 0. In
  // the level 0 rows the keys of other environments hold 4, so reading the wrong key is noticed:
  // for "track, level 0" only SelectedLevelNew is 0, and Intro1 must run. An unknown environment
  // chooses no intro and leaves the level number at -1, even though all three level keys hold 0.
  struct Case {
    const char* what;
    std::optional<int> environment;
    int selectedLevel, selectedLevelNew, selectedLevelNew2;
    int activeIntro;  // -1: none
    int levelNo;
  };
  const Case cases[] = {
      {"fresh install", std::nullopt, 0, 0, 0, 0, 0}, {"village, level 0", 0, 0, 4, 4, 0, 0},
      {"track, level 0", 1, 4, 0, 4, 1, 0},           {"terrain, level 0", 2, 4, 4, 0, 2, 0},
      {"village, level 3", 0, 3, 0, 0, -1, 3},        {"track, level 3", 1, 0, 3, 0, -1, 3},
      {"environment 5", 5, 0, 0, 0, -1, -1},          {"environment -1", -1, 0, 0, 0, -1, -1},
  };
  for (const Case& k : cases) {
    // Each case gets its own store, so a key written by one row cannot reach the next. The store
    // is declared before the scope and therefore outlives it, as destruction runs in reverse
    // order.
    MemoryPrefStore store;
    Prefs::Scope scope(store);
    if (k.environment) store.setInt("EnvironmentType", *k.environment);
    store.setInt("SelectedLevel", k.selectedLevel);
    store.setInt("SelectedLevelNew", k.selectedLevelNew);
    store.setInt("SelectedLevelNew2", k.selectedLevelNew2);
    ASSERT_TRUE(loadText("GamePlay", kIntroChoice));
    EXPECT_TRUE(noErrors(lines)) << k.what;
    // No frame has run since the load, so the choice must already be made while the scene is
    // loading.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(find("Intro" + std::to_string(i))->activeSelf(), i == k.activeIntro) << k.what << ", intro " << i;
    }
    auto* chooser = world.find<game::BusAnimation>();
    EXPECT_EQ(readPath(*chooser, "currentLevelNo").number(), k.levelNo) << k.what;
  }
}

TEST_F(GameWorld, IntroChoiceWithoutAnEntryForTheEnvironmentWarns) {
  prefs.setInt("EnvironmentType", 2);
  ASSERT_TRUE(loadText("GamePlay", R"({"scene": "GamePlay", "objects": [{"name": "Intro0", "active": false},
    {"name": "Chooser", "components": [{"type": "BusAnimation", "anim": [{"ref": "Intro0"}]}]}]})"));
  EXPECT_TRUE(logged("BusAnimation on Chooser: no intro animation for environment 2 (anim has 1 entries)"));
  // The missing entry is not replaced by the first one: with environment 2 and a single entry,
  // Intro0 stays off.
  EXPECT_FALSE(find("Intro0")->activeSelf());
}

// Two scripted vehicles on paths of two waypoints each, standing still so
// the test decides when each arrives.
std::string introScene(const std::string& splines, bool withControls = true) {
  // Builds the scene from pieces so that a test can vary the follower list and leave out the
  // controls object. Both vehicles share the waypoints A0 and A1, 10 m apart, and have "playing"
  // off. The component gets no reference to the controls, so it has to find them by name.
  return std::string(R"({"scene": "GamePlay", "objects": [)") +
         (withControls ? R"({"name": "VCX Car Controls C"},)" : "") + R"(
    {"name": "BlackOut", "active": false},
    {"name": "A0", "position": [0, 0, 0]}, {"name": "A1", "position": [0, 0, 10]},
    {"name": "Intro", "components": [{"type": "PoliceBusAnimation", "splines": )" +
         splines + R"(,
        "BlackOut": {"ref": "BlackOut"}}],
      "children": [
        {"name": "CarA", "components": [{"type": "WaypointFollower", "playing": false, "waypoints": [{"ref": "A0"}, {"ref": "A1"}]}]},
        {"name": "CarB", "components": [{"type": "WaypointFollower", "playing": false, "waypoints": [{"ref": "A0"}, {"ref": "A1"}]}]}]}]})";
}
// The order matters: CarA is splines[0] and CarB is splines[1], and arrivals are counted from the
// front.
const char* kTwoCars = R"([{"ref": "Intro/CarA"}, {"ref": "Intro/CarB"}])";

struct Intro : GameWorld {
  void load(const std::string& scene) {
    ASSERT_TRUE(loadText("GamePlay", scene));
    frames(1);
    EXPECT_TRUE(noErrors(lines));
  }
  WaypointFollower* car(const char* name) {
    return find(std::string("Intro/") + name)->getComponent<WaypointFollower>();
  }
  // The search includes inactive objects, because the intro switches its own object off when it
  // ends and the counter is still read after that.
  int counter() { return static_cast<int>(readPath(*world.find<game::PoliceBusAnimation>(true), "counter").number()); }
  bool ended() { return !find("Intro")->activeSelf(); }
};

TEST_F(Intro, ControlsHideUntilEveryFollowerHasArrivedInListOrder) {
  load(introScene(kTwoCars));
  SceneObject* controls = find("VCX Car Controls C");
  EXPECT_FALSE(controls->activeSelf());
  // The scene data leaves Obj unset, so this shows that the component filled it with the object it
  // found and hid.
  EXPECT_EQ(world.find<game::PoliceBusAnimation>()->Obj.tryGet(), controls);
  // The second arrives first: it goes, but is not counted yet.
  car("CarB")->currentWaypoint = 1;
  // Index 1 is the last of the two waypoints, so setting it makes CarB count as having arrived.
  // The counter stops at the first entry that has not arrived, here CarA, and stays at 0 however
  // many frames pass.
  frames(1);
  EXPECT_FALSE(find("Intro/CarB")->activeSelf());
  EXPECT_EQ(counter(), 0);
  EXPECT_FALSE(ended());
  frames(3);
  EXPECT_EQ(counter(), 0);
  // The first arrives: both are counted in that frame and the intro ends.
  car("CarA")->currentWaypoint = 1;
  frames(1);
  // Once CarA arrives the count runs on past it to CarB in the same frame, from 0 to 2, which
  // equals the list length and ends the intro.
  EXPECT_EQ(counter(), 2);
  EXPECT_TRUE(ended());
  EXPECT_TRUE(find("BlackOut")->activeSelf());
  EXPECT_TRUE(controls->activeSelf());
}

TEST_F(Intro, AnEmptyListEndsOnTheFirstFrame) {
  // With no entries the count of 0 already equals the list length, so the controls are hidden and
  // brought back within the single frame that load runs.
  load(introScene("[]"));
  EXPECT_TRUE(ended());
  EXPECT_TRUE(find("BlackOut")->activeSelf());
  EXPECT_TRUE(find("VCX Car Controls C")->activeSelf());
}

TEST_F(Intro, ScriptedVehiclesDriveTheirPathsToTheEnd) {
  load(introScene(kTwoCars));
  car("CarA")->Play();
  car("CarB")->Play();
  // After 1 s the cars are about halfway along; the 10 m take 2 s, so the check at 3 s leaves a
  // second to spare.
  advance(1.0);
  EXPECT_FALSE(ended());
  EXPECT_FALSE(find("VCX Car Controls C")->activeSelf());
  advance(2.0);  // 10 m at 5 m/s
  EXPECT_TRUE(ended());
  EXPECT_TRUE(find("VCX Car Controls C")->activeSelf());
}

TEST_F(Intro, WithoutTheControlsObjectTheIntroStillEndsWithAWarning) {
  ASSERT_TRUE(loadText("GamePlay", introScene("[]", false)));
  frames(1);
  EXPECT_TRUE(logged("PoliceBusAnimation on Intro: no active object named \"VCX Car Controls C\" to hide"));
  // A missing controls object costs a warning but does not hold up the ending, and the blackout is
  // still shown.
  EXPECT_TRUE(ended());
  EXPECT_TRUE(find("BlackOut")->activeSelf());
}

TEST_F(Intro, AFollowerThatIsGoneCountsAsArrived) {
  load(introScene(kTwoCars));
  // Destroying CarA empties slot 0 but keeps it in the list. If an empty slot did not count as
  // arrived, the counter would wait there and never reach CarB.
  world.destroy(find("Intro/CarA"));
  car("CarB")->currentWaypoint = 1;
  frames(2);
  EXPECT_TRUE(ended());
  EXPECT_TRUE(logged("PoliceBusAnimation on Intro: splines[0] is empty; counted as arrived"));
}

// The shipped intro: each environment's opening runs to its end.
TEST_F(GameWorld, ShippedIntroOfEachEnvironmentEndsWithTheControlsBack) {
  // The order follows the stored EnvironmentType values 0, 1 and 2, as the loop index serves as
  // both.
  const char* intros[] = {"VillageIntro", "TrackIntro", "TerrainIntro"};
  for (int e = 0; e < 3; ++e) {
    MemoryPrefStore store;
    Prefs::Scope scope(store);
    store.setInt("EnvironmentType", e);
    ASSERT_TRUE(loadShipped("Showcase"));
    world.content().addScene("IntroCheck", R"({"scene": "IntroCheck", "objects": [
        {"name": "VCX Car Controls C"}, {"name": "Intro", "template": "IntroAnimations"}]})");
    // Drops what the first shipped scene logged, so the error check below judges the small scene
    // with the intro template alone.
    lines.clear();
    ASSERT_TRUE(world.loadSceneNow("IntroCheck"));
    frames(1);
    // The test world has no render assets, so the vehicles' models are missing; nothing else may be.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const LogLine& l) {
      return l.level == LogLevel::Error &&
             l.text.find("component \"ModelInstance\", field \"model\"") == std::string::npos;
    })) << intros[e];
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(find(std::string("Intro/") + intros[i])->activeSelf(), i == e) << intros[e];
    }
    EXPECT_FALSE(find("VCX Car Controls C")->activeSelf()) << intros[e];
    // The two waits bracket the length of each opening: it must still run shortly after 3 s and be
    // over shortly after 7 s.
    advance(3.0);
    EXPECT_TRUE(find(std::string("Intro/") + intros[e])->activeSelf()) << intros[e] << ": still driving";
    advance(4.0);
    EXPECT_FALSE(find(std::string("Intro/") + intros[e])->activeSelf()) << intros[e] << ": over";
    EXPECT_TRUE(find("Intro/BlackOut")->activeSelf()) << intros[e];
    EXPECT_TRUE(find("VCX Car Controls C")->activeSelf()) << intros[e];
  }
}

// The opening race of each map's first level starts ahead of the player's bus
// and drives away from it: no scripted car stands in or passes through the bus.
TEST_F(GameWorld, TheShippedIntroCarsStayClearOfTheBus) {
  const char* intros[] = {"VillageIntro", "TrackIntro", "TerrainIntro"};
  for (int e = 0; e < 3; ++e) {
    SCOPED_TRACE(intros[e]);
    game::keys::EnvironmentType.set(e);
    // The openings run on level 0 only, so the level of the environment under test is set to it
    // explicitly.
    game::environmentKeysOrTerrain(e).selectedLevel.set(0);
    game::keys::SelectedVehicle.set(0);
    game::keys::FreeMode.set(0);
    ASSERT_TRUE(loadShipped("GamePlay"));
    frames(2);
    auto* gc = world.find<game::GameController>(true);
    ASSERT_NE(gc, nullptr);
    SceneObject* bus = gc->vehicle();
    ASSERT_NE(bus, nullptr);
    // The bus's nose: the front of its furthest box, in its own forward axis.
    const Vec3 origin = bus->position();
    const Vec3 ahead = bus->forward();
    float nose = 0.0f;
    for (auto* box : bus->getComponentsInChildren<BoxCollider>(true)) {
      SceneObject& o = box->object();
      // Takes the middle of the box's front face in world space and projects it onto the bus's
      // forward axis. With the bus at the origin, a box object 2 m ahead with a centred box 8 m
      // long gives 2 + 4 = 6 m. Boxes behind the origin cannot pull the result below the starting
      // 0.
      const Vec3 front = o.position() + o.rotation() * (box->center + Vec3(0, 0, box->size.z * 0.5f));
      nose = std::max(nose, glm::dot(front - origin, ahead));
    }
    // Guards the measurement: if no suitable collider were found the nose would stay at 0, and the
    // clearance below would come out too large.
    ASSERT_GT(nose, 5.0f);
    SceneObject* intro = find(std::string("IntroAnimations/") + intros[e]);
    ASSERT_TRUE(intro && intro->activeInHierarchy());
    float closest = 1e9f;
    // The frame limit keeps a race that never finishes from hanging the test; the check after the
    // loop then reports it.
    for (int frame = 0; frame < 600 && intro->activeInHierarchy(); ++frame) {
      for (const char* car : {"Suspect", "Police1", "Police2"}) {
        SceneObject* o = find(std::string("IntroAnimations/") + intros[e] + "/" + car);
        // The gap is signed and measured along the bus's forward axis alone: with the nose at 6 m,
        // a car centre 12.5 m ahead gives 6.5, and one level with the bus's origin gives -6.
        // Sideways distance does not count in its favour. The smallest gap over all frames is
        // kept.
        if (o && o->activeInHierarchy()) closest = std::min(closest, glm::dot(o->position() - origin, ahead) - nose);
      }
      frames(1);
    }
    EXPECT_FALSE(intro->activeInHierarchy()) << "the race ends";
    // A car reaches some 2.5 m behind its own centre.
    EXPECT_GT(closest, 3.0f) << "the nearest car came within " << closest << " m of the bus's nose";
  }
}

}  // namespace
}  // namespace sr::test
