#pragma once
// The level countdown: one interval off the remaining time per tick (a
// repeating scheduled call in game time), shown as minutes and seconds, a hurry
// warning in a fixed window of remaining time, and time over failing the level.
#include <string>

#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"
#include "game/core/singletons.h"

namespace sr::game {

class Timer : public Component {
 public:
  static inline InstanceSlot<Timer> Instance;

  Ref<Text> TimerText;         // where the remaining time shows
  Ref<SceneObject> HurryText;  // the hurry warning; may be empty
  bool isHurry = false;
  bool isRunning = false;
  bool isCheckPointFormat = false;  // hours as well

  void onCreated() override;
  void onFirstFrame() override;
  void onUpdate() override;

  void StartTimer(float startTime);
  void StopTimer();
  void PauseTimer();
  void ResumeTimer();
  void ResetTimer();
  void TimeOver();
  void HideHurry();
  void TimerTickMS();
  void InitHuury();
  std::string GetTImeValueFormated();

  float currentTime() const { return CurrentTime; }

  static void bind(Binder<Timer>& b);

 private:
  float MaxTime = 0.0f;
  float CurrentTime = 0.0f;
  float CurrentTimeSeconds = 0.0f;
  float Interval = 1.0f;
  std::string formatedTime;
};

// "mm:ss", or "hh:mm:ss" with hours; fractions of a second are dropped and
// the short form drops whole hours.
std::string formatCountdown(float seconds, bool withHours);

}  // namespace sr::game
