/*
 * Adds the garage's component types to the engine's registry as a single module called "garage".
 */
#include "game/garage/register.h"

#include "game/garage/CameraMovement.h"
#include "game/garage/Carselection.h"
#include "game/garage/DragMouseOrbitDefault.h"
#include "game/garage/GarageCameraMovement.h"
#include "game/garage/GarageKeys.h"
#include "game/garage/GarageSounds.h"
#include "game/garage/JeepAssetsImplementation.h"
#include "game/garage/Lock.h"
#include "game/garage/LockController.h"
#include "game/garage/NoticeDialog.h"
#include "game/garage/VehicleLockController.h"
#include "game/garage/VehicleViewDistance.h"

namespace sr::game {

void registerGarageComponents(Registry& registry) {
  // The lambda captures nothing and works on the registry handed to it as r, so it depends on no
  // local of this function.
  registry.registerModule("garage", [](Registry& r) {
    // Each add pairs a C++ type with a text name. The two are separate, so renaming a class leaves
    // its registered name as it was, and a new component needs both an include above and a line
    // here.
    r.add<VehicleLockController>("VehicleLockController");
    r.add<Carselection>("Carselection");
    r.add<Lock>("Lock");
    r.add<LockController>("LockController");
    r.add<JeepAssetsImplementation>("JeepAssetsImplementation");
    r.add<CameraMovement>("CameraMovement");
    r.add<GarageCameraMovement>("GarageCameraMovement");
    r.add<DragMouseOrbitDefault>("DragMouseOrbitDefault");
    r.add<GarageSounds>("GarageSounds");
    r.add<NoticeDialog>("NoticeDialog");
    r.add<VehicleViewDistance>("VehicleViewDistance");
    r.add<GarageKeys>("GarageKeys");
  });
}

}  // namespace sr::game
