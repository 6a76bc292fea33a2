#pragma once
// The free-mode pacing timer: a plain record the level controller holds,
// counting real time since launch so pauses and slowed time do not stretch it.
#include "engine/core/reflect.h"

namespace sr::game {

struct AdvirtismentTimer {
  float startTime = 0.0f;  // real time at which the current interval began
  float duration = 0.0f;   // one interval, seconds
  bool isRunning = false;

  AdvirtismentTimer() = default;
  explicit AdvirtismentTimer(float seconds);

  void Start();
  void Stop();
  // Restarts the interval from now; leaves the running flag as it was.
  void Reset();
  bool IsRunning() const;
  // Answers from the clock alone; callers test IsRunning first.
  bool IsFinished() const;
  float GetElapsedTime() const;

  static void bind(Binder<AdvirtismentTimer>& b) {
    b.field("startTime", &AdvirtismentTimer::startTime)
        .field("duration", &AdvirtismentTimer::duration)
        .field("isRunning", &AdvirtismentTimer::isRunning);
  }
};

}  // namespace sr::game
