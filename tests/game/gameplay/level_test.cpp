// The level controller: start and set-up per environment, outcome, on-foot
// start and the driving aids.
#include <sqlite3.h>

#include <cerrno>
#include <optional>

#include "commit_log.h"
#include "engine/prefs/sqlite_pref_store.h"
#include "game/ads/PacingTimer.h"
#include "game/gameplay/BestTimes.h"
#include "gameplay_fixture.h"
#include "tests/prefs/temp_dir.h"
#include "tests/support/fault_vfs.h"

namespace sr::test {
namespace {

using game::GameController;
namespace keys = game::keys;

// One row of the start table. The first numbers are stored as preferences before the scene starts,
// and the expected fields are read off the world afterwards.
struct StartCase {
  const char* what;
  int environment;
  int freeMode;
  int level;  // stored under the environment's level key
  Vec3 expectedPosition;
  const char* root;  // activated level root, or "" for none
  const char* env;   // spawned environment object, or "" for none
  // Differs from the stored level when that level is outside the list or the environment is
  // unknown: a stored 9 in environment 0 plays level 0.
  int expectedLevel;
};

class LevelStart : public GameplayWorld, public ::testing::WithParamInterface<StartCase> {};

// Preferences go in first, then start() lets the controller read them. Nothing else is called, so
// every check sees what the start alone did.
TEST_P(LevelStart, PlacesTheVehicleAndActivatesTheRow) {
  const StartCase& c = GetParam();
  keys::EnvironmentType.set(c.environment);
  keys::FreeMode.set(c.freeMode);
  if (c.environment >= 0 && c.environment <= 2) {
    game::environmentKeysOrTerrain(c.environment).selectedLevel.set(c.level);
  } else {
    // An unknown environment has no row of its own, so the level goes under all three. Whichever
    // key might be read then holds a non-zero level, and the expected 0 proves that it was
    // ignored.
    for (int row = 0; row < 3; ++row) game::environmentKeysOrTerrain(row).selectedLevel.set(c.level);
  }
  start();
  // Checked both ways: the named object must exist and the other two must not. With an empty name
  // none of the three may exist.
  for (const char* e : {"Env0", "Env1", "Env2"}) {
    EXPECT_EQ(find(e) != nullptr, std::string(e) == c.env) << c.what << ": " << e;
  }
  EXPECT_EQ(gc().levelNumber(), c.expectedLevel) << c.what;
  SceneObject* car = gc().vehicle();
  // A fatal check, because the position checks below dereference the car.
  ASSERT_NE(car, nullptr);
  EXPECT_NEAR(car->position().x, c.expectedPosition.x, 0.05) << c.what;
  EXPECT_NEAR(car->position().z, c.expectedPosition.z, 0.05) << c.what;
  // The same two-way check over all six roots, so a second root left on fails as surely as the
  // right one left off. Free mode expects none of them.
  for (const char* r : {"Roots/R0", "Roots/R1", "Roots/N0", "Roots/N1", "Roots/T0", "Roots/T1"}) {
    EXPECT_EQ(active(r), std::string(r) == c.root) << c.what << ": " << r;
  }
  // Only a stored 1 means free mode; the row with 2 plays a level.
  EXPECT_EQ(gc().freeMode(), c.freeMode == 1) << c.what;
  EXPECT_TRUE(active("Drive"));
  EXPECT_TRUE(active("CamRig"));
}

// The rows cover each known environment, free mode, environments outside 0 to 2 and levels outside
// the list. The fallbacks differ: a bad level still gets its map and the first root, a bad
// environment gets neither, and free mode there leaves the car at the origin.
INSTANTIATE_TEST_SUITE_P(
    Rows, LevelStart,
    ::testing::Values(
        StartCase{"village level 1", 0, 0, 1, {20, 1, 0}, "Roots/R1", "Env0", 1},
        StartCase{"track level 0", 1, 0, 0, {0, 1, 10}, "Roots/N0", "Env1", 0},
        StartCase{"terrain level 1", 2, 0, 1, {-20, 1, 0}, "Roots/T1", "Env2", 1},
        StartCase{"free mode on the track", 1, 1, 1, {6, 1, 6}, "", "Env1", 1},
        StartCase{"FreeMode 2 plays a level", 0, 2, 0, {10, 1, 0}, "Roots/R0", "Env0", 0},
        StartCase{"unknown environment plays level 0 with no map", 7, 0, 1, {10, 1, 0}, "", "", 0},
        StartCase{"negative environment likewise", -1, 0, 2, {10, 1, 0}, "", "", 0},
        StartCase{"free mode in an unknown environment stays where spawned", 3, 1, 1, {0, 0, 0}, "", "", 0},
        StartCase{"stored level past the list plays the first", 0, 0, 9, {10, 1, 0}, "Roots/R0", "Env0", 0},
        StartCase{"negative stored level plays the first", 2, 0, -4, {-10, 1, 0}, "Roots/T0", "Env2", 0}));

TEST_F(GameplayWorld, LevelSetUpShowsObjectiveStartsCountdownAndSelectsControls) {
  keys::SelectedLevel.set(1);
  start();
  EXPECT_EQ(text("UI/Objective/Label"), "Go one");
  EXPECT_EQ(text("UI/Time"), "01:30");
  EXPECT_TRUE(active("Extras/Counter"));
  EXPECT_FALSE(active("UI/Objective"));
  EXPECT_TRUE(logged("ENVIRONMENT TYPE 011"));
  // "CarControls" absent: arrows selected and stored.
  EXPECT_EQ(prefInt("CarControls"), 0);
  EXPECT_TRUE(active("UI/Arrow/Frame/Marker"));
  EXPECT_FALSE(active("UI/Steer/Frame/Marker"));
  EXPECT_FALSE(DrivingSettings::instance().useSteeringWheel);
  // One call has to change three things together: the stored choice, the marker and the shared
  // driving setting.
  gc().ActivatetheSteering();
  EXPECT_EQ(prefInt("CarControls"), 1);
  EXPECT_TRUE(active("UI/Steer/Frame/Marker"));
  EXPECT_TRUE(DrivingSettings::instance().useSteeringWheel);
  // DrivingSettings::instance() is a single shared object, not part of this world, so the wheel
  // choice made above is undone before the test ends.
  gc().ActivatetheArrowControls();
}

// No vehicle and no free mode are stored, so this is vehicle 0 in a level. The next test changes
// both and finds a distance of 12 and rear-wheel drive instead.
TEST_F(GameplayWorld, PoliceBusGetsTheCloseCameraAndFrontWheelDriveOnlyInALevel) {
  start();
  EXPECT_TRUE(logged("Now the CAR no is 0>"));
  EXPECT_FLOAT_EQ(find("CamRig/Cam")->getComponent<VehicleCamera>()->distance, 7.0f);
  EXPECT_EQ(gc().vehicle()->getComponent<VehicleController>()->driveType, DriveType::FrontWheel);
}

TEST_F(GameplayWorld, OtherVehicleAndFreeModeKeepTheirSettings) {
  keys::SelectedVehicle.set(1);
  keys::FreeMode.set(1);
  start();
  EXPECT_FALSE(logged("Now the CAR no is 0>"));
  EXPECT_FLOAT_EQ(find("CamRig/Cam")->getComponent<VehicleCamera>()->distance, 12.0f);
  EXPECT_EQ(gc().vehicle()->getComponent<VehicleController>()->driveType, DriveType::RearWheel);
  EXPECT_EQ(gc().vehicle()->name(), "TestCar");
  EXPECT_FALSE(timer().isRunning);
}

TEST_F(GameplayWorld, StoredVehiclePastTheListWarnsOnceAndDrivesTheFirst) {
  keys::SelectedVehicle.set(5);
  start();
  EXPECT_EQ(gc().vehicle()->name(), "TestBus");
  // The list holds two vehicles, so the valid indices are 0 and 1. An exact count also fails if
  // the warning is repeated.
  EXPECT_EQ(logCount("Stored vehicle 5 is not in the gameplay scene's 2 vehicles; the first one is used"), 1);
}

TEST_F(GameplayWorld, CameraRestartSwitchesTheVehicleCameraOffForHalfASecond) {
  start();
  EXPECT_FALSE(find("CamRig/Cam")->activeSelf());
  advance(0.6);
  EXPECT_TRUE(find("CamRig/Cam")->activeSelf());
}

TEST_F(GameplayWorld, FreeModePacingAsksForTheCountdownEveryMinuteOfRealTime) {
  keys::FreeMode.set(1);
  start();
  EXPECT_TRUE(logged("Avertisment timer has started!"));
  EXPECT_FLOAT_EQ(gc().advirtismentTimer.duration, 60.0f);
  // At this scale the 59 s below are only 0.059 s of game time, so a timer counting game time
  // would never get near its 60 s.
  world.setTimeScale(0.001);  // real time counts, the game's time does not
  advance(59.0);
  EXPECT_FALSE(logged("Timer finished"));
  // 59 + 1.5 = 60.5 s, just past the first minute.
  advance(1.5);
  EXPECT_EQ(logCount("Timer finished"), 1);
  // 120.5 s in all. The second message shows that the timer begins again by itself after
  // finishing.
  advance(60.0);
  EXPECT_EQ(logCount("Timer finished"), 2);
}

TEST_F(GameplayWorld, TheAdNetworkReachesThePacingTimerOfTheLoadedController) {
  keys::FreeMode.set(1);
  start();
  // The change is made through the free function, not through gc(), and the next line checks that
  // it reached this controller's own timer.
  EXPECT_TRUE(game::changePacingTimer([](game::AdvirtismentTimer& t) { t.Stop(); }));
  EXPECT_FALSE(gc().advirtismentTimer.isRunning);
  advance(61.0);
  EXPECT_FALSE(logged("Timer finished"));  // a stopped timer paces nothing
  // Reset comes before Start so that a whole minute lies ahead again, and 60.5 s then give exactly
  // one message.
  EXPECT_TRUE(game::changePacingTimer([](game::AdvirtismentTimer& t) {
    t.Reset();
    t.Start();
  }));
  advance(60.5);
  EXPECT_EQ(logCount("Timer finished"), 1);
}

// --- outcome ---

struct UnlockCase {
  const char* what;
  // The level played, the counter stored before it and the environment's level total. A total of
  // -1 leaves the total's key unset.
  int environment, level, unlocked, total;
  const char* unlockKey;
  int expectedUnlocked;
};

class Completion : public GameplayWorld, public ::testing::WithParamInterface<UnlockCase> {};

// Each row starts with 100 coins and must end with 600, whether or not a level is unlocked: the
// pay of 500 does not depend on the counter.
TEST_P(Completion, PaysAndUnlocksTheNextLevelOfTheEnvironment) {
  const UnlockCase& c = GetParam();
  keys::EnvironmentType.set(c.environment);
  auto k = game::environmentKeysOrTerrain(c.environment);
  k.selectedLevel.set(c.level);
  k.unlockCounter.set(c.unlocked);
  if (c.total >= 0) k.levelTotal.set(c.total);
  keys::TotalCoins.set(100);
  start();
  gc().LevelCompleted();
  EXPECT_EQ(prefInt("TotalCoins"), 600) << c.what;
  EXPECT_EQ(prefInt(c.unlockKey), c.expectedUnlocked) << c.what;
}

// The counter rises by one only when the level played equals it and it is still below the total.
// Level 2 with counter 2 gives 3 when the total is 5 or 3, but stays 2 when the total is 2; level
// 1 with counter 2 is a replay and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Completion,
    ::testing::Values(UnlockCase{"highest unlocked", 0, 2, 2, 5, "UnlockedLevelsCount", 3},
                      UnlockCase{"replay leaves the counter", 0, 1, 2, 5, "UnlockedLevelsCount", 2},
                      UnlockCase{"last of the list stores the total", 1, 2, 2, 3, "UnlockedLevelsCountNew", 3},
                      UnlockCase{"at the total already", 1, 2, 2, 2, "UnlockedLevelsCountNew", 2},
                      UnlockCase{"no total stored unlocks nothing", 2, 0, 0, -1, "UnlockedLevelsTerrainCountNew", 0},
                      UnlockCase{"terrain keys", 2, 1, 1, 3, "UnlockedLevelsTerrainCountNew", 2},
                      UnlockCase{"environment 3 counts on the other row's keys", 3, 0, 0, 3,
                                 "UnlockedLevelsTerrainCountNew", 1}));

// Mended: the coins, the unlock and the best time were three writes, and a
// kill between them paid a level without unlocking the next.
struct CompletionStored : GameplayWorld {
  // Level 1 of environment 0, the highest unlocked, its time kept.
  void play(PrefStore& store) {
    // This scope ends when play() returns, so a test must open its own on the store before it
    // completes the level.
    Prefs::Scope use(store);
    keys::EnvironmentType.set(0);
    keys::SelectedLevel.set(1);
    // Equal to the level played and below the total of 5, so the completion has an unlock to
    // store: 1 becomes 2.
    keys::UnlockedLevelsCount.set(1);
    keys::TotalLevels.set(5);
    keys::TotalCoins.set(100);
    start();
    world.createObject("Best Time")->addComponent<game::BestTimeTracker>();
    // Gives the tracker a time to keep; the first test expects more than 1.5 s of it.
    advance(2.0);
  }
};

TEST_F(CompletionStored, TheCoinsTheUnlockAndTheBestTimeAreOneWrite) {
  CommitLog store;
  play(store);
  Prefs::Scope use(store);
  // Drops the commits made while setting up, so only those of the completion are compared.
  store.commits.clear();
  gc().LevelCompleted();
  // One inner list is one commit. Three separate writes would give three lists with one key each
  // and fail here.
  EXPECT_EQ(store.commits, (std::vector<CommitLog::Keys>{{"BestTime0_1", "TotalCoins", "UnlockedLevelsCount"}}));
  EXPECT_EQ(store.getInt("TotalCoins"), 600);
  EXPECT_EQ(store.getInt("UnlockedLevelsCount"), 2);
  EXPECT_GT(store.getFloat("BestTime0_1"), 1.5f);
}

// Each pass prepares a level on a working disk, breaks the disk at one step of the completion,
// then reopens the store to see what was kept. The step moves on by one per pass until the
// completion gets through without meeting the fault.
TEST_F(CompletionStored, ACompletionCutShortAtAnyWriteIsStoredWholeOrNotAtAll) {
  int steps = 0;
  for (int at = 1; at <= 100; ++at) {
    SCOPED_TRACE("the disk stops at step " + std::to_string(at));
    // A new directory for each pass, so nothing stored by an earlier one can be mistaken for this
    // one's result.
    TempDir dir{memoryBackedBase()};
    {
      // Opened and closed before the fault layer exists, so the starting values are on disk
      // whatever fails later.
      SqlitePrefStore store(dir.path());
      play(store);
    }
    bool fired = false;
    {
      FaultVfs vfs;
      // Optional so that the store can be closed by hand while the fault is still armed. Being
      // declared after the fault layer, it is also destroyed before it.
      std::optional<SqlitePrefStore> store;
      store.emplace(dir.path(), PrefLockWaits{40, 20, 5});
      Prefs::Scope use(*store);
      FaultPlan plan;
      plan.ops = kFaultDiskChanges;
      plan.at = at;
      plan.code = SQLITE_IOERR_WRITE;
      plan.sysErrno = EIO;
      // The disk stays broken from that step on, so a later retry cannot complete the write and
      // hide the cut.
      plan.persist = true;
      // Armed only after the store is open, so step 1 is the first disk change of the completion
      // and not one made by opening.
      vfs.arm(plan);
      gc().LevelCompleted();
      store.reset();  // quits with the disk still gone
      // Read after the store has closed, so a fault first met during closing counts too.
      fired = vfs.fired();
    }
    // The fault layer is gone by now, so this reads what really reached the disk.
    SqlitePrefStore after(dir.path());
    // The coins decide which whole state to expect: 600 with counter 2 and a best time, or 100
    // with counter 1 and none. Any mixture fails.
    const bool paid = after.getInt("TotalCoins") == 600;
    EXPECT_TRUE(paid || after.getInt("TotalCoins") == 100);
    EXPECT_EQ(after.getInt("UnlockedLevelsCount"), paid ? 2 : 1);
    EXPECT_EQ(after.hasKey("BestTime0_1"), paid);
    // The completion and closing took fewer disk changes than this step number, so every possible
    // cut has been tried.
    if (!fired) break;
    steps = at;
  }
  // Guards against passing without testing anything: at least one pass must have met the fault.
  EXPECT_GT(steps, 0);
}

TEST_F(GameplayWorld, CompletionStopsTheVehicleAndShowsTheScreenAfterOneAndAHalfSeconds) {
  start();
  gc().LevelCompleted();
  EXPECT_FLOAT_EQ(gc().vehicle()->getComponent<VehicleController>()->speed, 0.01f);
  // The checks at 1.4 s and 1.6 s close in on the delay of 1.5 s from both sides.
  advance(1.4);
  EXPECT_FALSE(active("UI/Complete"));
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 1.0);
  advance(0.2);
  EXPECT_TRUE(active("UI/Complete"));
  EXPECT_FALSE(active("CamRig"));
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 0.01);
  EXPECT_EQ(gc().vehicle(), nullptr);
  // Leftover vehicle operations after the vehicle is gone do nothing.
  gc().resetCar();
  // Without a vehicle a completion still pays: two payments of 500 make the 1000 below.
  gc().LevelCompleted();
  EXPECT_EQ(prefInt("TotalCoins"), 1000);
}

TEST_F(GameplayWorld, TwoCompletionsPayTwiceAndShowTheScreenTwice) {
  start();
  gc().LevelCompleted();
  advance(0.5);
  gc().LevelCompleted();
  EXPECT_EQ(prefInt("TotalCoins"), 1000);
  // 1.7 s after the first completion, so its delay of 1.5 s is over. Both payments were already
  // made at the calls themselves.
  advance(1.2);
  EXPECT_TRUE(active("UI/Complete"));
}

TEST_F(GameplayWorld, FailureShowsItsScreenAtOnceAndRemovesTheVehicle) {
  start();
  gc().levelFailed();
  EXPECT_TRUE(active("UI/Failed"));
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 0.01);
  // The vehicle is looked for only after a frame has run, while the screen and the slowed time are
  // there at once.
  frames(1);
  EXPECT_EQ(gc().vehicle(), nullptr);
  EXPECT_EQ(prefInt("TotalCoins", 0), 0);
}

TEST_F(GameplayWorld, ExtraTimeRestartsFromTheWholeGrownLevelTime) {
  start();  // level 0: 60 s
  advance(55.0);
  // The countdown restarts from the level's time plus the extra, not from what was left: 60 + 20 =
  // 80 s shows 01:20, although only 5 s remained.
  gc().increasetimeoncheck(20);
  EXPECT_EQ(text("UI/Time"), "01:20");
  advance(10.0);
  // The growth adds up: 80 + 20 = 100 s, kept in levelInfo itself as checked below.
  gc().increasetimeoncheck(20);
  EXPECT_EQ(text("UI/Time"), "01:40");
  EXPECT_FLOAT_EQ(gc().levelInfo[0].levelTime, 100.0f);
  EXPECT_EQ(readPath(gc(), "Audiotoplay").object(),
            static_cast<Object*>(find("Sounds/Time")->getComponent<AudioSource>()));
}

TEST_F(GameplayWorld, ResetLiftsTheVehicleKeepingItsHeading) {
  start();
  SceneObject* car = gc().vehicle();
  Vec3 before = car->position();
  Vec3 heading = car->forward();
  gc().resetCar();
  EXPECT_NEAR(car->position().y, before.y + 3.0f, 1e-4);
  EXPECT_NEAR(car->position().x, before.x, 1e-4);
  // Both are unit vectors, so a dot product of 1 means the same direction.
  EXPECT_NEAR(glm::dot(car->forward(), heading), 1.0f, 1e-4);
}

TEST_F(GameplayWorld, SirenButtonTogglesOnAVehicleWithoutLights) {
  start();
  gc().sirenLightbuttonPressed();
  EXPECT_TRUE(std::get<bool>(readPath(gc(), "isSirenLight").data));
  gc().sirenLightbuttonPressed();
  EXPECT_FALSE(std::get<bool>(readPath(gc(), "isSirenLight").data));
}

TEST_F(GameplayWorld, LevelEndCinematicShowsTheTaggedChildrenAndTheScreenFiveSecondsLater) {
  start();
  SceneObject* car = gc().vehicle();
  gc().LevelEndCinematics();
  EXPECT_TRUE(car->findChild("Lights")->activeSelf());
  EXPECT_FALSE(car->findChild("Seat")->activeSelf());
  advance(4.9);
  EXPECT_FALSE(active("UI/Complete"));
  advance(0.2);
  EXPECT_TRUE(active("UI/Complete"));
  // Unlike LevelCompleted, this way to the screen pays nothing.
  EXPECT_EQ(prefInt("TotalCoins", 0), 0);
}

TEST_F(GameplayWorld, RunCinematicsPlacesTheSetAndHidesTheDriving) {
  start();
  gc().RunCinematics();
  EXPECT_TRUE(active("EndSet"));
  EXPECT_TRUE(active("EndSet/D0"));
  EXPECT_NEAR(find("EndSet")->position().x, 50.0f, 1e-4);
  EXPECT_FALSE(active("Drive"));
  // The vehicle is only switched off here, not removed, so gc().vehicle() can still be used.
  EXPECT_FALSE(gc().vehicle()->activeSelf());
  advance(4.1);
  EXPECT_TRUE(active("UI/Complete"));
}

// --- on foot, intro camera, driving aids ---

TEST_F(GameplayWorld, OnFootLevelWaitsForTheGetInAndThenSetsUp) {
  keys::SelectedLevel.set(2);
  start();
  EXPECT_TRUE(active("Char"));
  EXPECT_TRUE(active("CharCanvas"));
  EXPECT_TRUE(active("CharCam"));
  EXPECT_FALSE(active("Drive"));
  EXPECT_FALSE(active("CamRig"));
  EXPECT_NEAR(find("Char")->position().x, 3.0f, 1e-3);
  EXPECT_NEAR(find("Char")->eulerAngles().y, 45.0f, 1e-2);
  EXPECT_FALSE(timer().isRunning);
  // The vehicle is already there while the player is on foot, but must not answer the controls
  // until the player gets in.
  EXPECT_FALSE(gc().vehicle()->getComponent<VehicleController>()->canControl);

  gc().SitInCarButtonPressed();
  EXPECT_TRUE(active("UI/Black"));
  EXPECT_FALSE(active("Extras/Prop"));
  // The swap from character to vehicle falls between 1.7 s and 1.9 s after the press, behind the
  // black screen. The countdown starts with it, so 00:30 is still whole.
  advance(1.7);
  EXPECT_TRUE(active("Char"));
  advance(0.2);
  EXPECT_FALSE(active("Char"));
  EXPECT_FALSE(active("CharCanvas"));
  EXPECT_TRUE(active("Drive"));
  EXPECT_TRUE(active("CamRig"));
  EXPECT_TRUE(timer().isRunning);
  EXPECT_EQ(text("UI/Time"), "00:30");
  EXPECT_NEAR(gc().vehicle()->position().x, 30.0f, 0.05);
  EXPECT_TRUE(gc().vehicle()->getComponent<VehicleController>()->canControl);
  EXPECT_FALSE(active("UI/Arrow"));
  advance(2.5);
  EXPECT_FALSE(active("UI/Black"));
}

// Each press brings its own switch about 1.8 s later. With presses at 0 s and 1 s, the first
// switch is over at 2 s and the second comes near 2.8 s.
TEST_F(GameplayWorld, GettingInTwiceSetsTheLevelUpAgain) {
  keys::SelectedLevel.set(2);
  start();
  gc().SitInCarButtonPressed();
  advance(1.0);
  gc().SitInCarButtonPressed();
  advance(1.0);  // first switch
  // Moved far off so that only a second placement can bring it back to x = 30.
  gc().vehicle()->setPosition(Vec3(99, 1, 99));
  advance(10.0);  // second switch: back to the start, countdown restarted
  EXPECT_NEAR(gc().vehicle()->position().x, 30.0f, 0.05);
  // At 12 s the second countdown has run for about 9.2 s of its 30, which shows 00:21. The first
  // one, left running, would be a second lower.
  EXPECT_EQ(text("UI/Time"), "00:21");
}

TEST_F(GameplayWorld, IntroCameraVisitsEveryShotButTheFirstThenShowsTheObjective) {
  keys::SelectedLevel.set(1);
  start();
  EXPECT_TRUE(active("AnimCam"));
  EXPECT_NEAR(find("AnimCam")->position().y, 30.0f, 1e-4);
  // The first move comes within 2.1 s and the later ones 4 s apart, so the checks fall at 2.1, 6.1
  // and 10.1 s, each just after a change.
  advance(2.1);
  EXPECT_NEAR(find("AnimCam")->position().y, 40.0f, 1e-4);
  advance(4.0);
  EXPECT_NEAR(find("AnimCam")->position().y, 50.0f, 1e-4);
  advance(4.0);  // the final black cut
  EXPECT_FALSE(active("AnimCam"));
  EXPECT_FALSE(active("UI/Objective"));
  advance(1.1);
  EXPECT_TRUE(active("UI/Objective"));
  EXPECT_EQ(text("UI/Objective/Label"), "Go one");
  EXPECT_FALSE(active("CharScreen"));
  advance(1.0);
  EXPECT_TRUE(active("CharScreen"));
}

TEST_F(GameplayWorld, IntroWithoutShotsGoesStraightToTheFinalCut) {
  start();  // level 0 has no camera positions: the start runs no intro
  EXPECT_FALSE(active("AnimCam"));
  // Switched on by hand, since otherwise the camera being off below would prove nothing.
  find("AnimCam")->setActive(true);
  gc().CameraAnimations();
  // With no shots to wait for, the camera is off after 2.1 s instead of the 10.1 s of the intro
  // above.
  advance(2.1);
  EXPECT_FALSE(active("AnimCam"));
  advance(1.0);
  EXPECT_TRUE(active("UI/Objective"));
  EXPECT_EQ(text("UI/Objective/Label"), "Go zero");
}

TEST_F(GameplayWorld, DriveTypeButtonCyclesRearAllFrontAndMovesTheMarker) {
  start();
  VehicleController* vc = gc().vehicle()->getComponent<VehicleController>();
  struct Step {
    DriveType type;
    const char* marker;
  };
  // The bus starts a level with front-wheel drive, so the first press gives rear. The fourth step
  // repeats the first to show that the cycle closes.
  const Step steps[] = {{DriveType::RearWheel, "Wheels/R"},
                        {DriveType::AllWheel, "Wheels/A"},
                        {DriveType::FrontWheel, "Wheels/F"},
                        {DriveType::RearWheel, "Wheels/R"}};
  for (const Step& s : steps) {
    gc().WheelDriveWrapper();
    EXPECT_EQ(vc->driveType, s.type);
    EXPECT_TRUE(active(s.marker)) << s.marker;
  }
  EXPECT_FALSE(active("Wheels/F"));
  vc->driveType = DriveType::AllWheel;
  gc().WHeelDrive(0);
  EXPECT_EQ(vc->driveType, DriveType::FrontWheel);
  // The direct call changes the drive type but leaves on the rear marker lit by the last button
  // press; only the button is seen to move markers.
  EXPECT_TRUE(active("Wheels/R"));
}

TEST_F(GameplayWorld, RearCameraOfTheStoredVehicleTogglesWithItsFrame) {
  keys::SelectedVehicle.set(1);
  start();
  gc().ToggleRearCamera();
  EXPECT_TRUE(active("Rear/C1"));
  EXPECT_TRUE(active("Rear/P1"));
  // The stored vehicle's index picks the camera and frame pair, so vehicle 0's camera must stay
  // off.
  EXPECT_FALSE(active("Rear/C0"));
  gc().ToggleRearCamera();
  EXPECT_FALSE(active("Rear/C1"));
  EXPECT_FALSE(active("Rear/P1"));
}

}  // namespace
}  // namespace sr::test
