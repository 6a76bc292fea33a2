/*
 * Runs the main menu by switching its screens on and off and storing each choice as a preference.
 * The usual path goes from the main screen to mode selection, then to the environment screen,
 * where choosing an environment hands over to the garage scene. Nothing is passed on directly:
 * what the player picked travels through the stored keys, so they are written before the
 * hand-over. The screen references are used unchecked and must be set in the scene.
 */
#include "game/frontend/MainMenuButtonHandler.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/tween.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/ad_calls.h"
#include "game/frontend/menu_calls.h"
#include "game/core/scene_names.h"

namespace sr::game {

void MainMenuButtonHandler::onFirstFrame() {
  Soundmanager.reset(world().find<SoundManager>());
  // A stored 1 asks for the ad once; clearing it keeps later returns to the menu from asking again
  // until something sets it back to 1.
  if (keys::AppOpen.get() == 1) {
    askAds("the app-open ad", [](AdsHandler& ads) { ads.ShowAppOpenAd(); });
    keys::AppOpen.set(0);
  }
  askAds("the top banner", [](AdsHandler& ads) { ads.ShowBannerOnTop(); });
  keys::FreeMode.set(0);
  MainMenuScreen->setActive(true);
  ModeSelectionScreen->setActive(false);
  menu::startMenuMusic();
  AnimateBtns();
}

// The load happens at the end of the frame, so the screen changes after it
// only show in the leaving scene.
void MainMenuButtonHandler::startButtonPressed(const std::string& sceneToLoad) {
  keys::FreeMode.set(0);
  scenes::handOver(sceneToLoad);
  menu::click();
}

void MainMenuButtonHandler::freeModeButtonPressed(const std::string& /*sceneToLoad*/) { menu::click(); }

void MainMenuButtonHandler::LoadVehicleSelection(const std::string& sceneToLoad) {
  scenes::handOver(sceneToLoad);
  MainMenuScreen->setActive(true);
  EnvironmentSelectionScreen->setActive(false);
  ModeSelectionScreen->setActive(false);
  menu::click();
}

void MainMenuButtonHandler::EnableModeSelectionScreen() {
  ModeSelectionScreen->setActive(true);
  MainMenuScreen->setActive(false);
  menu::click();
}

void MainMenuButtonHandler::EnableMainMenuScreen() {
  MainMenuScreen->setActive(true);
  ModeSelectionScreen->setActive(false);
  EnvironmentSelectionScreen->setActive(false);
  menu::click();
}

void MainMenuButtonHandler::LevelBasedBtnPressed() {
  keys::FreeMode.set(0);
  EnableEnvironmentSelection();
}

void MainMenuButtonHandler::FreemodeBtnPressed() {
  // Both modes go on to the same environment screen, so this stored value is what tells them apart
  // afterwards.
  keys::FreeMode.set(1);
  EnableEnvironmentSelection();
}

void MainMenuButtonHandler::EnableEnvironmentSelection() {
  EnvironmentSelectionScreen->setActive(true);
  ModeSelectionScreen->setActive(false);
  menu::click();
}

void MainMenuButtonHandler::ChooseWeatherType(int TypeVal) {
  keys::WeatherType.set(TypeVal);
  Log::info(std::to_string(keys::WeatherType.get()));
  menu::click();
}

void MainMenuButtonHandler::ChooseSeason(int Season) {
  keys::SelectedSeason.set(Season);
  menu::click();
}

// Picking an environment also leaves the menu: the value is stored first, then the garage is
// requested, and the interstitial is asked for last.
void MainMenuButtonHandler::ChooseEnvironmentType(int Env) {
  keys::EnvironmentType.set(Env);
  Log::info(std::to_string(keys::EnvironmentType.get()));
  menu::click();
  LoadVehicleSelection(std::string(scenes::VehicleSelection));
  askAds("an interstitial", [](AdsHandler& ads) { ads.admobonly(); });
}

void MainMenuButtonHandler::testAds() {}

void MainMenuButtonHandler::moreAppsButtonPressed() { menu::open(menu::moreGamesAddress()); }

void MainMenuButtonHandler::rateUsButtonPressed() { menu::open(menu::rateUsAddress()); }

void MainMenuButtonHandler::PrivacyPolicy() { menu::open(menu::links().privacyPolicy); }

void MainMenuButtonHandler::SettingsBtnPressed() { SettingDialogueBox->setActive(true); }

void MainMenuButtonHandler::RemoveAds() {
  keys::RemovedAds.set(1);
  Log::info("Ads have been removed");
}

void MainMenuButtonHandler::AnimateBtns() {
  // A pop-in still under way is stopped first, since two of them would scale the same buttons; 0
  // means none was started yet.
  if (popIn_ != 0) stopSequence(popIn_);
  popIn_ = startSequence(popIn());
}

void MainMenuButtonHandler::AnimateBtns_delay() { popIn_ = startSequence(popIn()); }

// Game time, so a dialog's pause slows it; the buttons end at 0.6 of their
// designed size (the layout is drawn for that).
Sequence MainMenuButtonHandler::popIn() {
  // All buttons shrink to nothing before the first wait, so none shows at full size ahead of its
  // turn.
  for (const Ref<SceneObject>& b : btns) b->setLocalScale(Vec3(0.0f));
  co_await seconds(0.35);
  for (const Ref<SceneObject>& b : btns) {
    // Starts are 0.25 s apart but each growth takes 0.3 s, so neighbours overlap: the first runs
    // from about 0.60 to 0.90 s, the second starts at about 0.85 s.
    co_await seconds(0.25);
    Tweens::scale(*b, Vec3(0.6f), 0.3).ease(Ease::InSine);
  }
}

}  // namespace sr::game
