#pragma once
// The free-mode pacing timer: a plain record measured in real time since
// launch, unaffected by the game time scale. Header only; the ad subsystem's
// owner completes it alongside the façade.
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace sr::game {

struct AdvirtismentTimer {
  float startTime = 0.0f;  // real time at which the current interval began
  float duration = 0.0f;   // seconds of one interval
  bool isRunning = false;

  AdvirtismentTimer() = default;
  explicit AdvirtismentTimer(float seconds) : duration(seconds) {}

  static float now() { return World::current() ? static_cast<float>(Time::realTime()) : 0.0f; }
  void Start() {
    startTime = now();
    isRunning = true;
  }
  void Stop() {
    Log::info("Avertisment timer has stopped!");
    isRunning = false;
  }
  void Reset() {
    Log::info("Avertisment timer has started!");
    startTime = now();
  }
  bool IsRunning() const { return isRunning; }
  bool IsFinished() const { return duration <= now() - startTime; }
  float GetElapsedTime() const { return now() - startTime; }

  static void bind(Binder<AdvirtismentTimer>& b) {
    b.field("startTime", &AdvirtismentTimer::startTime)
        .field("duration", &AdvirtismentTimer::duration)
        .field("isRunning", &AdvirtismentTimer::isRunning);
  }
};

}  // namespace sr::game
