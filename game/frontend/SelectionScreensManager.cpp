/*
 * Shows one of three selection panels at a time, leaves for other scenes through scenes::handOver,
 * and stores the player's choices in preferences before the scene changes. The panel and notice
 * references are used without a null check, so they must be set in the scene.
 */
#include "game/frontend/SelectionScreensManager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/controls.h"
#include "game/ads/AdmobAds.h"
#include "game/core/prefs_keys.h"
#include "game/core/scene_names.h"

namespace sr::game {

void SelectionScreensManager::onFirstFrame() {
  AdmobAds* ads = AdmobAds::Instance();
  ads->RequestAndLoadInterstitialAd();
  ads->ShowInterstitialAd();
}

void SelectionScreensManager::backToMainMenu(const std::string& sceneToLoad) {
  Log::info("back to Main Menu");
  scenes::handOver(sceneToLoad);
}

void SelectionScreensManager::freeMode(const std::string& sceneToLoad) {
  // Always the big village map's counter, whatever environment is chosen.
  const int unlocked = keys::UnlockedLevelsCount.get();
  Log::info("free mode unlock count " + std::to_string(unlocked));
  // With the default of 5, a counter of 4 brings up the notice and stays here, while 5 goes on.
  if (unlocked < levelToUnlockForFreeMode) {
    noticeScreen->setActive(true);
    return;
  }
  keys::SelectedLevel.set(0);
  scenes::handOver(sceneToLoad);
}

void SelectionScreensManager::startGamePlay(const std::string& sceneToLoad) {
  Log::error("Vehcile num in Level Selection is" + std::to_string(keys::SelectedVehicle.get()));
  scenes::handOver(sceneToLoad);
}

void SelectionScreensManager::showLevelSelectionPanel() {
  gameModePanel->setActive(false);
  levelSelectionPanel->setActive(true);
  carSelectionPanel->setActive(false);
}

void SelectionScreensManager::showCarSelectionPanel() {
  carSelectionPanel->setActive(true);
  gameModePanel->setActive(false);
  levelSelectionPanel->setActive(false);
}

void SelectionScreensManager::showGameModePanel() {
  gameModePanel->setActive(true);
  carSelectionPanel->setActive(false);
  levelSelectionPanel->setActive(false);
}

void SelectionScreensManager::showSelectionScreen(SELECTION_SCREENS_ENUM selectionScreen) {
  // Everything is hidden first, so whichever case follows leaves exactly one panel active.
  carSelectionPanel->setActive(false);
  levelSelectionPanel->setActive(false);
  gameModePanel->setActive(false);
  switch (selectionScreen) {
    case SELECTION_SCREENS_ENUM::GAME_MODE: gameModePanel->setActive(true); break;
    case SELECTION_SCREENS_ENUM::CAR_SELECTION: carSelectionPanel->setActive(true); break;
    default: levelSelectionPanel->setActive(true); break;
  }
}

void SelectionScreensManager::NoticeOkButton() { noticeScreen->setActive(false); }

void SelectionScreensManager::carSelection(int index) {
  // The sign is tested before the cast, which would turn -1 into a huge number.
  if (index < 0 || static_cast<std::size_t>(index) >= carButtonsArray.size()) {
    Log::warning("car selection index " + std::to_string(index) + " has no car button; nothing stored");
    return;
  }
  auto* toggle = carButtonsArray[static_cast<std::size_t>(index)]->getComponent<Toggle>();
  // Only a toggle that is on stores its index; a call for one that was just switched off leaves
  // the stored choice alone.
  if (!toggle || !toggle->isOn()) return;
  // Written under carPrefs, while startGamePlay logs keys::SelectedVehicle; the two agree as long
  // as carPrefs keeps its default.
  Prefs::current().setInt(carPrefs, index);
  Log::info("car selection index " + std::to_string(index));
}

}  // namespace sr::game
