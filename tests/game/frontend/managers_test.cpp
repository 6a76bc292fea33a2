// "Is there a manager?": the one helper every screen asks, silent or with a
// warning naming what was skipped, and the settings' defaults without one.
#include <gtest/gtest.h>

#include "game/ads/AdsHandler.h"
#include "game/audio/SoundAndMusicController.h"
#include "game/frontend/Managers.h"
#include "game/frontend/menu_calls.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Checks how screens reach the sound and ad managers, first in a scene that has neither and then
// in one that has both. The silent lookups and the ones that name a purpose must return the same
// thing; they differ only in the log line written when the manager is absent.
struct Managers : GameWorld {};

TEST_F(Managers, WithoutTheFirstScenesManagersEveryAnswerIsNothingAndOnlyTheNamedFormsWarn) {
  ASSERT_TRUE(loadText("Bare", R"({"format": 1, "scene": "Bare", "objects": [{"name": "Empty"}]})"));
  EXPECT_EQ(managers::music(), nullptr);
  EXPECT_EQ(managers::ads(), nullptr);
  // Holds only while the silent forms have run; the named forms below write the first lines.
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(managers::musicFor("the menu click"), nullptr);
  EXPECT_EQ(managers::adsTo("show a rewarded video"), nullptr);
  EXPECT_EQ(logCount("No sound controller for the menu click"), 1);
  EXPECT_EQ(logCount("No ad handler to show a rewarded video"), 1);
  // The menu click asks with the same words as the direct call above, so the count goes from 1 to
  // 2, and the click passes without a manager.
  menu::click();
  EXPECT_EQ(logCount("No sound controller for the menu click"), 2);
  EXPECT_FLOAT_EQ(managers::pausedTimeScale(), 0.001f);
  EXPECT_FLOAT_EQ(managers::resumedTimeScale(), 1.0f);
  EXPECT_EQ(managers::loadingSceneName(), "Loading");
}

TEST_F(Managers, TheLoadedManagersAreFoundWithoutAWord) {
  ASSERT_TRUE(loadText("With", R"({"format": 1, "scene": "With", "objects": [
    {"name": "Sound", "components": [{"type": "SoundAndMusicController"}]},
    {"name": "Ads", "components": [{"type": "AdsHandler"}]}]})"));
  // One frame lets the components start before they are looked up.
  frames(1);
  EXPECT_NE(managers::musicFor("the menu click"), nullptr);
  EXPECT_NE(managers::adsTo("show a rewarded video"), nullptr);
  EXPECT_EQ(managers::music(), SoundAndMusicController::Instance.tryGet());
  EXPECT_EQ(managers::ads(), AdsHandler::Instance());
  EXPECT_EQ(logCount("No sound controller for the menu click"), 0);
  EXPECT_EQ(logCount("No ad handler to show a rewarded video"), 0);
}

}  // namespace
}  // namespace sr::test
