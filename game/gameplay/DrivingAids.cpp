/*
 * Stateless rules: the caller owns the counter and the siren flag and keeps what comes back.
 */
#include "game/gameplay/DrivingAids.h"

#include "engine/audio/audio_source.h"
#include "game/gameplay/PoliceSiren.h"

namespace sr::game::driving_aids {

DriveTypeStep driveTypeStep(int state) {
  // Each state puts out only the marker of the state before it in the cycle, so states played out
  // of order can leave another marker lit.
  switch (state) {
    case 1: return {DriveType::FrontWheel, 0, 2};
    case 2: return {DriveType::RearWheel, 1, 0};
    case 3: return {DriveType::AllWheel, 2, 1};
    default: return {};
  }
}

int nextDriveTypeState(int& counter) {
  if (counter >= 4) counter = 1;
  return counter++;
}

bool toggleSiren(bool on, AudioSource* sound, PoliceSiren* lights) {
  if (!on) {
    if (sound) sound->Play();
    // Only the police vehicle carries the lights; other vehicles just sound the siren.
    if (lights) lights->PlaySiren();
    return true;
  }
  if (sound) sound->Stop();
  if (lights) lights->StopSiren();
  return false;
}

}  // namespace sr::game::driving_aids
