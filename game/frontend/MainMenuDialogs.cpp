/*
 * Opens the exit and rate-us dialogs and answers their buttons. Opening one slows game time
 * through the global time scale, and each button handler sets the running scale again before it
 * closes the dialog, quits or opens the store address. The rate-us offer depends on a visit
 * counter kept in the preferences.
 */
#include "game/frontend/MainMenuDialogs.h"

#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/menu_calls.h"

namespace sr::game {

void MainMenuBackHandler::onUpdate() {
  if (world().input().getKeyDown(Key::Escape)) showBackDialog();
}

void MainMenuBackHandler::showBackDialog() {
  exitDialog.reset(world().spawn(exitDialogTemplate));
  Time::setTimeScale(menu::kDialogTimeScale);
}

void ExitDialogButtonHandler::ExitNoPressed() {
  Time::setTimeScale(menu::kRunningTimeScale);
  world().destroy(&object());
}

void ExitDialogButtonHandler::ExitYesPressed() {
  Time::setTimeScale(menu::kRunningTimeScale);
  Log::info("Quitting Application");
  Device::quit();
}

void MainMenuRateUsHandler::onFirstFrame() {
  mainmenurateuscount = keys::MainmenuRateusCount.get();
  if (mainmenurateuscount == 2) {
    showRateUsDialog();
    // From 0, two visits raise the counter to 2; the third makes the offer and starts over.
    keys::MainmenuRateusCount.set(0);
  } else {
    // Past the top the counter simply stays (it only has to stay away from 2).
    const int next =
        mainmenurateuscount < std::numeric_limits<int>::max() ? mainmenurateuscount + 1 : mainmenurateuscount;
    keys::MainmenuRateusCount.set(next);
  }
}

void MainMenuRateUsHandler::showRateUsDialog() {
  Rateusdialogue.reset(world().spawn(RateUsPrefeb));
  Time::setTimeScale(menu::kDialogTimeScale);
}

void RateUsButtonsHandler::RateUsNoPressed() {
  Time::setTimeScale(menu::kRunningTimeScale);
  world().destroy(&object());
}

void RateUsButtonsHandler::RateUsYesPressed() {
  keys::GameplayRateUsCount.set(5);
  // Any value above 2 ends this offer: onFirstFrame counts up from 5 and never meets 2 again.
  keys::MainmenuRateusCount.set(5);
  Time::setTimeScale(menu::kRunningTimeScale);
  menu::open(menu::rateUsAddress());
}

}  // namespace sr::game
