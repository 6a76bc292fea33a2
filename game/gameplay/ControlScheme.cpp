/*
 * Keeps the two button markers, the stored preference and the live driving settings in step by
 * setting them all in one call.
 */
#include "game/gameplay/ControlScheme.h"

#include "engine/core/scene_object.h"
#include "engine/physics/vehicle.h"
#include "game/core/prefs_keys.h"

namespace sr::game::control_scheme {

bool storedSteering() { return keys::CarControls.get() != 0; }

void choose(bool steering, SceneObject* steeringButton, SceneObject* arrowButton) {
  setMarker(steeringButton, steering);
  setMarker(arrowButton, !steering);
  keys::CarControls.set(steering ? 1 : 0);
  DrivingSettings::instance().useSteeringWheel = steering;
}

void setMarker(SceneObject* button, bool on) {
  if (!button || button->children().empty()) return;
  SceneObject* first = button->children().front();
  // The marker sits at index 1, so the inner object needs at least two children.
  if (first->children().size() < 2) return;
  first->children()[1]->setActive(on);
}

}  // namespace sr::game::control_scheme
