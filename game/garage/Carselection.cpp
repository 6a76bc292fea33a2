/*
 * Runs the garage screen, where the player browses vehicles, buys locked ones and picks one to
 * drive. vehicleIndex is the state the methods share: the next and previous buttons move it,
 * ResetBuss shows that vehicle and ResetBus redraws the select button from its lock. Selecting a
 * locked vehicle leads through PurchaseHandler to a dialog and on to YesClick, while an unlocked
 * one is stored and play begins. Coins are read afresh from storage before they are shown or
 * compared.
 */
#include "game/garage/Carselection.h"

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/AdCallback.h"
#include "game/ads/AdmobAds.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/RewardsScript.h"
#include "game/ads/VantixAds.h"
#include "game/core/prefs_keys.h"
#include "game/core/scene_names.h"
#include "game/frontend/Managers.h"
#include "game/garage/VehicleLockController.h"
#include "game/core/stored_values.h"

namespace sr::game {

// The first garage created claims Instance; a later one leaves it alone while it is set.
void Carselection::onCreated() {
  if (!Instance) Instance.reset(this);
}

void Carselection::startUp() {
  showBalance();
  keys::SelectedVehicle.set(vehicleIndex);
  Log::info("Selected vehicleIndex//////////" + std::to_string(keys::SelectedVehicle.get()));
  ResetBuss();
}

// A problem is logged only when it differs from the last one seen, so a lasting fault does not
// fill the log on each read. Once it clears, the memory clears too, and the same fault would be
// logged again.
std::int32_t Carselection::readBalance() {
  StoredInt coins = readCoinBalance();
  if (coins.problem != reportedCoinProblem_) {
    if (!coins.problem.empty()) Log::warning(coins.problem);
    reportedCoinProblem_ = coins.problem;
  }
  return coins.value;
}

void Carselection::showBalance() {
  totalCoins = readBalance();
  TotalCoins->text = std::to_string(totalCoins);
}

// The sign is tested before the cast, which would turn -1 into a huge index. A bad index or a
// vehicle without a lock throws, so callers can use the result unchecked.
VehicleLockController& Carselection::lockOf(std::int32_t num) const {
  if (num < 0 || static_cast<std::size_t>(num) >= Vehicles.size()) {
    throw EngineError("no garage vehicle at index " + std::to_string(num) + " (the list holds " +
                      std::to_string(Vehicles.size()) + ")");
  }
  SceneObject& vehicle = *Vehicles[static_cast<std::size_t>(num)];
  auto* lock = vehicle.getComponent<VehicleLockController>();
  if (!lock) throw EngineError("garage vehicle \"" + vehicle.name() + "\" has no VehicleLockController");
  return *lock;
}

void Carselection::NextVehicle() {
  // Signed on purpose: an empty list gives -1, and index 0 then falls through to the plain return.
  // With three vehicles, 2 wraps round to 0.
  const auto last = static_cast<std::int32_t>(Vehicles.size()) - 1;
  if (vehicleIndex < last) {
    ++vehicleIndex;
  } else if (vehicleIndex == last) {
    vehicleIndex = 0;
    Log::error("Seleced vehicle index is ......" + std::to_string(vehicleIndex));
  } else {
    return;
  }
  ResetBuss();
}

void Carselection::PrevVehicle() {
  if (vehicleIndex > 0) {
    --vehicleIndex;
  } else if (vehicleIndex == 0) {
    vehicleIndex = static_cast<std::int32_t>(Vehicles.size()) - 1;
  } else {
    return;
  }
  ResetBuss();
}

void Carselection::UpdateCoins() { showBalance(); }

void Carselection::SelectBtnClick() {
  if (lockOf(vehicleIndex).islocked) {
    PurchaseHandler(vehicleIndex);
    return;
  }
  Log::error("Vehicle index " + std::to_string(vehicleIndex));
  // Must be stored before PlayClick, which reads the key back and leaves the scene.
  keys::SelectedVehicle.set(vehicleIndex);
  PlayClick();
}

// Opens a dialog and spends nothing: with a price of 500, a balance of 500 asks for confirmation
// and 499 reports too few coins.
void Carselection::PurchaseHandler(std::int32_t num) {
  totalCoins = readBalance();
  // A balance equal to the price is enough.
  if (totalCoins < lockOf(num).price) {
    NotEnoughCoinsDialog->setActive(true);
  } else {
    AreYouSureDialog->setActive(true);
  }
}

void Carselection::YesClick() {
  const bool bought = lockOf(vehicleIndex).Purchase();
  AreYouSureDialog->setActive(false);
  // The balance may have changed since the confirmation opened: a refused
  // purchase offers the coins instead of spending what is not there.
  if (!bought && lockOf(vehicleIndex).islocked) NotEnoughCoinsDialog->setActive(true);
  // Purchase may have changed both the balance and the lock, so the label and the button are
  // refreshed. The vehicle on display stays the same, so ResetBuss is not needed.
  showBalance();
  ResetBus(vehicleIndex);
}

void Carselection::NoClick() { AreYouSureDialog->setActive(false); }

void Carselection::OkClick() { NotEnoughCoinsDialog->setActive(false); }

void Carselection::ShowRewardedVideoAd() {
  // A garage opened without the managers of the first scene (a test, a direct start) has none.
  AdsHandler* ads = managers::adsTo("show a rewarded video");
  if (!ads) {
    AdNotAvailable->setActive(true);
    return;
  }
  if (AdmobAds::Instance()->isRewardedAdLoaded()) {
    // The callback is set before the video is started, so that it is in place when the ad
    // completes.
    ads->RewardedAdCompleteCalback = AdCallback::of(this, &Carselection::AssignActionEntries, "AssignActionEntries");
    ads->ShowRewardedVideo_Applovin();
  } else if (VantixAds::Instance()->VantixRewardedAdReady()) {
    ads->RewardedAdCompleteCalback = AdCallback::of(this, &Carselection::AssignActionEntries, "AssignActionEntries");
    ads->ShowRewardedVideo_Vantix();
  } else {
    AdNotAvailable->setActive(true);
  }
}

void Carselection::AssignActionEntries() {
  RewardsScript::Instance()->GiveReward();
  NotEnoughCoinsDialog->setActive(false);
}

void Carselection::PlayClick() {
  // Free mode has no levels to choose from, so it skips the selection screen.
  scenes::handOver(keys::FreeMode.get() != 0 ? scenes::GamePlay : scenes::LevelSelection);
  Log::error("Final Selected Vehicle is" + std::to_string(keys::SelectedVehicle.get()));
}

void Carselection::BacktoMainClicked() { scenes::go(scenes::MainMenu); }

// Stores the choice only; vehicleIndex and the vehicle on display stay as they are.
void Carselection::SelectBusNum(std::int32_t busNum) { keys::SelectedVehicle.set(busNum); }

void Carselection::SelectBus() {
  if (SceneObject* sounds = GameSounds.tryGet()) sounds->sendMessage("ButtonClick");
  ResetBuss();
}

// Leaves one vehicle active and switches the others off. With an index outside the list all are
// switched off, and ResetBus then throws through lockOf.
void Carselection::ResetBuss() {
  for (std::size_t i = 0; i < Vehicles.size(); ++i) {
    Vehicles[i]->setActive(static_cast<std::int32_t>(i) == vehicleIndex);
  }
  ResetBus(vehicleIndex);
}

void Carselection::ResetBus(std::int32_t num) {
  Log::info("Inside reset buusssss check " + std::to_string(num));
  VehicleLockController& lock = lockOf(num);
  SceneObject& button = *SelectBtn;
  // Depends on the order of the button's children: the first is shown only while the vehicle is
  // locked, the second carries the label, either on itself or somewhere below it.
  SceneObject* label = button.child(1);
  auto* text = label->getComponent<Text>();
  if (!text) text = label->getComponentInChildren<Text>(true);
  if (!text) throw EngineError("the second child of \"" + button.name() + "\" carries no text label");
  if (lock.islocked) {
    Log::info("Inside reset buusssss if        check ");
    button.child(0)->setActive(true);
    text->text = std::to_string(lock.price);
    // Written only for a locked vehicle, so the key keeps the last locked one shown when the
    // player moves on to an unlocked one.
    keys::CurrentCar.set(num);
    VehicleLockIcon->setActive(true);
  } else {
    Log::info("Inside reset buusssss else        check ");
    button.child(0)->setActive(false);
    text->text = "Select";
    VehicleLockIcon->setActive(false);
  }
}

void Carselection::Close() {
  if (SceneObject* sounds = GameSounds.tryGet()) sounds->sendMessage("ButtonClick");
  BlackOut->setActive(true);
  object().setActive(false);
}

}  // namespace sr::game
