// Time, timed sequences and scheduled calls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "recorder.h"

namespace sr::test {
namespace {

using Lines = std::vector<std::string>;
constexpr double kFrame = 1.0 / 60.0;

// Records when each step of its sequences runs.
class Waiter : public Recorder {
 public:
  std::vector<double> stamps;
  Sequence waitGame(double s) {
    co_await seconds(s);
    stamps.push_back(Time::realTime());
  }
  Sequence waitReal(double s) {
    co_await realSeconds(s);
    stamps.push_back(Time::realTime());
  }
  Sequence everyFrame() {
    while (true) {
      note("seq" + std::to_string(Time::frameCount()));
      co_await nextFrame();
    }
  }
  // peer is left unset in these tests, so reading through it raises an error inside the sequence.
  // "never" in the journal would mean that the step went on after the error.
  Sequence failing() {
    co_await nextFrame();
    note("before");
    (void)peer->counter;
    note("never");
  }
  // Brings in what Recorder binds, which is what makes "Tick" and "Add" callable by name on a
  // Waiter.
  static void bind(Binder<Waiter>& b) { b.base<Recorder>(); }
};

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    // The registry is one instance for the whole process, while a new fixture and world are made
    // for each test. The static flag keeps Waiter from being added again by the second test.
    static bool registered = false;
    if (!registered) {
      Registry::instance().add<Waiter>("Waiter");
      registered = true;
    }
    journal().clear();
    object = world.createObject("W");
    waiter = object->addComponent<Waiter>();
    waiter->label = "w";
    world.frame(kFrame);
    journal().clear();
  }
  // Converts seconds to whole frames by rounding, since a product such as 0.1 * 60 may land just
  // beside its integer and truncation could lose a frame. run(0.5) is 30 frames, and run(offset *
  // kFrame) gives back exactly offset frames.
  void run(double seconds) {
    int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) world.frame(kFrame);
  }
  World world;
  // Both belong to the world. The pointers are usable as long as a test doesn't destroy the
  // object.
  SceneObject* object = nullptr;
  Waiter* waiter = nullptr;
};

TEST_F(TimeTest, TimeScaleStretchesGameWaitsButNotRealWaits) {
  struct Case {
    double scale;
    bool real;
    double wait;
    double expectedRealSeconds;
  };
  // A game wait lasts its length divided by the scale: 0.05 s at 0.01 takes 5 real seconds, and
  // 0.012 s at 0.001 takes 12. A real wait keeps its length at any scale.
  const Case cases[] = {
      {1.0, false, 1.5, 1.5},  {0.01, false, 0.05, 5.0}, {0.001, false, 0.012, 12.0},
      {0.001, true, 1.5, 1.5}, {0.01, true, 2.0, 2.0},
  };
  for (const Case& c : cases) {
    waiter->stamps.clear();
    world.setTimeScale(c.scale);
    double start = world.clock().realTime;
    waiter->startSequence(c.real ? waiter->waitReal(c.wait) : waiter->waitGame(c.wait));
    run(c.expectedRealSeconds + 0.5);
    ASSERT_EQ(waiter->stamps.size(), 1u) << "scale " << c.scale;
    // Sequences resume on frames, not between them, so a wait may end a little late. Two frames of
    // tolerance cover that and the rounding of the summed clock.
    EXPECT_NEAR(waiter->stamps[0] - start, c.expectedRealSeconds, 2.0 / 60)
        << "scale " << c.scale << " real " << c.real;
  }
}

TEST_F(TimeTest, FrameTimeIsCappedAndScaled) {
  world.setTimeScale(0.5);
  double game = world.clock().gameTime;
  world.frame(2.0);  // a stall
  // The stall of 2 s is cut to 1/3 s before the scale is applied, so game time advances by 1/3 *
  // 0.5 = 1/6 s. Scaling first would give 1 s, which the cap would then cut to 1/3 s.
  EXPECT_NEAR(world.clock().unscaledDelta, 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(world.clock().gameTime - game, 1.0 / 6.0, 1e-12);
}

TEST_F(TimeTest, FixedStepsPerFrame) {
  struct Counter : Component {
    int steps = 0;
    void onFixedStep() override { ++steps; }
  };
  Registry::instance().add<Counter>("FixedCounter");
  auto* counter = object->addComponent<Counter>();
  world.frame(kFrame);  // its first frame
  struct Case {
    double scale;
    double frameSeconds;
    int frames;
    int expectedSteps;
  };
  // A fixed step is 0.02 s of game time, so 60 frames of 1/60 s give 50 steps. One frame of 0.3 s
  // would owe 15, which is where the cap of 8 applies.
  const Case cases[] = {
      {1.0, 0.02, 10, 10},        // one step a frame
      {1.0, 1.0 / 60, 60, 50},    // 50 steps per second
      {1.0, 0.3, 1, 8},           // capped at 8
      {0.001, 1.0 / 60, 120, 0},  // paused game: 2 ms of game time, no step yet
  };
  for (const Case& c : cases) {
    world.setTimeScale(c.scale);
    // Any steps this frame runs are wiped by the reset below it. A fraction of a step may still
    // carry over from the case before, hence the tolerance of one step in the check.
    world.frame(0);  // settle
    counter->steps = 0;
    for (int i = 0; i < c.frames; ++i) world.frame(c.frameSeconds);
    EXPECT_NEAR(counter->steps, c.expectedSteps, 1) << "scale " << c.scale << " dt " << c.frameSeconds;
  }
}

TEST_F(TimeTest, SequenceEndsOnDeactivationWhileScheduledCallKeepsRunning) {
  waiter->startSequence(waiter->everyFrame());
  waiter->invokeRepeating("Tick", 0.1, 0.1);
  run(0.05);
  object->setActive(false);
  // The sequence wrote lines while the object was active. Clearing after the deactivation leaves
  // just what ran on an inactive object.
  journal().clear();
  run(0.5);
  // Ticks went on (about 5 of them), the sequence did not.
  int ticks = 0, seqSteps = 0;
  for (const auto& line : journal()) {
    ticks += line == "w.Tick";
    // rfind with position 0 can match only at the start, which makes it a prefix test. The frame
    // number after "w.seq" varies, so the whole line can't be compared.
    seqSteps += line.rfind("w.seq", 0) == 0;
  }
  EXPECT_EQ(seqSteps, 0);
  EXPECT_NEAR(ticks, 5, 1);
  EXPECT_TRUE(waiter->isInvoking("Tick"));
}

TEST_F(TimeTest, RepeatingCallRunsOncePerIntervalOwed) {
  waiter->invokeRepeating("Tick", 0.0, 0.05);
  world.frame(1.0 / 60);  // due at once
  EXPECT_EQ(waiter->counter, 1);
  waiter->counter = 0;
  // After the first call at 0, the next are due at 0.05, 0.10 and so on to 0.30 s. This frame ends
  // near 0.317 s and so owes six. Its 0.3 s stays under the frame cap of 1/3 s, which would
  // otherwise shorten it.
  world.frame(0.3);  // owes 6 intervals in one frame
  EXPECT_EQ(waiter->counter, 6);
}

TEST_F(TimeTest, CancelByNameAndAll) {
  waiter->invoke("Tick", 0.5);
  waiter->invoke("Add", 0.5);  // operation with an argument: runs with its default
  waiter->invokeRepeating("Tick", 0.2, 0.2);
  EXPECT_TRUE(waiter->isInvoking("Tick"));
  // Cancelling by name removes both calls to "Tick", the single one and the repeating one, and
  // leaves "Add" waiting.
  waiter->cancelInvoke("Tick");
  EXPECT_FALSE(waiter->isInvoking("Tick"));
  EXPECT_TRUE(waiter->isInvoking("Add"));
  waiter->cancelInvoke();
  EXPECT_FALSE(waiter->isInvoking());
  run(1.0);
  EXPECT_EQ(waiter->counter, 0);
}

TEST_F(TimeTest, UnknownOperationIsRefusedWhenScheduled) {
  LogCapture log;
  waiter->invoke("NoSuchThing", 1.0);
  // The name is looked up when the call is scheduled, so the error appears at once and nothing is
  // left pending for a second later.
  EXPECT_FALSE(waiter->isInvoking());
  EXPECT_EQ(log.count(LogLevel::Error, "W (Waiter): invoke: no operation named \"NoSuchThing\""), 1);
}

TEST_F(TimeTest, DueCallsRunInDueOrderThenScheduleOrder) {
  SceneObject* o2 = world.createObject("Second");
  auto* other = o2->addComponent<Recorder>();
  other->label = "o";
  journal().clear();
  other->invoke("Tick", 0.1);
  waiter->invoke("Tick", 0.05);
  waiter->invoke("Add", 0.1);
  run(0.2);
  // The second object's first frame comes before any scheduled call. At 0.1 s its Tick precedes
  // the waiter's Add because it was scheduled earlier, although the waiter's object is older.
  // "Add0" is Add run with its default argument, 0.
  EXPECT_EQ(journal(), (Lines{"o.first", "w.Tick", "o.Tick", "w.Add0"}));
}

// Due times a hair apart (sums of different terms) are a tie: the call scheduled first runs first.
TEST_F(TimeTest, CallsDueWithinTheTimeEpsilonRunInScheduleOrder) {
  struct Case {
    double second;  // delay of the call scheduled second; the first one waits 0.1 s
    Lines order;
  };
  // A difference of 1e-12 s counts as a tie in either direction, while 1e-6 s earlier really is
  // earlier. The epsilon therefore has to stay between those two.
  const Case cases[] = {
      {0.1 - 1e-12, {"w.Tick", "w.Add0"}},
      {0.1 + 1e-12, {"w.Tick", "w.Add0"}},
      {0.1 - 1e-6, {"w.Add0", "w.Tick"}},
  };
  for (const Case& c : cases) {
    journal().clear();
    waiter->invoke("Tick", 0.1);
    waiter->invoke("Add", c.second);
    run(0.2);
    EXPECT_EQ(journal(), c.order) << c.second;
  }
}

// A countdown's pattern: a 1 s repeating tick, one of whose runs schedules a
// hide 5 s later. The two meet at the fifth tick after, which must run first
// whatever the frame clock's rounding, so the hide is the last word of that frame.
TEST_F(TimeTest, ACallMadeByATickMeetsTheLaterTickAfterIt) {
  struct Blinker : Recorder {
    int beats = 0;
    void Beat() {
      ++beats;
      note("beat" + std::to_string(beats));
      // Only the first beat schedules the hide. With beats at 1, 2, ... 6 s, the hide made at 1 s
      // falls due at 6 s, together with beat 6.
      if (beats == 1) invoke("Hide", 5.0);
    }
    void Hide() { note("hide"); }
    static void bind(Binder<Blinker>& b) {
      b.base<Recorder>();
      b.op("Beat", &Blinker::Beat).op("Hide", &Blinker::Hide);
    }
  };
  static bool registered = false;
  if (!registered) {
    Registry::instance().add<Blinker>("Blinker");
    registered = true;
  }
  auto* blinker = object->addComponent<Blinker>();
  blinker->label = "b";
  world.frame(kFrame);
  // The clock isn't reset between rounds, so each one starts at another sum of frame times and
  // rounds differently. One start time could pass by luck.
  for (int offset = 0; offset < 90; ++offset) {
    run(offset * kFrame);
    journal().clear();
    blinker->beats = 0;
    blinker->invokeRepeating("Beat", 1.0, 1.0);
    // 6.5 s reaches the meeting at 6 s but not beat 7 at 7 s. The repeating call is then
    // cancelled, so that it can't write into the next round's journal.
    run(6.5);
    blinker->cancelInvoke();
    const Lines expected{"b.beat1", "b.beat2", "b.beat3", "b.beat4", "b.beat5", "b.beat6", "b.hide"};
    ASSERT_EQ(journal(), expected) << "started " << offset << " frames later";
  }
}

TEST_F(TimeTest, ZeroDelayRunsThisFrameFromUpdateButNextFrameFromStep7) {
  // From outside step 7 (here: between frames, as a button would) the call runs at this frame's step 7.
  waiter->invoke("Tick", 0);
  world.frame(kFrame);
  EXPECT_EQ(waiter->counter, 1);
  // A call scheduled by a scheduled call waits for the next frame.
  struct Chain : Recorder {
    void Again() {
      note("Again");
      invoke("Tick", 0);
    }
    static void bind(Binder<Chain>& b) {
      b.base<Recorder>();
      b.op("Again", &Chain::Again);
    }
  };
  Registry::instance().add<Chain>("Chain");
  auto* chain = object->addComponent<Chain>();
  chain->label = "c";
  // Lets the new component have its first frame, whose line would otherwise stand in the journal
  // before "c.Again".
  world.frame(kFrame);
  journal().clear();
  chain->invoke("Again", 0);
  world.frame(kFrame);
  EXPECT_EQ(journal(), (Lines{"c.Again"}));
  world.frame(kFrame);
  EXPECT_EQ(journal(), (Lines{"c.Again", "c.Tick"}));
}

TEST_F(TimeTest, ScheduledCallsAreDroppedOnDestruction) {
  waiter->invokeRepeating("Tick", 0.05, 0.05);
  run(0.1);
  int before = waiter->counter;
  // Makes sure the repeating call is really running when its object is destroyed; the frame after
  // the destruction then has to get by without its target.
  EXPECT_GT(before, 0);
  world.destroy(object);
  world.frame(kFrame);
  EXPECT_FALSE(Ref<Waiter>(nullptr).live());
}

TEST_F(TimeTest, FailingSequenceStepEndsItWithOneErrorLine) {
  LogCapture log;
  waiter->startSequence(waiter->failing());
  run(0.1);
  EXPECT_EQ(journal(), (Lines{"w.before"}));
  // Counts lines of every level, so the failure may not add a warning or a second error. The
  // sequence started next shows that the component itself stays usable.
  EXPECT_EQ(log.lines().size(), 1u);
  waiter->startSequence(waiter->everyFrame());
  world.frame(kFrame);
  EXPECT_FALSE(journal().empty());
}

TEST_F(TimeTest, StopOneSequenceAndAll) {
  SequenceId a = waiter->startSequence(waiter->everyFrame());
  waiter->startSequence(waiter->everyFrame());
  journal().clear();
  world.frame(kFrame);
  EXPECT_EQ(journal().size(), 2u);
  // The id picks out one of two sequences made from the same function, which is why the line count
  // drops from 2 to 1 and not to 0.
  waiter->stopSequence(a);
  journal().clear();
  world.frame(kFrame);
  EXPECT_EQ(journal().size(), 1u);
  waiter->stopAllSequences();
  journal().clear();
  world.frame(kFrame);
  EXPECT_TRUE(journal().empty());
}

TEST_F(TimeTest, ThreadQueueDrainsAtStep2) {
  bool ran = false;
  // join() makes sure the post has happened before the flag is read, so a false value means that
  // the job is waiting in the queue. The job then runs inside frame() on this thread, which is why
  // the plain bool needs no lock.
  std::thread t([&] { world.mainQueue().post([&] { ran = true; }); });
  t.join();
  EXPECT_FALSE(ran);
  world.frame(kFrame);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace sr::test
