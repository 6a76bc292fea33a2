#pragma once
// The driving aids' rules: the drive-type button's cycle and the marker each
// step lights, the rear camera toggle and the siren toggle.
#include "engine/physics/vehicle.h"

namespace sr {
class AudioSource;
}
namespace sr::game {
class PoliceSiren;
}

namespace sr::game::driving_aids {

// What one drive-type state means: the drive it sets, and the marker it lights
// and the one it puts out (indexes into the controller's WheelTypeToggles, -1 none).
struct DriveTypeStep {
  DriveType type = DriveType::FrontWheel;
  int markerOn = -1;
  int markerOff = -1;
};

// States 1 front, 2 rear, 3 all-wheel; any other sets front-wheel and touches no marker.
DriveTypeStep driveTypeStep(int state);

// The state the cycle button plays now: `counter` wraps from 4 back to 1 and
// then advances.
int nextDriveTypeState(int& counter);

// The siren button: switches the siren sound and, on a vehicle that carries
// them, the flashing lights, from `on` to the other state, which it answers.
bool toggleSiren(bool on, AudioSource* sound, PoliceSiren* lights);

// The rear camera button: the new visibility of the chosen vehicle's rear
// camera and its frame (both follow it).
inline bool toggleRearCamera(bool shown) { return !shown; }

}  // namespace sr::game::driving_aids
