// The level countdown: display, ticks, restart, time over and the hurry window.
#include "gameplay_fixture.h"

namespace sr::test {
namespace {

using game::formatCountdown;

TEST(CountdownFormat, MinutesAndSecondsOrHours) {
  // The time is cut down to whole seconds, never rounded up: 59.99 shows 00:59. Anything below
  // zero shows 00:00. Without the hours flag whole hours are dropped, not carried into the
  // minutes: 3725 s is 1 h 2 min 5 s and reads 02:05, not 62:05.
  struct Case {
    float seconds;
    bool hours;
    const char* text;
  } cases[] = {{90, false, "01:30"},    {89, false, "01:29"},   {0, false, "00:00"},      {10.5f, false, "00:10"},
               {-0.5f, false, "00:00"}, {3725, false, "02:05"}, {3725, true, "01:02:05"}, {59.99f, false, "00:59"}};
  for (const Case& c : cases) EXPECT_EQ(formatCountdown(c.seconds, c.hours), c.text) << c.seconds;
}

// The gameplay scene without a level started: the tests drive the countdown themselves.
struct CountdownWorld : GameplayWorld {
  void begin() {
    // Set before start(), so that the key already holds its value when the scene comes up.
    game::keys::FreeMode.set(1);
    start();
  }
};

TEST_F(CountdownWorld, TicksOncePerSecondAndFailsTheLevelOnTheLastTick) {
  begin();
  timer().StartTimer(90);
  EXPECT_EQ(text("UI/Time"), "01:30");
  advance(1.0);
  EXPECT_EQ(text("UI/Time"), "01:29");
  // 89 ticks have now gone from 90, so one second is left and the level must not have failed yet.
  advance(88.0);
  EXPECT_FALSE(active("UI/Failed"));
  advance(1.0);
  EXPECT_EQ(text("UI/Time"), "00:00");
  EXPECT_TRUE(logged("Time's Up . . . . .. . . . .  ."));
  EXPECT_TRUE(active("UI/Failed"));
  EXPECT_TRUE(timer().isRunning);  // expired, not stopped
  advance(5.0);
  // The timer still counts as running after expiry, so this checks that the extra five seconds do
  // not report time over again.
  EXPECT_EQ(logCount("Time's Up . . . . .. . . . .  ."), 1);
}

TEST_F(CountdownWorld, FractionalStartExpiresBelowZero) {
  begin();
  timer().StartTimer(10.5f);
  EXPECT_EQ(text("UI/Time"), "00:10");
  advance(10.0);
  // Ten ticks leave 0.5 s, which is still above zero, so it takes an eleventh tick to expire.
  EXPECT_FALSE(logged("Time's Up . . . . .. . . . .  ."));
  advance(1.0);
  EXPECT_EQ(text("UI/Time"), "00:00");
  // The stored time is not clamped, only its display is: 10.5 - 11 = -0.5.
  EXPECT_FLOAT_EQ(timer().currentTime(), -0.5f);
  EXPECT_TRUE(logged("Time's Up . . . . .. . . . .  ."));
}

TEST_F(CountdownWorld, RestartBeginsAFullIntervalLater) {
  begin();
  timer().StartTimer(30);
  advance(0.6);
  timer().StartTimer(30);
  // 1.2 s after the first start but only 0.6 s after the second. A tick left over from the first
  // start would already show 00:29 here.
  advance(0.6);
  EXPECT_EQ(text("UI/Time"), "00:30");
  advance(0.5);
  EXPECT_EQ(text("UI/Time"), "00:29");
}

TEST_F(CountdownWorld, PauseKeepsTheRemainingTimeAndResumeGoesOn) {
  begin();
  timer().StartTimer(30);
  advance(2.0);
  timer().PauseTimer();
  EXPECT_FALSE(timer().isRunning);
  advance(5.0);
  EXPECT_EQ(text("UI/Time"), "00:28");
  timer().ResumeTimer();
  advance(1.0);
  EXPECT_EQ(text("UI/Time"), "00:27");
  timer().ResetTimer();
  EXPECT_FLOAT_EQ(timer().currentTime(), 0.0f);
}

TEST_F(CountdownWorld, MissingLabelIsReportedEachTickAndTheCountGoesOn) {
  begin();
  timer().TimerText.reset();
  timer().StartTimer(3);
  advance(3.0);
  // One report for each of the three ticks and none from StartTimer itself.
  EXPECT_EQ(logCount("Timer Text Missing!!!"), 3);
  EXPECT_TRUE(active("UI/Failed"));
}

TEST_F(CountdownWorld, HurryWarningBlinksOnlyInsideItsWindow) {
  begin();
  SceneObject* hurry = world.createObject("Hurry");
  // Hidden beforehand, so that a visible object later can only be the timer's doing.
  hurry->setActive(false);
  timer().HurryText.reset(hurry);
  advance(5.1);  // past the blocked first five seconds
  timer().StartTimer(720);
  advance(19.0);  // 701 s left
  EXPECT_FALSE(hurry->activeSelf());
  advance(1.0);  // 700
  EXPECT_TRUE(hurry->activeSelf());
  advance(5.0);  // 695: hidden by its scheduled call, after that frame's tick
  EXPECT_FALSE(hurry->activeSelf());
  advance(1.0);  // 694: shown again by the next tick in the window
  EXPECT_TRUE(hurry->activeSelf());
  advance(45.0);  // 649 s left: out of the window
  // Five more seconds let a hide scheduled by the last showing inside the window run.
  advance(5.0);
  EXPECT_FALSE(hurry->activeSelf());
}

TEST_F(CountdownWorld, NoHurryDuringTheFirstFiveSeconds) {
  begin();
  SceneObject* hurry = world.createObject("Hurry");
  hurry->setActive(false);
  timer().HurryText.reset(hurry);
  // 690 s is already inside the warning window, so only the blocked opening seconds can keep the
  // object hidden. After 5.5 s about 685 s are left and it shows.
  timer().StartTimer(690);
  EXPECT_FALSE(hurry->activeSelf());
  advance(5.5);
  EXPECT_TRUE(hurry->activeSelf());
}

}  // namespace
}  // namespace sr::test
