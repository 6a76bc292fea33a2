#pragma once
// The garage controller: steps through the vehicles on display, shows the coin
// balance and, for a locked vehicle, its price and lock icon; buys a locked
// vehicle after a confirmation (or offers a rewarded video when coins are
// short) and hands the chosen vehicle on to the level selection or, in free
// mode, to the gameplay scene.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "game/core/singletons.h"

namespace sr::game {

class VehicleLockController;

class Carselection : public Component {
 public:
  // The first garage controller created; never cleared.
  static inline InstanceSlot<Carselection> Instance;

  Ref<SceneObject> BlackOut;  // shown when the garage closes itself
  Ref<Text> TotalCoins;       // the coin balance
  Ref<SceneObject> CoinsButton;
  Ref<SceneObject> levelSelection;
  Ref<SceneObject> GameSounds;             // receives the message "ButtonClick"
  std::vector<Ref<SceneObject>> Vehicles;  // in vehicle-index order, each with a VehicleLockController
  std::vector<std::string> VehiclesName;
  std::int32_t vehicleIndex = 0;  // the vehicle shown
  // First child: the price marker; second child: the label with the price or "Select".
  Ref<SceneObject> SelectBtn;
  Ref<SceneObject> VehicleLockIcon;
  Ref<SceneObject> VehicleAssets;
  Ref<SceneObject> VehicleColors;
  Ref<SceneObject> AreYouSureDialog;      // buttons: YesClick, NoClick
  Ref<SceneObject> NotEnoughCoinsDialog;  // buttons: OkClick, ShowRewardedVideoAd
  Ref<SceneObject> AdNotAvailable;
  Ref<SceneObject> CarTransform;

  void NextVehicle();
  void PrevVehicle();
  void UpdateCoins();
  void SelectBtnClick();
  void PurchaseHandler(std::int32_t num);
  void YesClick();
  void NoClick();
  void OkClick();
  void ShowRewardedVideoAd();
  // The reward of a watched video: 500 coins, and the not-enough-coins dialog closes.
  void AssignActionEntries();
  void PlayClick();
  void BacktoMainClicked();
  void SelectBusNum(std::int32_t busNum);
  void SelectBus();
  void ResetBus(std::int32_t num);
  void Close();

  void onCreated() override;
  void onEnabled() override { startUp(); }
  void onFirstFrame() override { startUp(); }
  void onUpdate() override { UpdateCoins(); }

  static void bind(Binder<Carselection>& b) {
    b.field("BlackOut", &Carselection::BlackOut)
        .field("TotalCoins", &Carselection::TotalCoins)
        .readOnly("totalCoins", &Carselection::totalCoins)
        .field("CoinsButton", &Carselection::CoinsButton)
        .field("levelSelection", &Carselection::levelSelection)
        .field("GameSounds", &Carselection::GameSounds)
        .field("Vehicles", &Carselection::Vehicles)
        .field("VehiclesName", &Carselection::VehiclesName)
        .field("vehicleIndex", &Carselection::vehicleIndex)
        .field("SelectBtn", &Carselection::SelectBtn)
        .field("VehicleLockIcon", &Carselection::VehicleLockIcon)
        .field("VehicleAssets", &Carselection::VehicleAssets)
        .field("VehicleColors", &Carselection::VehicleColors)
        .field("AreYouSureDialog", &Carselection::AreYouSureDialog)
        .field("NotEnoughCoinsDialog", &Carselection::NotEnoughCoinsDialog)
        .field("AdNotAvailable", &Carselection::AdNotAvailable)
        .field("CarTransform", &Carselection::CarTransform);
    b.op("NextVehicle", &Carselection::NextVehicle)
        .op("PrevVehicle", &Carselection::PrevVehicle)
        .op("UpdateCoins", &Carselection::UpdateCoins)
        .op("SelectBtnClick", &Carselection::SelectBtnClick)
        .op("PurchaseHandler", &Carselection::PurchaseHandler)
        .op("YesClick", &Carselection::YesClick)
        .op("NoClick", &Carselection::NoClick)
        .op("OkClick", &Carselection::OkClick)
        .op("ShowRewardedVideoAd", &Carselection::ShowRewardedVideoAd)
        .op("AssignActionEntries", &Carselection::AssignActionEntries)
        .op("PlayClick", &Carselection::PlayClick)
        .op("BacktoMainClicked", &Carselection::BacktoMainClicked)
        .op("SelectBusNum", &Carselection::SelectBusNum)
        .op("SelectBus", &Carselection::SelectBus)
        .op("ResetBus", &Carselection::ResetBus)
        .op("Close", &Carselection::Close);
  }

 private:
  void startUp();
  void ResetBuss();
  // The lock controller of vehicle num; throws naming the index when there is none.
  VehicleLockController& lockOf(std::int32_t num) const;
  // Reads the balance, reporting a damaged value once rather than every frame.
  std::int32_t readBalance();
  void showBalance();

  std::int32_t totalCoins = 0;
  std::string reportedCoinProblem_;
};

}  // namespace sr::game
