#pragma once
// The main menu: its three screens (main, mode, weather and environment), the
// buttons that store the player's choices and hand over to the garage, the
// links, and the start-up (app-open ad of a fresh launch, top banner, menu
// music, buttons popping in).
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/audio/SoundManager.h"

namespace sr::game {

class MainMenuButtonHandler : public Component {
 public:
  // The screen references must be set in the scene data: the methods use them without testing for
  // an empty one.
  Ref<SceneObject> SettingDialogueBox;
  Ref<SceneObject> MainMenuScreen;
  Ref<SceneObject> ModeSelectionScreen;
  Ref<SceneObject> EnvironmentSelectionScreen;
  // The buttons that pop in, in order.
  std::vector<Ref<SceneObject>> btns;

  void onFirstFrame() override;

  void startButtonPressed(const std::string& sceneToLoad);
  void freeModeButtonPressed(const std::string& sceneToLoad);
  void LoadVehicleSelection(const std::string& sceneToLoad);
  void EnableModeSelectionScreen();
  void EnableMainMenuScreen();
  void LevelBasedBtnPressed();
  void FreemodeBtnPressed();
  void EnableEnvironmentSelection();
  void ChooseWeatherType(int TypeVal);
  // Stores the season only when the player picks one: a first launch keeps none.
  void ChooseSeason(int Season);
  void ChooseEnvironmentType(int Env);
  void testAds();
  void moreAppsButtonPressed();
  void rateUsButtonPressed();
  void PrivacyPolicy();
  void SettingsBtnPressed();
  void RemoveAds();
  void AnimateBtns();
  void AnimateBtns_delay();

  static void bind(Binder<MainMenuButtonHandler>& b) {
    b.readOnly("Soundmanager", &MainMenuButtonHandler::Soundmanager)
        .field("SettingDialogueBox", &MainMenuButtonHandler::SettingDialogueBox)
        .field("MainMenuScreen", &MainMenuButtonHandler::MainMenuScreen)
        .field("ModeSelectionScreen", &MainMenuButtonHandler::ModeSelectionScreen)
        .field("EnvironmentSelectionScreen", &MainMenuButtonHandler::EnvironmentSelectionScreen)
        .field("btns", &MainMenuButtonHandler::btns);
    b.op("startButtonPressed", &MainMenuButtonHandler::startButtonPressed)
        .op("freeModeButtonPressed", &MainMenuButtonHandler::freeModeButtonPressed)
        .op("LoadVehicleSelection", &MainMenuButtonHandler::LoadVehicleSelection)
        .op("EnableModeSelectionScreen", &MainMenuButtonHandler::EnableModeSelectionScreen)
        .op("EnableMainMenuScreen", &MainMenuButtonHandler::EnableMainMenuScreen)
        .op("LevelBasedBtnPressed", &MainMenuButtonHandler::LevelBasedBtnPressed)
        .op("FreemodeBtnPressed", &MainMenuButtonHandler::FreemodeBtnPressed)
        .op("EnableEnvironmentSelection", &MainMenuButtonHandler::EnableEnvironmentSelection)
        .op("ChooseWeatherType", &MainMenuButtonHandler::ChooseWeatherType)
        .op("ChooseSeason", &MainMenuButtonHandler::ChooseSeason)
        .op("ChooseEnvironmentType", &MainMenuButtonHandler::ChooseEnvironmentType)
        .op("testAds", &MainMenuButtonHandler::testAds)
        .op("moreAppsButtonPressed", &MainMenuButtonHandler::moreAppsButtonPressed)
        .op("rateUsButtonPressed", &MainMenuButtonHandler::rateUsButtonPressed)
        .op("PrivacyPolicy", &MainMenuButtonHandler::PrivacyPolicy)
        .op("SettingsBtnPressed", &MainMenuButtonHandler::SettingsBtnPressed)
        .op("RemoveAds", &MainMenuButtonHandler::RemoveAds)
        .op("AnimateBtns", &MainMenuButtonHandler::AnimateBtns)
        .op("AnimateBtns_delay", &MainMenuButtonHandler::AnimateBtns_delay);
  }

 private:
  Sequence popIn();
  Ref<SoundManager> Soundmanager;
  // Id of the pop-in started last; 0 means that none has been started yet.
  SequenceId popIn_ = 0;
};

}  // namespace sr::game
