#pragma once
// The level selection's list of level buttons.
#include <vector>

#include "engine/core/reflect.h"
#include "game/frontend/SelectionScreensManager.h"

namespace CustomAdsPackage {

// The level buttons of the chosen environment: stores the number of levels,
// locks the buttons above the unlock counter and stores the chosen level.
class LevelManager : public sr::Component {
 public:
  // Its direct children are the level buttons in level order; each has a
  // toggle and its third child is the lock overlay.
  sr::Ref<sr::SceneObject> levelsParent;
  sr::Ref<sr::game::SelectionScreensManager> screensManager;

  void onFirstFrame() override;
  void selectLevel(int selectedLevel);
  void manageLockInStart();

  static void bind(sr::Binder<LevelManager>& b) {
    b.field("levelsParent", &LevelManager::levelsParent)
        .readOnly("levelsArray", &LevelManager::levelsArray)
        .field("screensManager", &LevelManager::screensManager);
    b.op("selectLevel", &LevelManager::selectLevel).op("manageLockInStart", &LevelManager::manageLockInStart);
  }

 private:
  std::vector<sr::Ref<sr::SceneObject>> levelsArray;
};

}  // namespace CustomAdsPackage
