/*
 * Counts CurrentTime down through one repeating call, TimerTickMS, which subtracts an interval,
 * formats the rest, writes the label and then lets TimeOver test for the end. StartTimer and
 * ResumeTimer schedule that call, and StopTimer cancels it without touching CurrentTime, so a
 * resumed countdown goes on where it stopped. GetTImeValueFormated does more than format: it also
 * switches the hurry warning, with isHurry as the shared latch.
 */
#include "game/gameplay/Timer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "game/gameplay/GameController.h"

namespace sr::game {

std::string formatCountdown(float seconds, bool withHours) {
  // A time span of a negative value counts its components towards zero, so
  // -0.5 s still reads 00:00.
  long long whole = static_cast<long long>(std::trunc(static_cast<double>(seconds)));
  // The sign is split off so that the remainders below stay non-negative: -75 reads -01:15, while
  // 3725 reads 01:02:05 with hours and 02:05 without.
  long long magnitude = whole < 0 ? -whole : whole;
  long long s = magnitude % 60, m = (magnitude / 60) % 60, h = magnitude / 3600;
  const char* sign = whole < 0 ? "-" : "";
  char buf[48];
  if (withHours) {
    std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", sign, h, m, s);
  } else {
    std::snprintf(buf, sizeof buf, "%s%02lld:%02lld", sign, m, s);
  }
  return buf;
}

void Timer::onCreated() { Instance.reset(this); }

void Timer::onFirstFrame() {
  if (HurryText) HurryText->setActive(false);
  // A set isHurry holds the warning back until InitHuury clears it after 5 s, unless a refresh
  // above 700 s clears it sooner.
  isHurry = true;
  invoke("InitHuury", 5.0);
}

void Timer::onUpdate() { CurrentTimeSeconds = CurrentTime; }

void Timer::StartTimer(float startTime) {
  // Without this a restart would leave two repeating calls, each taking off an interval.
  if (isRunning) cancelInvoke("TimerTickMS");
  invokeRepeating("TimerTickMS", Interval, Interval);
  isRunning = true;
  CurrentTime = startTime;
  std::string shown = GetTImeValueFormated();
  if (TimerText) TimerText->text = shown;
}

void Timer::StopTimer() {
  if (!isRunning) return;
  isRunning = false;
  cancelInvoke("TimerTickMS");
}

void Timer::PauseTimer() { StopTimer(); }

void Timer::ResumeTimer() {
  if (isRunning) return;
  invokeRepeating("TimerTickMS", Interval, Interval);
  isRunning = true;
}

void Timer::ResetTimer() { CurrentTime = MaxTime; }

// The subtraction comes before the label and the test, so StartTimer(3) with an interval of 1
// shows 2, 1, 0 and fails the level on the third tick.
void Timer::TimerTickMS() {
  CurrentTime -= Interval;
  formatedTime = GetTImeValueFormated();
  if (TimerText) {
    TimerText->text = GetTImeValueFormated();
  } else {
    Log::error("Timer Text Missing!!!");
  }
  TimeOver();
}

void Timer::TimeOver() {
  if (CurrentTime > 0.0f) return;
  Log::info("Time's Up . . . . .. . . . .  .");
  cancelInvoke("TimerTickMS");
  if (GameController::Instance) GameController::Instance->levelFailed();
}

void Timer::HideHurry() {
  if (HurryText) HurryText->setActive(false);
  isHurry = false;
}

void Timer::InitHuury() { isHurry = false; }

std::string Timer::GetTImeValueFormated() {
  std::string text = formatCountdown(CurrentTime, isCheckPointFormat);
  float t = CurrentTime;
  // The window includes 700 but not 650. While isHurry is set, further refreshes neither show the
  // warning again nor schedule another HideHurry.
  if (t > 650.0f && t <= 700.0f && !isHurry) {
    isHurry = true;
    if (HurryText) HurryText->setActive(true);
    invoke("HideHurry", 5.0);
  } else if (t > 700.0f && isHurry) {
    HideHurry();
  }
  return text;
}

void Timer::bind(Binder<Timer>& b) {
  b.readOnly("MaxTime", &Timer::MaxTime)
      .readOnly("CurrentTime", &Timer::CurrentTime)
      .readOnly("CurrentTimeSeconds", &Timer::CurrentTimeSeconds)
      .readOnly("Interval", &Timer::Interval)
      .readOnly("formatedTime", &Timer::formatedTime)
      .field("TimerText", &Timer::TimerText)
      .field("HurryText", &Timer::HurryText)
      .field("isHurry", &Timer::isHurry)
      .field("isRunning", &Timer::isRunning)
      .field("isCheckPointFormat", &Timer::isCheckPointFormat);
  b.op("StartTimer", &Timer::StartTimer)
      .op("StopTimer", &Timer::StopTimer)
      .op("PauseTimer", &Timer::PauseTimer)
      .op("ResumeTimer", &Timer::ResumeTimer)
      .op("ResetTimer", &Timer::ResetTimer)
      .op("TimeOver", &Timer::TimeOver)
      .op("HideHurry", &Timer::HideHurry)
      .op("TimerTickMS", &Timer::TimerTickMS)
      .op("InitHuury", &Timer::InitHuury)
      .op("GetTImeValueFormated", &Timer::GetTImeValueFormated);
}

}  // namespace sr::game
