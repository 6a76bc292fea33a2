#pragma once
// The level selection scene's panels (level selection, game mode, car
// selection), the notice for a free drive that is still closed, the buttons
// that leave the scene and the car-choice toggles.
#include <string>
#include <vector>

#include "engine/core/enum.h"
#include "engine/core/reflect.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

SR_ENUM(SELECTION_SCREENS_ENUM, LEVEL_SELECTION, GAME_MODE, CAR_SELECTION);

class SelectionScreensManager : public Component {
 public:
  // Car-choice buttons, each with a toggle; list index = vehicle index.
  std::vector<Ref<SceneObject>> carButtonsArray;
  // The preference key a car choice is stored under.
  std::string carPrefs = std::string(keys::SelectedVehicle.name);
  // Free drive opens once the big village map's unlock counter reaches this.
  int levelToUnlockForFreeMode = 5;
  Ref<SceneObject> noticeScreen;
  Ref<SceneObject> levelSelectionPanel;
  Ref<SceneObject> carSelectionPanel;
  Ref<SceneObject> gameModePanel;

  void onFirstFrame() override;

  void backToMainMenu(const std::string& sceneToLoad);
  void freeMode(const std::string& sceneToLoad);
  void startGamePlay(const std::string& sceneToLoad);
  void showLevelSelectionPanel();
  void showCarSelectionPanel();
  void showGameModePanel();
  // Any value outside the enumeration shows the level selection panel.
  void showSelectionScreen(SELECTION_SCREENS_ENUM selectionScreen);
  void NoticeOkButton();
  void carSelection(int index);

  static void bind(Binder<SelectionScreensManager>& b) {
    b.field("carButtonsArray", &SelectionScreensManager::carButtonsArray)
        .field("carPrefs", &SelectionScreensManager::carPrefs)
        .field("levelToUnlockForFreeMode", &SelectionScreensManager::levelToUnlockForFreeMode)
        .field("noticeScreen", &SelectionScreensManager::noticeScreen)
        .field("levelSelectionPanel", &SelectionScreensManager::levelSelectionPanel)
        .field("carSelectionPanel", &SelectionScreensManager::carSelectionPanel)
        .field("gameModePanel", &SelectionScreensManager::gameModePanel);
    b.op("backToMainMenu", &SelectionScreensManager::backToMainMenu)
        .op("freeMode", &SelectionScreensManager::freeMode)
        .op("startGamePlay", &SelectionScreensManager::startGamePlay)
        .op("showLevelSelectionPanel", &SelectionScreensManager::showLevelSelectionPanel)
        .op("showCarSelectionPanel", &SelectionScreensManager::showCarSelectionPanel)
        .op("showGameModePanel", &SelectionScreensManager::showGameModePanel)
        .op("showSelectionScreen", &SelectionScreensManager::showSelectionScreen)
        .op("NoticeOkButton", &SelectionScreensManager::NoticeOkButton)
        .op("carSelection", &SelectionScreensManager::carSelection);
  }
};

}  // namespace sr::game
