/*
 * Helpers for levels begun on foot: they tell whether a level does, put the character at its start
 * pose and switch the vehicle's controls.
 */
#include "game/gameplay/OnFoot.h"

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "game/gameplay/LevelInfo.h"

namespace sr::game::on_foot {

bool startsOnFoot(const LevelInfo* level) { return level && level->IsCharStartheGame; }

void placeCharacter(SceneObject* character, const LevelInfo& level) {
  if (!character || !level.CharacterPositon) return;
  const SceneObject& pose = *level.CharacterPositon;
  character->setEulerAngles(pose.eulerAngles());
  sr::teleport(*character, pose.position());
}

void setVehicleControl(SceneObject* vehicle, bool on) {
  if (!vehicle) return;
  // Only the flag changes; a vehicle without a VehicleController is left alone.
  if (auto* vc = vehicle->getComponent<VehicleController>()) vc->canControl = on;
}

}  // namespace sr::game::on_foot
