// The volume bar with its mute toggle, and the sound on/off button.
#include <functional>

#include "audio_fixture.h"
#include "engine/ui/graphic.h"
#include "game/audio/GPSoundSettings.h"
#include "game/audio/MuteAudio.h"

namespace sr::test {
namespace {

using game::GPSoundSettings;
using game::MuteAudio;

// The bar starts with Loud shown and Muted inactive, the icon state that belongs to sound on. A
// test that expects the muted icons therefore only passes if the component swaps them itself.
const char* kBar =
    R"({"scene": "Settings", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Bar", "components": [{"type": "Image"}]},
  {"name": "Muted", "active": false},
  {"name": "Loud"},
  {"name": "Volume", "components": [{"type": "GPSoundSettings", "Soundfiller": {"ref": "Canvas/Bar"},
      "MuteBtnSprite": {"ref": "Canvas/Muted"}, "LoudBtnSprite": {"ref": "Canvas/Loud"}}]}]}]})";

// The button's image starts as RoundedRect, which is neither of MuteAudio's two pictures. Finding
// Circle or Arrow after one frame shows that start-up set the picture and did not just keep the
// scene's own.
const char* kOnOff =
    R"({"scene": "Settings", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "SoundButton", "components": [{"type": "Image", "sprite": {"asset": "RoundedRect"}}, {"type": "Button"}]},
  {"name": "OnOff", "components": [{"type": "MuteAudio", "HighSound": {"asset": "Circle"}, "MuteSound": {"asset": "Arrow"},
      "SoundBtn": {"ref": "Canvas/SoundButton"}}]}]}]})";

// Holds the bar and its fill image for the scene loaded last. Both pointers belong to that scene,
// so every new load has to go through openBar() again before they are used.
struct Settings : SoundWorld {
  GPSoundSettings* bar = nullptr;
  Image* fill = nullptr;

  // Loads the scene and runs one frame first, giving the component the chance to read the store
  // and set the fill before a test looks at either. Values that should shape the opening state
  // must be stored before this call.
  void openBar() {
    ASSERT_TRUE(loadText("Settings", kBar));
    frames(1);
    EXPECT_TRUE(loadedCleanly());
    bar = world.find<GPSoundSettings>();
    fill = find("Canvas/Bar")->getComponent<Image>();
  }
  // Reads a field of the component through its bound name, which lets the tests compare internal
  // values with the visible fill. The number is narrowed to float to suit the float assertions.
  float field(const char* name) { return static_cast<float>(readPath(*bar, name).number()); }
  bool muteIconShown() { return find("Canvas/Muted")->activeSelf(); }
  bool loudIconShown() { return find("Canvas/Loud")->activeSelf(); }
};

// After a step, four places must agree: the component's own level, the image fill, the listener
// volume and the stored float. The cases cover the 0.2 step, both ends of the range and a store
// that holds a whole number.
TEST_F(Settings, StepsMoveTheBarTheVolumeAndTheStoreTogether) {
  struct Case {
    const char* what;
    std::function<void(PrefStore&)> store;
    float opensAt;
    int presses;  // positive louder, negative quieter
    // The level after all presses, held within 0 to 1. Ten steps up from 0.2 would add up to 2.2
    // but end at 1, and six steps down from 1 end at 0.
    float level;
  };
  const Case cases[] = {
      {"fresh install, one quieter", [](PrefStore&) {}, 1.0f, -1, 0.8f},
      {"ten louder from 0.2", [](PrefStore& p) { p.setFloat("AudioState", 0.2f); }, 0.2f, 10, 1.0f},
      {"quieter at 0 stays 0", [](PrefStore& p) { p.setFloat("AudioState", 0.0f); }, 0.0f, -1, 0.0f},
      {"muted by a toggle, then louder", [](PrefStore& p) { p.setInt("AudioState", 0); }, 0.0f, 2, 0.4f},
      {"six quieter from full", [](PrefStore& p) { p.setFloat("AudioState", 1.0f); }, 1.0f, -6, 0.0f},
  };
  for (const Case& k : cases) {
    MemoryPrefStore store;
    // Each case gets its own empty store, made current before the scene loads. The scope is
    // declared after the store and so ends first, which keeps the current store from outliving its
    // object.
    Prefs::Scope scope(store);
    k.store(store);
    // 0.5 is not an opening level of any case, so a bar that pushed its level to the listener on
    // opening would be noticed.
    AudioListener::setVolume(0.5f);
    openBar();
    EXPECT_FLOAT_EQ(fill->fillAmount(), k.opensAt) << k.what;
    EXPECT_FLOAT_EQ(field("AudioSettings"), k.opensAt) << k.what;
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f) << k.what << ": opening the bar changes no volume";
    for (int i = 0; i < std::abs(k.presses); ++i) k.presses > 0 ? bar->IncreaseSound() : bar->DecreaseSound();
    EXPECT_NEAR(field("filler"), k.level, 1e-6) << k.what;
    EXPECT_NEAR(fill->fillAmount(), k.level, 1e-6) << k.what;
    EXPECT_NEAR(AudioListener::volume(), k.level, 1e-6) << k.what;
    // The kind matters as well as the value: in the muted case the key begins as an Int 0, and the
    // first step must replace it with a Float. Two steps from there give 0.4.
    ASSERT_EQ(store.kindOf("AudioState"), PrefKind::Float) << k.what;
    EXPECT_NEAR(store.getFloat("AudioState"), k.level, 1e-6) << k.what;
  }
}

// Fixes the plain float arithmetic: the level is not rounded to a multiple of 0.2, so a tiny
// positive rest remains where exact maths gives 0.
TEST_F(Settings, StepsAreFloatAdditionsWithoutSnapping) {
  openBar();
  for (int i = 0; i < 5; ++i) bar->DecreaseSound();
  const float afterFive = field("filler");
  EXPECT_GT(afterFive, 0.0f) << "five steps of 0.2 from 1 leave float rounding, not 0";
  EXPECT_LT(afterFive, 1e-6f);
  bar->DecreaseSound();
  // Subtracting 0.2 from the tiny rest would go below zero, and the lower limit turns that into
  // exactly 0. Hence the exact comparison here.
  EXPECT_EQ(field("filler"), 0.0f);
}

// The toggle and the bar share one key but write it differently: the toggle stores Int 0 or 1, a
// step stores a Float. The toggle touches volume, store and icons, and leaves the fill alone.
TEST_F(Settings, MuteToggleSwapsIconsAndStoresWholeNumbersLeavingTheBar) {
  openBar();
  EXPECT_TRUE(std::get<bool>(readPath(*bar, "Value").data)) << "a fresh install is heard, so the toggle starts on";
  EXPECT_FALSE(muteIconShown());
  EXPECT_TRUE(loudIconShown());
  bar->DecreaseSound();  // bar at 0.8
  bar->ChangeSoundSettings();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_EQ(prefs.kindOf("AudioState"), PrefKind::Int);
  EXPECT_EQ(prefs.getInt("AudioState"), 0);
  EXPECT_TRUE(muteIconShown());
  EXPECT_FALSE(loudIconShown());
  EXPECT_NEAR(fill->fillAmount(), 0.8f, 1e-6) << "the toggle leaves the bar";
  bar->ChangeSoundSettings();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f) << "on means full volume, not the bar's level";
  EXPECT_EQ(prefs.getInt("AudioState"), 1);
  EXPECT_FALSE(muteIconShown());
  EXPECT_TRUE(loudIconShown());
  // Muted, a step brings the sound back at the bar's level; the icons stay.
  bar->ChangeSoundSettings();
  bar->IncreaseSound();
  // The bar stood at 0.8 while muted, so one step up gives 0.8 + 0.2 = 1.
  EXPECT_NEAR(AudioListener::volume(), 1.0f, 1e-6);
  EXPECT_TRUE(muteIconShown());
}

// The Int 0 that an earlier mute left behind must restore both the toggle's value and its icons on
// opening. Otherwise the first press would mute again instead of turning the sound on.
TEST_F(Settings, MuteToggleStartsMutedWhenTheStoreSaysSo) {
  prefs.setInt("AudioState", 0);
  openBar();
  EXPECT_FALSE(std::get<bool>(readPath(*bar, "Value").data));
  EXPECT_TRUE(muteIconShown());
  EXPECT_FALSE(loudIconShown());
  bar->ChangeSoundSettings();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f) << "the first press turns the sound on";
  EXPECT_EQ(prefs.getInt("AudioState"), 1);
}

TEST_F(Settings, AStoredLevelOutsideTheRangeOpensTheBarFullWithOneWarning) {
  prefs.setFloat("AudioState", 3.5f);
  openBar();
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
  EXPECT_TRUE(logged("GPSoundSettings: stored \"AudioState\" 3.500000 is outside 0 to 1; using 1"));
}

// Any stored state except the muted one starts the button on, including a bar level such as 0.4.
// Two presses then go through both states, whichever comes first.
TEST_F(Settings, OnOffButtonSwapsItsPictureAndStoresTheState) {
  struct Case {
    const char* what;
    std::function<void(PrefStore&)> store;
    bool startsOn;
  };
  const Case cases[] = {
      {"fresh install", [](PrefStore&) {}, true},
      {"stored on", [](PrefStore& p) { p.setInt("AudioState", 1); }, true},
      {"stored bar level", [](PrefStore& p) { p.setFloat("AudioState", 0.4f); }, true},
      {"stored muted", [](PrefStore& p) { p.setInt("AudioState", 0); }, false},
  };
  for (const Case& k : cases) {
    MemoryPrefStore store;
    Prefs::Scope scope(store);
    k.store(store);
    ASSERT_TRUE(loadText("Settings", kOnOff));
    frames(1);
    EXPECT_TRUE(loadedCleanly());
    auto* button = world.find<MuteAudio>();
    Image* image = find("Canvas/SoundButton")->getComponent<Image>();
    const char* onPicture = "Circle";
    const char* mutedPicture = "Arrow";
    EXPECT_EQ(image->sprite->name(), k.startsOn ? onPicture : mutedPicture) << k.what;
    // The field is compared with the store's plain integer read, falling back to 0, and not with
    // whether the button looks on. On an untouched store that read gives 0 although the picture is
    // the one for sound on.
    EXPECT_EQ(readPath(*button, "Audiostate").number(), store.getInt("AudioState", 0)) << k.what;
    button->ChangeSoundSettings();
    EXPECT_FLOAT_EQ(AudioListener::volume(), k.startsOn ? 0.0f : 1.0f) << k.what;
    EXPECT_EQ(image->sprite->name(), k.startsOn ? mutedPicture : onPicture) << k.what;
    // A press replaces a stored bar level by a whole number: the case that began with Float 0.4
    // holds Int 0 after this press and Int 1 after the next, so the 0.4 is gone.
    EXPECT_EQ(store.kindOf("AudioState"), PrefKind::Int) << k.what;
    EXPECT_EQ(store.getInt("AudioState"), k.startsOn ? 0 : 1) << k.what;
    button->ChangeSoundSettings();
    EXPECT_FLOAT_EQ(AudioListener::volume(), k.startsOn ? 1.0f : 0.0f) << k.what;
    EXPECT_EQ(store.getInt("AudioState"), k.startsOn ? 1 : 0) << k.what;
  }
}

}  // namespace
}  // namespace sr::test
