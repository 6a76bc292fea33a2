/*
 * Measures an interval by subtracting a stored start from the world's real-time clock, so nothing
 * has to tick it.
 */
#include "game/ads/AdvirtismentTimer.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sr::game {
namespace {
float realNow() {
  World* world = World::current();
  return world ? static_cast<float>(world->clock().realTime) : 0.0f;
}
}  // namespace

AdvirtismentTimer::AdvirtismentTimer(float seconds) : duration(seconds) {}

void AdvirtismentTimer::Start() {
  startTime = realNow();
  isRunning = true;
}

void AdvirtismentTimer::Stop() {
  Log::info("Avertisment timer has stopped!");
  isRunning = false;
}

void AdvirtismentTimer::Reset() {
  Log::info("Avertisment timer has started!");
  startTime = realNow();
}

bool AdvirtismentTimer::IsRunning() const { return isRunning; }

// The end is inclusive: with startTime 100 and duration 60 it turns true at 160 and stays so until
// Start or Reset moves startTime.
bool AdvirtismentTimer::IsFinished() const { return duration <= realNow() - startTime; }

float AdvirtismentTimer::GetElapsedTime() const { return realNow() - startTime; }

}  // namespace sr::game
