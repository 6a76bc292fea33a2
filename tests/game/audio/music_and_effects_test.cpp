// The music and effects controller, the sound manager and the P switch.
#include <functional>
#include <set>

#include "audio_fixture.h"
#include "engine/core/random.h"
#include "game/audio/EnableSound.h"
#include "game/audio/SoundManager.h"

namespace sr::test {
namespace {

using game::SoundAndMusicController;

// Checks what reaches the audio system when the sound components are used, mainly by counting clip
// starts. load() brings up a scene with one controller, runs a frame so that it can register,
// rejects error lines and returns the registered instance, which may be null. The controller tests
// cover effects, track choice, duplicates and stored loudness. The sound manager and P switch
// tests build their own small scenes on SoundWorld, whose constructor and destructor reset the
// shared controller and volume.
struct Controller : SoundWorld {
  SoundAndMusicController* load(const std::string& menuTracks = R"([{"asset": "t_menu_a"}])") {
    EXPECT_TRUE(loadText("S", sceneOf("S", controllerObject("Sound", menuTracks))));
    frames(1);
    EXPECT_TRUE(loadedCleanly());
    return SoundAndMusicController::Instance.tryGet();
  }
};

TEST_F(Controller, EffectsPlayOnlyWhileTheStoredSwitchIsExactlyOne) {
  struct Case {
    const char* what;
    bool store;
    int value;
    bool plays;
  };
  // A missing value counts as on, while 2 and -1 count as off, so the controller has to compare
  // with 1 and not merely test for nonzero.
  const Case cases[] = {
      {"absent", false, 0, true}, {"1", true, 1, true},    {"0", true, 0, false},
      {"2", true, 2, false},      {"-1", true, -1, false},
  };
  SoundAndMusicController* c = load();
  ASSERT_NE(c, nullptr);
  for (const Case& k : cases) {
    MemoryPrefStore store;
    // Puts this case's empty store in place of the fixture's until the pass ends. Being declared
    // after the store, the scope ends before the store is destroyed.
    Prefs::Scope scope(store);
    if (k.store) store.setInt("Sound", k.value);
    // Starts are counted from this mark; without it the counts of earlier cases would add up and
    // the expected 1 would fail.
    audio().mark();
    c->PlayButtonPressedSound();
    c->PlayKeyHitSound();
    c->PlayMissionCompleteSound();
    c->PlayMissionFailSound();
    const int expected = k.plays ? 1 : 0;
    EXPECT_EQ(starts("t_click"), expected) << "Sound " << k.what;
    EXPECT_EQ(starts("t_key"), expected) << "Sound " << k.what;
    EXPECT_EQ(starts("t_done"), expected) << "Sound " << k.what;
    EXPECT_EQ(starts("t_fail"), expected) << "Sound " << k.what;
    // Music ignores the switch.
    c->SetGameplayMusic();
    // SetGameplayMusic() merely chooses the clip, so PlayMusic() has to follow before a start can
    // be counted.
    c->PlayMusic();
    EXPECT_EQ(starts("t_game"), 1) << "Sound " << k.what;
    EXPECT_EQ(store.hasKey("Sound"), k.store) << "nothing here writes the switch";
  }
}

TEST_F(Controller, QuickRepeatedEffectsLayerOnTheirSource) {
  SoundAndMusicController* c = load();
  c->PlayButtonPressedSound();
  c->PlayButtonPressedSound();
  EXPECT_EQ(starts("t_click"), 2);
  EXPECT_EQ(c->buttonClick->object().getComponent<AudioSource>()->clip->name(), "t_click") << "its own clip stays";
  frames(1);
  // The test clips last 1600 / 8000 = 0.2 s, so the layered clicks are still sounding one frame
  // later.
  EXPECT_TRUE(c->buttonClick->oneShotPlaying());
}

TEST_F(Controller, TracksComeAtRandomFromTheirOwnListWithoutStartingPlayback) {
  SoundAndMusicController* c = load(R"([{"asset": "t_menu_a"}, {"asset": "t_menu_b"}, {"asset": "t_menu_c"}])");
  // A fixed seed makes the draws repeatable. With even draws, 60 picks from three tracks would
  // miss one less than once in a billion runs, so a missing name points to the choice itself.
  Random::seed(11);
  std::set<std::string> seen;
  for (int i = 0; i < 60; ++i) {
    c->SetMainMenuMusic();
    seen.insert(c->Music->clip->name());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"t_menu_a", "t_menu_b", "t_menu_c"}));
  c->SetGameplayMusic();
  EXPECT_EQ(c->Music->clip->name(), "t_game") << "a list of one always gives that clip";
  EXPECT_FALSE(c->Music->isPlaying()) << "choosing a track does not start it";
  EXPECT_EQ(starts("t_game"), 0);
  c->PlayMusic();
  EXPECT_TRUE(c->Music->isPlaying());
  c->MuteMusic();
  EXPECT_FALSE(c->Music->isPlaying());
}

TEST_F(Controller, AnEmptyTrackListWarnsAndKeepsTheTrack) {
  SoundAndMusicController* c = load("[]");
  // The gameplay track goes first so that the source holds a clip; the empty menu list must then
  // leave that clip in place.
  c->SetGameplayMusic();
  c->SetMainMenuMusic();
  EXPECT_EQ(c->Music->clip->name(), "t_game");
  EXPECT_TRUE(logged("SoundAndMusicController on Sound: mainMenuMusic is empty; the music keeps its track"));
}

TEST_F(Controller, ALaterCopyRemovesItselfWithinTheFrameAndTheMusicPlaysOn) {
  SoundAndMusicController* first = load();
  ASSERT_NE(first, nullptr);
  first->SetMainMenuMusic();
  first->PlayMusic();
  world.content().addScene("T", sceneOf("T", controllerObject("Copy") + R"(, {"name": "Other"})"));
  world.loadScene("T");
  frames(1);  // the swap happens at the end of this frame
  frames(1);  // the copy's first frame
  EXPECT_EQ(world.sceneName(), "T");
  EXPECT_EQ(SoundAndMusicController::Instance.tryGet(), first);
  EXPECT_EQ(find("Copy"), nullptr);
  EXPECT_EQ(world.findAll<SoundAndMusicController>(true).size(), 1u);
  EXPECT_TRUE(first->Music->isPlaying());
  // Nothing has reset the count since the first PlayMusic(), so a restart during the scene change
  // would show as 2.
  EXPECT_EQ(starts("t_menu_a"), 1) << "the music was not restarted";
}

TEST_F(Controller, TheStoredLoudnessHoldsFromLaunch) {
  struct Case {
    const char* what;
    std::function<void(PrefStore&)> store;
    float volume;
    bool warns;
  };
  // One key is written in two types, a float level by the bar and an int 0 or 1 by a toggle, and
  // both must be understood. Values outside 0 to 1, such as 7.5 and -3, give full volume and a
  // warning.
  const Case cases[] = {
      {"fresh install", [](PrefStore&) {}, 1.0f, false},
      {"bar level", [](PrefStore& p) { p.setFloat("AudioState", 0.4f); }, 0.4f, false},
      {"muted by a toggle", [](PrefStore& p) { p.setInt("AudioState", 0); }, 0.0f, false},
      {"on by a toggle", [](PrefStore& p) { p.setInt("AudioState", 1); }, 1.0f, false},
      {"out of range", [](PrefStore& p) { p.setFloat("AudioState", 7.5f); }, 1.0f, true},
      {"negative", [](PrefStore& p) { p.setInt("AudioState", -3); }, 1.0f, true},
  };
  for (const Case& k : cases) {
    // Forgets the controller of the previous case; otherwise the new one would count as a later
    // copy and remove itself without applying the stored value.
    SoundAndMusicController::Instance.reset();
    MemoryPrefStore store;
    Prefs::Scope scope(store);
    lines.clear();
    // Full volume is restored before loading because a controller that finds the volume at zero
    // leaves it there, and the muted case would spoil the ones after it.
    AudioListener::setVolume(1.0f);
    // The value has to be stored before load(), since the controller applies it while starting up.
    k.store(store);
    load();
    EXPECT_FLOAT_EQ(AudioListener::volume(), k.volume) << k.what;
    const bool warned = std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
      return l.level == LogLevel::Warning && l.text.find("\"AudioState\"") != std::string::npos;
    });
    EXPECT_EQ(warned, k.warns) << k.what;
  }
}

TEST_F(Controller, ARunStartedMutedStaysMuted) {
  // The stored 0.6 differs from both silence and full volume, so a controller that applied it
  // would be noticed.
  prefs.setFloat("AudioState", 0.6f);
  AudioListener::setVolume(0.0f);  // what a muted launch does
  load();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
}

// --- the sound manager ---

const char* kMenu = R"({"scene": "MainMenu", "objects": [{"name": "Menu"}]})";
const char* kWithManager = R"({"scene": "Splash", "objects": [
  {"name": "Clicker", "components": [{"type": "SoundManager"}, {"type": "AudioSource", "clip": {"asset": "t_click"}}]}]})";

TEST_F(SoundWorld, SoundManagerLoadsTheMainMenuTwoSecondsAfterItsFirstFrameAndStays) {
  world.content().addScene("MainMenu", kMenu);
  ASSERT_TRUE(loadText("Splash", kWithManager));
  // The checks bracket the delay: still on the splash after 1.9 s, in the menu after 2.1 s.
  advance(1.9);
  EXPECT_EQ(world.sceneName(), "Splash");
  advance(0.2);
  EXPECT_EQ(world.sceneName(), "MainMenu");
  auto* manager = world.find<game::SoundManager>(true);
  ASSERT_NE(manager, nullptr) << "it survives the load it made";
  manager->PlayButtonClickedSound();
  manager->PlayButtonClickedSound();
  frames(1);
  EXPECT_EQ(starts("t_click"), 2);
  // Both clicks were started, yet no one-shot is active: the source plays its own clip from the
  // beginning, unlike the controller's layered effects.
  EXPECT_FALSE(manager->getComponent<AudioSource>()->oneShotPlaying()) << "the click restarts, it is not layered";
  EXPECT_TRUE(manager->getComponent<AudioSource>()->isPlaying());
  prefs.setInt("Sound", 0);
  manager->PlayButtonClickedSound();
  EXPECT_EQ(starts("t_click"), 3) << "the switch gates only the controller's effects";
}

TEST_F(SoundWorld, SoundManagerLeavesAMainMenuThatIsAlreadyShowing) {
  world.content().addScene("MainMenu", kMenu);
  ASSERT_TRUE(loadText("Splash", kWithManager));
  frames(1);
  world.loadScene("MainMenu");  // the splash's own hand-over, a second earlier
  frames(1);
  SceneObject* menu = find("Menu");
  ASSERT_NE(menu, nullptr);
  // Runs well past the manager's two seconds. A second load would have replaced the "Menu" object,
  // so finding the same one shows that the menu was left alone.
  advance(2.5);
  EXPECT_EQ(find("Menu"), menu) << "the menu was not started a second time";
}

TEST_F(SoundWorld, SoundManagerWithoutASourceWarnsOnce) {
  ASSERT_TRUE(
      loadText("S", R"({"scene": "S", "objects": [{"name": "Bare", "components": [{"type": "SoundManager"}]}]})"));
  // No frame has run yet, so the warning must come from the click call itself, and the second call
  // must stay quiet.
  auto* manager = world.find<game::SoundManager>();
  manager->PlayButtonClickedSound();
  manager->PlayButtonClickedSound();
  EXPECT_EQ(logCount("SoundManager on Bare has no AudioSource for the click"), 1);
}

// --- the P switch ---

TEST_F(SoundWorld, ReleasingPFlipsTheSourceHoldingItDoesNothing) {
  ASSERT_TRUE(loadText("S", R"({"scene": "S", "objects": [{"name": "Ambient", "components": [
      {"type": "AudioSource", "clip": {"asset": "t_key"}}, {"type": "EnableSound"}]}]})"));
  frames(1);
  auto* source = find("Ambient")->getComponent<AudioSource>();
  // The scene sets no pSound; after the first frame the component holds the AudioSource of its own
  // object.
  EXPECT_EQ(find("Ambient")->getComponent<game::EnableSound>()->pSound.tryGet(), source);
  world.input().feedKey(Key::P, true);
  frames(3);
  EXPECT_TRUE(source->enabled()) << "held, not released";
  world.input().feedKey(Key::P, false);
  frames(1);
  EXPECT_FALSE(source->enabled());
  frames(2);
  EXPECT_FALSE(source->enabled()) << "one release, one flip";
  // A second press and release must switch the source back on, which shows a toggle and not a
  // one-way switch.
  world.input().feedKey(Key::P, true);
  frames(1);
  world.input().feedKey(Key::P, false);
  frames(1);
  EXPECT_TRUE(source->enabled());
}

}  // namespace
}  // namespace sr::test
