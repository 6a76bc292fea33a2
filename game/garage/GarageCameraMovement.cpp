#include "game/garage/GarageCameraMovement.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/garage/list_entry.h"

namespace sr::game {

void GarageCameraMovement::onFirstFrame() {
  CameraPosition->setPosition(listEntry(CameraCarPositions, 0, "CameraCarPositions").position());
  NextPosition = 1;
  MakeMovement = false;
}

void GarageCameraMovement::ChangeCameraPositiontoNextVehicle() {
  const auto stops = static_cast<std::int32_t>(CameraCarPositions.size());
  if (NextPosition < stops) {
    Log::error("Total Length is" + std::to_string(stops));
  } else {
    NextPosition = 1;
  }
  SceneObject& target = listEntry(CameraCarPositions, NextPosition, "CameraCarPositions");
  startTime = static_cast<float>(Time::time());
  travelTarget.reset(&target);
  journeyLength = glm::distance(CameraPosition->position(), target.position());
  ++NextPosition;
  MakeMovement = true;
}

// A travel ends on arrival. Presses come in before the per-frame step of their
// frame, so the step waits for game time to pass rather than reading the press
// frame's fraction of 0 as the end of the travel.
void GarageCameraMovement::onUpdate() {
  if (!MakeMovement) return;
  const float elapsed = static_cast<float>(Time::time()) - startTime;
  if (elapsed <= 0.0f) return;
  SceneObject& cam = *CameraPosition;
  const Vec3 target = travelTarget->position();
  distCovered = elapsed * speed;
  // Standing at the target already: nothing to travel, and no division by zero.
  fracJourney = journeyLength > 0.0f ? distCovered / journeyLength : 1.0f;
  const float t = std::clamp(fracJourney, 0.0f, 1.0f);
  cam.setPosition(glm::mix(cam.position(), target, t));
  // Arrived, or (speed 0 or below) never going to.
  if (fracJourney >= 1.0f || fracJourney <= 0.0f) MakeMovement = false;
}

}  // namespace sr::game
