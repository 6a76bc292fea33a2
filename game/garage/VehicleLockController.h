#pragma once
// One on each garage vehicle: its price, its lock state and the stored key
// that remembers its purchase ("<jeepNumer><prefix><id>", 1 once bought).
#include <cstdint>
#include <string>

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr::game {

class VehicleLockController : public Component {
 public:
  std::int32_t price = 0;       // coins
  bool islocked = false;        // the scene data sets it for vehicles that must be bought
  std::int32_t totalCoins = 0;  // the balance left after this vehicle's purchase
  std::string prefix;           // middle part of the ownership key
  std::int32_t id = 0;          // last part of the ownership key
  std::int32_t jeepNumer = 0;   // first part of the ownership key
  Ref<SceneObject> LockIcon;    // the vehicle's own lock icon, may be empty
  Ref<SceneObject> ItemPriceText;

  // Spends the price and stores the ownership key. Refused (false, nothing
  // changes) when the vehicle is already owned or the balance is short of the
  // price: a purchase never takes the balance below zero or charges twice.
  bool Purchase();
  // The lock check: an ownership key holding exactly 1 unlocks the vehicle.
  void Unlock();

  std::string ownershipKey() const;

  void onEnabled() override { Unlock(); }
  void onFirstFrame() override { Unlock(); }

  static void bind(Binder<VehicleLockController>& b) {
    b.field("price", &VehicleLockController::price)
        .field("islocked", &VehicleLockController::islocked)
        .field("totalCoins", &VehicleLockController::totalCoins)
        .field("prefix", &VehicleLockController::prefix)
        .field("id", &VehicleLockController::id)
        .field("jeepNumer", &VehicleLockController::jeepNumer)
        .field("LockIcon", &VehicleLockController::LockIcon)
        .field("ItemPriceText", &VehicleLockController::ItemPriceText);
    b.op("Purchase", &VehicleLockController::Purchase).op("Unlock", &VehicleLockController::Unlock);
  }
};

}  // namespace sr::game
