#pragma once
// The settings dialog: graphics quality (three choices, stored, applied to
// the renderer's presets at once) and the driving controls (arrow buttons or
// steering wheel, stored for the next level).
#include <vector>

#include "engine/core/reflect.h"

namespace sr::game {

class MainmenuSettingsHandler : public Component {
 public:
  // The three quality options, entry 0 for choice 1; the first child of each is its "selected" marker.
  std::vector<Ref<SceneObject>> QualitySettingsSprite;
  // The steering-wheel option; the first child of its first child is its marker.
  Ref<SceneObject> Steering;
  // The arrow-buttons option, same marker layout.
  Ref<SceneObject> buttons;

  void onFirstFrame() override;

  void QualitySettingsFunctions(int QualitySettingVal);
  // Cycles 1, 2, 3, 1, ... from 1 each time the dialog is made, whatever is stored.
  void QualitySettingsWrapper();
  void SelectCarControls(int SetPref);
  void CloseSettingsDialogue();
  void CloseDialogue();

  // The renderer's preset for a choice: 1 the best (2), 3 the fastest (0); anything else 1.
  static int qualityLevelFor(int choice);

  static void bind(Binder<MainmenuSettingsHandler>& b) {
    b.readOnly("QualitySettingsVal", &MainmenuSettingsHandler::QualitySettingsVal)
        .field("QualitySettingsSprite", &MainmenuSettingsHandler::QualitySettingsSprite)
        .field("Steering", &MainmenuSettingsHandler::Steering)
        .field("buttons", &MainmenuSettingsHandler::buttons);
    b.op("QualitySettingsFunctions", &MainmenuSettingsHandler::QualitySettingsFunctions)
        .op("QualitySettingsWrapper", &MainmenuSettingsHandler::QualitySettingsWrapper)
        .op("SelectCarControls", &MainmenuSettingsHandler::SelectCarControls)
        .op("CloseSettingsDialogue", &MainmenuSettingsHandler::CloseSettingsDialogue)
        .op("CloseDialogue", &MainmenuSettingsHandler::CloseDialogue);
  }

 private:
  void marker(std::size_t entry, bool on);
  int QualitySettingsVal = 1;
};

}  // namespace sr::game
