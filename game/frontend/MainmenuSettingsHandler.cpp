/*
 * Puts a quality choice into effect in one path: renderer preset, then markers, then the stored
 * preference. The first frame sends the stored choice through that same path, so the dialog opens
 * showing what is applied.
 */
#include "game/frontend/MainmenuSettingsHandler.h"

#include "engine/render/render_settings.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

int MainmenuSettingsHandler::qualityLevelFor(int choice) {
  switch (choice) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 0;
    default: return 1;
  }
}

void MainmenuSettingsHandler::marker(std::size_t entry, bool on) {
  // at() throws for a missing entry, so the list needs at least three options: the first frame and
  // each valid choice touch entries 0 to 2.
  QualitySettingsSprite.at(entry)->child(0)->setActive(on);
}

void MainmenuSettingsHandler::onFirstFrame() {
  for (std::size_t i = 0; i < 3; ++i) marker(i, false);
  const int stored = keys::QualitySetting.get();
  for (std::size_t i = 0; i < QualitySettingsSprite.size(); ++i) marker(i, false);
  QualitySettingsFunctions(stored);
}

void MainmenuSettingsHandler::QualitySettingsFunctions(int QualitySettingVal) {
  QualitySettings::setLevel(qualityLevelFor(QualitySettingVal), true);
  // An unknown choice only sets the middle preset: markers and the stored choice stay.
  if (QualitySettingVal < 1 || QualitySettingVal > 3) return;
  // Choice 3, for example, has set preset 0 above, lights entry 2 and is stored as 3.
  const auto chosen = static_cast<std::size_t>(QualitySettingVal - 1);
  for (std::size_t i = 0; i < 3; ++i) marker(i, i == chosen);
  keys::QualitySetting.set(QualitySettingVal);
}

void MainmenuSettingsHandler::QualitySettingsWrapper() {
  // The third press leaves the value at 4, which the next press turns back into 1.
  if (QualitySettingsVal > 3) QualitySettingsVal = 1;
  QualitySettingsFunctions(QualitySettingsVal);
  QualitySettingsVal += 1;
}

void MainmenuSettingsHandler::SelectCarControls(int SetPref) {
  keys::CarControls.set(SetPref);
  const int stored = keys::CarControls.get(SetPref);
  if (stored != 0 && stored != 1) return;
  Steering->child(0)->child(0)->setActive(stored == 1);
  buttons->child(0)->child(0)->setActive(stored == 0);
}

void MainmenuSettingsHandler::CloseSettingsDialogue() { object().setActive(false); }

void MainmenuSettingsHandler::CloseDialogue() { object().setActive(false); }

}  // namespace sr::game
