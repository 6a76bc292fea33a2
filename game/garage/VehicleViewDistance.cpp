/*
 * Compares the garage's vehicle index with the last one framed and eases the orbit camera's
 * distance to the matching entry. Once the glide ends, the distance is no longer written, which
 * leaves it free for the player's zoom.
 */
#include "game/garage/VehicleViewDistance.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/error.h"
#include "engine/core/world.h"
#include "game/garage/Carselection.h"
#include "game/garage/DragMouseOrbitDefault.h"

namespace sr::game {

void VehicleViewDistance::onUpdate() {
  const std::int32_t index = garage->vehicleIndex;
  DragMouseOrbitDefault& camera = *orbit;
  if (index != shownIndex_) {
    if (index < 0 || static_cast<std::size_t>(index) >= distances.size()) {
      throw EngineError("distances has no entry " + std::to_string(index) + " (it holds " +
                        std::to_string(distances.size()) + ")");
    }
    // Read before shownIndex_ is overwritten, because its negative start value is what marks the
    // opening vehicle.
    const bool first = shownIndex_ < 0;
    shownIndex_ = index;
    gliding_ = true;
    // The opening vehicle is framed at once; later ones are glided to.
    if (first) camera.distance = distances[static_cast<std::size_t>(index)];
  }
  if (!gliding_) return;
  const float wanted = std::clamp(distances[static_cast<std::size_t>(index)], camera.distanceMin, camera.distanceMax);
  // At speed 4 a frame of 0.02 s closes 8 % of the gap; the upper limit keeps a long frame from
  // overshooting.
  const float t = std::clamp(static_cast<float>(Time::deltaTime()) * speed, 0.0f, 1.0f);
  camera.distance += (wanted - camera.distance) * t;
  // Easing by a fraction only nears the goal, so a gap below 0.01 is closed outright to end the
  // glide.
  if (std::abs(wanted - camera.distance) < 0.01f) {
    camera.distance = wanted;
    gliding_ = false;
  }
}

}  // namespace sr::game
