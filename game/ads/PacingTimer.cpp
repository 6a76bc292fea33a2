#include "game/ads/PacingTimer.h"

#include "engine/core/world.h"

namespace sr::game {

// The level controller belongs to the gameplay subsystem; it is reached
// through the registry by its registered name and field, so advertising
// builds and runs without it (menus, tests of this folder alone).
bool changePacingTimer(const std::function<void(AdvirtismentTimer&)>& change) {
  World* world = World::current();
  if (!world) return false;
  const TypeInfo* type = Registry::instance().find("GameController");
  if (!type || !type->cast) return false;
  const FieldInfo* field = type->findField("advirtismentTimer");
  if (!field || field->type.kind != Kind::Record || field->type.record != &recordInfo<AdvirtismentTimer>()) return false;
  Component* controller = world->findComponentByType("GameController");
  if (!controller || controller->isDestroyed()) return false;
  void* self = type->cast(controller);
  AdvirtismentTimer timer;
  if (!ValueTraits<AdvirtismentTimer>::from(field->get(self), timer).empty()) return false;
  change(timer);
  field->set(self, ValueTraits<AdvirtismentTimer>::to(timer));
  return true;
}

}  // namespace sr::game
