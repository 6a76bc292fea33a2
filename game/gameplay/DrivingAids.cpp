#include "game/gameplay/DrivingAids.h"

namespace sr::game::driving_aids {

DriveTypeStep driveTypeStep(int state) {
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

}  // namespace sr::game::driving_aids
