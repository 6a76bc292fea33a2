#pragma once
// The driving screen's control scheme: steering wheel or arrow buttons, as
// stored under "CarControls" (0 arrows, anything else the wheel), shown by the
// two buttons' selection markers and followed by the on-screen controls.
namespace sr {
class SceneObject;
}

namespace sr::game::control_scheme {

// The stored choice: true for the steering wheel.
bool storedSteering();

// Chooses a scheme: lights the chosen button's marker and puts out the
// other's, stores the choice and switches the on-screen controls.
void choose(bool steering, SceneObject* steeringButton, SceneObject* arrowButton);

// A control button's selection marker is the second child of its first child;
// a button without one is left alone.
void setMarker(SceneObject* button, bool on);

}  // namespace sr::game::control_scheme
