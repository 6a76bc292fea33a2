// The gameplay scene's parts on their own: the records its parallel lists are
// read into, the level session, the driving aids' rules and the one reader of
// the stored vehicle.
#include <string>
#include <vector>

#include "engine/prefs/pref_store.h"
#include "game/core/vehicle_choice.h"
#include "game/gameplay/ControlScheme.h"
#include "game/gameplay/DrivingAids.h"
#include "game/gameplay/LevelCameras.h"
#include "game/gameplay/LevelSession.h"
#include "game/gameplay/OnFoot.h"
#include "game/gameplay/PoliceSiren.h"
#include "game/gameplay/SceneRecords.h"
#include "gameplay_fixture.h"

namespace sr::test {
namespace {

using game::EnvironmentRecord;
using game::VehicleRecord;
namespace keys = game::keys;

// Calls the gameplay scene's helper functions directly, mostly on objects made in an otherwise
// empty world, so a broken rule shows up without starting a level. Many tests walk a table of
// cases; where warnings are counted, the log is cleared first so that the count belongs to one
// case. Choices that live in the stored settings are written through the keys and then read back
// by the function under test. The last two tests start a whole gameplay scene to show that the
// controller follows the same rules for stored vehicles and short lists.
struct SceneRecords : GameWorld {
  // The index in the name matches the position in the list, and a count of 0 gives an empty list,
  // which the cases below use for a list that is absent.
  std::vector<Ref<SceneObject>> objects(int n, const std::string& prefix) {
    std::vector<Ref<SceneObject>> out;
    for (int i = 0; i < n; ++i) {
      SceneObject* o = world.createObject();
      o->setName(prefix + std::to_string(i));
      out.emplace_back(o);
    }
    return out;
  }
  int warnings() const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Warning; }));
  }
};

TEST_F(SceneRecords, StartPosesAndRootsZipOneRecordPerLevelAndAShortListIsOneWarning) {
  struct Case {
    int poses, roots;
    bool warned;
  };
  // The start poses decide how many records there are. With 3 poses and 2 roots the third record
  // has no root; with 2 poses and 3 roots the extra root is dropped; both warn. A root list that
  // is entirely empty counts as not used and stays silent.
  for (Case c : {Case{3, 3, false}, Case{3, 2, true}, Case{2, 3, true}, Case{3, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.poses) + " poses, " + std::to_string(c.roots) + " roots");
    lines.clear();
    auto poses = objects(c.poses, "P");
    auto roots = objects(c.roots, "R");
    EnvironmentRecord record = game::environmentRecord(poses, "NewLevelsTransform", roots, "NewLevelsParent");
    ASSERT_EQ(record.levels.size(), static_cast<std::size_t>(c.poses));
    EXPECT_EQ(warnings(), c.warned ? 1 : 0);
    if (c.warned) {
      // The warning must give both list names with their lengths, so that whoever edits the scene
      // can see which one is short.
      EXPECT_NE(lines.back().text.find("\"NewLevelsTransform\" (" + std::to_string(c.poses) + ")"), std::string::npos);
      EXPECT_NE(lines.back().text.find("\"NewLevelsParent\" (" + std::to_string(c.roots) + ")"), std::string::npos);
    }
    for (int i = 0; i < c.poses; ++i) {
      EXPECT_EQ(record.place(i).startPose.tryGet(), poses[static_cast<std::size_t>(i)].tryGet());
      EXPECT_EQ(record.place(i).root.tryGet(), i < c.roots ? roots[static_cast<std::size_t>(i)].tryGet() : nullptr);
    }
    // Past the start poses (or before the first) there is no level here.
    EXPECT_FALSE(record.hasLevel(c.poses));
    EXPECT_FALSE(record.hasLevel(-1));
    // Asking for a place outside the list is allowed and gives an empty one, so callers need no
    // range check before reading it.
    EXPECT_FALSE(record.place(c.poses).startPose);
    EXPECT_FALSE(record.place(-1).root);
  }
}

TEST_F(SceneRecords, VehicleListsFollowTheTemplatesAndNameEveryShortPartner) {
  // The templates stay empty because only their number matters here: three templates make three
  // records, whatever the partner lists hold.
  std::vector<TemplateRef> drives(3);
  auto dummies = objects(3, "D");
  auto rear = objects(2, "C");
  auto planners = objects(3, "P");
  std::vector<VehicleRecord> records = game::vehicleRecords({drives, dummies, rear, planners});
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].endingDummy.tryGet(), dummies[2].tryGet());
  EXPECT_EQ(records[1].rearCamera.tryGet(), rear[1].tryGet());
  // Only the missing partner is empty; the planner of the same vehicle, checked next, is still
  // matched by its index.
  EXPECT_FALSE(records[2].rearCamera);
  EXPECT_EQ(records[2].rearCameraPlanner.tryGet(), planners[2].tryGet());
  // One warning covers the call and names the short list alone; a list of full length must not
  // appear in it.
  ASSERT_EQ(warnings(), 1);
  EXPECT_NE(lines.back().text.find("\"RearCameras\" (2)"), std::string::npos);
  EXPECT_EQ(lines.back().text.find("EndingSceneDummyCars"), std::string::npos);

  lines.clear();
  game::vehicleRecords({drives, dummies, objects(3, "C"), planners});
  EXPECT_EQ(warnings(), 0);
}

TEST_F(SceneRecords, TheStoredVehicleIsCheckedOnceAndOutsideTheListReadsAsTheFirst) {
  struct Case {
    int stored;
    std::size_t count;
    int chosen;
  };
  // Valid indexes run from 0 to count - 1, so 5 of 5 is already outside and reads as 0. With an
  // empty list even a stored 0 is outside: the answer is still 0, together with the warning, and
  // does not mean that a vehicle exists at that index.
  for (Case c : {Case{0, 5, 0}, Case{4, 5, 4}, Case{5, 5, 0}, Case{-1, 5, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.stored) + " of " + std::to_string(c.count));
    lines.clear();
    game::keys::SelectedVehicle.set(c.stored);
    // The flag belongs to the caller and is passed to both calls. The first one outside the list
    // sets it, and the second then gives the same answer without logging again.
    bool warned = false;
    EXPECT_EQ(game::chosenVehicle(c.count, warned), c.chosen);
    EXPECT_EQ(game::chosenVehicle(c.count, warned), c.chosen);
    const bool outside = c.stored < 0 || static_cast<std::size_t>(c.stored) >= c.count;
    EXPECT_EQ(warned, outside);
    EXPECT_EQ(warnings(), outside ? 1 : 0);
  }
}

TEST(DrivingAids, EachDriveTypeStateSetsItsDriveAndMovesTheMarkerAlong) {
  using game::driving_aids::driveTypeStep;
  struct Case {
    int state;
    DriveType type;
    int on, off;
  };
  // The marker to switch on is state - 1, and the one to switch off belongs to the state before it
  // in the cycle: state 2 lights marker 1 and clears marker 0, while state 1 lights 0 and clears
  // 2. States outside 1 to 3 give -1 for both, meaning that no marker changes.
  for (Case c : {Case{1, DriveType::FrontWheel, 0, 2}, Case{2, DriveType::RearWheel, 1, 0},
                 Case{3, DriveType::AllWheel, 2, 1}, Case{0, DriveType::FrontWheel, -1, -1},
                 Case{4, DriveType::FrontWheel, -1, -1}}) {
    SCOPED_TRACE(c.state);
    auto step = driveTypeStep(c.state);
    EXPECT_EQ(step.type, c.type);
    EXPECT_EQ(step.markerOn, c.on);
    EXPECT_EQ(step.markerOff, c.off);
  }
}

TEST(DrivingAids, TheCycleButtonPlaysRearAllFrontFromTheSceneStart) {
  int counter = 2;  // the controller's starting value
  std::vector<int> played;
  // The counter is carried from call to call, so the starting 2 is played first, 3 follows, and
  // then the cycle wraps to 1; it does not pass through 0.
  for (int i = 0; i < 6; ++i) played.push_back(game::driving_aids::nextDriveTypeState(counter));
  EXPECT_EQ(played, (std::vector<int>{2, 3, 1, 2, 3, 1}));
}

// Adds nothing to GameWorld; a type of its own gives the level session tests their own suite name.
struct LevelSessionStore : GameWorld {};

TEST_F(LevelSessionStore, ACompletionPaysAndUnlocksOnlyFromTheFurthestLevelBelowTheTotal) {
  struct Case {
    int unlocked, total, played, after;
  };
  // The next level opens only when the played one is the furthest unlocked and the total is not
  // yet reached: 2 of 10 played at 2 gives 3, and a replay of 1 leaves 2. At 9 of 9 there is
  // nothing left to open, while 9 of 10 still moves up to 10.
  for (Case c : {Case{2, 10, 2, 3}, Case{2, 10, 1, 2}, Case{9, 9, 9, 9}, Case{9, 10, 9, 10}}) {
    SCOPED_TRACE(std::to_string(c.unlocked) + " unlocked, played " + std::to_string(c.played));
    game::keys::TotalCoins.set(100);
    auto k = game::environmentKeysOrTerrain(1);
    k.unlockCounter.set(c.unlocked);
    k.levelTotal.set(c.total);
    game::level_session::storeCompletion(1, c.played, false);
    // The reward is paid in every case of the table, replays and the final level included; only
    // the unlock depends on which level was played.
    EXPECT_EQ(game::keys::TotalCoins.get(), 100 + game::level_session::kCompletionReward);
    EXPECT_EQ(k.unlockCounter.get(), c.after);
  }
}

TEST_F(LevelSessionStore, TheStartLevelIsTheStoredOneWhereTheLevelsAndStartPosesReachIt) {
  // Two poses against a level count of 3 let the table tell the two limits apart: level 2 exists
  // in the level list but has no place to start on this track.
  std::vector<Ref<SceneObject>> twoPoses{Ref<SceneObject>(world.createObject()), Ref<SceneObject>(world.createObject())};
  EnvironmentRecord track = game::environmentRecord(twoPoses, "NewLevelsTransform", {}, "NewLevelsParent");
  struct Case {
    int stored;
    bool known;
    const EnvironmentRecord* record;
    int level;
    bool warned;
  };
  // Level 2 on the track falls back to 0 with a warning because the poses end at 1; without a
  // record only the level count applies and 2 stands. Stored values of 3 and -1 lie outside the
  // levels 0 to 2. When the environment is not known the answer is 0 and nothing is logged, even
  // for a number that would fit.
  for (Case c : {Case{1, true, &track, 1, false}, Case{2, true, &track, 0, true}, Case{2, true, nullptr, 2, false},
                 Case{3, true, nullptr, 0, true}, Case{-1, true, nullptr, 0, true}, Case{2, false, nullptr, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.stored) + (c.record ? " on the track" : " without poses"));
    lines.clear();
    game::keys::SelectedLevelNew.set(c.stored);
    EXPECT_EQ(game::level_session::startLevel(1, c.known, c.record, 3), c.level);
    EXPECT_EQ(lines.size(), c.warned ? 1u : 0u);
  }
}

// Builds the bare objects that the helpers work on. Rotations are Euler angles in degrees, and the
// default arguments leave an object unrotated at the origin, which is how the tests recognise that
// a helper did not move it.
struct Parts : GameWorld {
  SceneObject* object(const std::string& name, Vec3 position = Vec3(0.0f), Vec3 euler = Vec3(0.0f)) {
    SceneObject* o = world.createObject();
    o->setName(name);
    o->setPosition(position);
    o->setEulerAngles(euler);
    return o;
  }
  // A control button as the driving screen has it: the marker is the second child of its first child.
  SceneObject* button(const std::string& name, bool marked) {
    SceneObject* b = object(name);
    SceneObject* frame = world.createObject();
    frame->setParent(b);
    // A filler child that has to be created first, so that the marker ends up at index 1, where
    // the helper looks for it.
    world.createObject()->setParent(frame);
    SceneObject* marker = world.createObject();
    marker->setParent(frame);
    marker->setActive(marked);
    return b;
  }
  // Follows the path without checking it, so it may be used only on objects made by button(); the
  // bare object further down has no children to index.
  static bool marked(SceneObject* b) { return b->children().front()->children()[1]->activeSelf(); }
};

TEST_F(Parts, ChoosingASchemeMovesTheMarkerStoresItAndSwitchesTheOnScreenControls) {
  SceneObject* wheel = button("Steer", false);
  SceneObject* arrows = button("Arrow", true);
  namespace scheme = game::control_scheme;
  // With nothing stored yet the arrows are the scheme in force, which matches the markers the two
  // buttons start with.
  EXPECT_FALSE(scheme::storedSteering());
  // One call has to keep three things in step: the markers on both buttons, the stored key and the
  // live driving settings. The test switches both ways because each direction must also undo the
  // other's marker.
  scheme::choose(true, wheel, arrows);
  EXPECT_TRUE(marked(wheel));
  EXPECT_FALSE(marked(arrows));
  EXPECT_EQ(keys::CarControls.get(), 1);
  EXPECT_TRUE(DrivingSettings::instance().useSteeringWheel);
  EXPECT_TRUE(scheme::storedSteering());
  scheme::choose(false, wheel, arrows);
  EXPECT_FALSE(marked(wheel));
  EXPECT_TRUE(marked(arrows));
  EXPECT_EQ(keys::CarControls.get(), 0);
  EXPECT_FALSE(DrivingSettings::instance().useSteeringWheel);
  // A button without the marker's place, or none at all, is left alone.
  SceneObject* bare = object("Bare");
  scheme::choose(true, bare, nullptr);
  EXPECT_TRUE(bare->children().empty());
}

TEST_F(Parts, CamerasFrameTheirShotsAndTheEndSetGoesToTheLevelsPose) {
  namespace cams = game::level_cameras;
  SceneObject* camera = object("Camera");
  game::LevelInfo level;
  // A level without shots has no intro even with a camera, and further down shots without a camera
  // give none either; both are needed.
  EXPECT_FALSE(cams::hasIntro(level, Ref<SceneObject>(camera)));
  EXPECT_TRUE(cams::laterShots(level).empty());
  level.CameraPositions = {Ref<SceneObject>(object("S0", Vec3(1, 2, 3))), Ref<SceneObject>(object("S1", Vec3(4, 5, 6), Vec3(0, 90, 0)))};
  EXPECT_TRUE(cams::hasIntro(level, Ref<SceneObject>(camera)));
  EXPECT_FALSE(cams::hasIntro(level, Ref<SceneObject>()));
  // The first shot is left out of the later ones, so two positions leave just S1. The empty level
  // above shows that the list may have nothing to skip.
  auto later = cams::laterShots(level);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0]->name(), "S1");
  cams::frame(camera, later[0]);
  // Position and rotation are both taken from the shot: S1 stands at z = 6 and is turned 90
  // degrees.
  EXPECT_NEAR(camera->position().z, 6.0f, 1e-4f);
  EXPECT_NEAR(camera->eulerAngles().y, 90.0f, 1e-3f);
  cams::frame(camera, Ref<SceneObject>());  // an empty shot leaves the camera where it is
  EXPECT_NEAR(camera->position().z, 6.0f, 1e-4f);

  SceneObject* set = object("EndSet");
  cams::placeEndSet(set, &level);  // no cinematic pose: stays
  EXPECT_NEAR(set->position().x, 0.0f, 1e-4f);
  level.LevelEndCinematicPosition = object("End", Vec3(50, 0, 50), Vec3(0, 30, 0));
  cams::placeEndSet(set, &level);
  EXPECT_NEAR(set->position().x, 50.0f, 1e-4f);
  EXPECT_NEAR(set->eulerAngles().y, 30.0f, 1e-3f);
  // Has no expectation of its own: a missing level must simply be accepted without a crash.
  cams::placeEndSet(set, nullptr);
}

TEST_F(Parts, OnFootTheCharacterStandsAtTheLevelsPoseAndTheParkedVehicleWaits) {
  namespace foot = game::on_foot;
  game::LevelInfo level;
  // A missing level counts as one that starts in the vehicle, so callers can ask before they know
  // whether a level was found.
  EXPECT_FALSE(foot::startsOnFoot(nullptr));
  EXPECT_FALSE(foot::startsOnFoot(&level));
  level.IsCharStartheGame = true;
  EXPECT_TRUE(foot::startsOnFoot(&level));

  SceneObject* character = object("Char");
  foot::placeCharacter(character, level);  // no pose: stays
  EXPECT_NEAR(character->position().x, 0.0f, 1e-4f);
  level.CharacterPositon = object("Pose", Vec3(3, 0, 4), Vec3(0, 45, 0));
  // The character takes the pose's rotation as well as its position, so it faces the way the level
  // asks for.
  foot::placeCharacter(character, level);
  EXPECT_NEAR(character->position().x, 3.0f, 1e-4f);
  EXPECT_NEAR(character->position().z, 4.0f, 1e-4f);
  EXPECT_NEAR(character->eulerAngles().y, 45.0f, 1e-3f);
  foot::placeCharacter(nullptr, level);

  SceneObject* car = object("Car");
  auto* vc = car->addComponent<VehicleController>();
  // Parking changes only whether the vehicle accepts control, and the same call hands control
  // back. The null vehicle at the end must be ignored.
  foot::setVehicleControl(car, false);
  EXPECT_FALSE(vc->canControl);
  foot::setVehicleControl(car, true);
  EXPECT_TRUE(vc->canControl);
  foot::setVehicleControl(nullptr, false);
}

// The sound itself is checked through the controller's button (level_test.cpp).
TEST(DrivingAids, TheSirenButtonAlternatesWithOrWithoutSoundAndLights) {
  // The current state goes in and the new one comes back, so the caller has to keep the result.
  // With no sound and no lights the state must still change; otherwise the next press would repeat
  // this one.
  EXPECT_TRUE(game::driving_aids::toggleSiren(false, nullptr, nullptr));
  EXPECT_FALSE(game::driving_aids::toggleSiren(true, nullptr, nullptr));
}

// The rear camera and the level-end set read the stored vehicle as the spawn does.
TEST_F(GameplayWorld, AStoredVehiclePastTheListUsesTheFirstVehiclesRearCameraAndEndingCar) {
  // The scene has two vehicles, so 7 is far outside and index 0 must be used throughout: camera
  // C0, planner P0 and ending car D0. The spawn, the rear camera and the ending all depend on that
  // choice, yet the warning may appear just once.
  keys::SelectedVehicle.set(7);
  start();
  gc().ToggleRearCamera();
  EXPECT_TRUE(active("Rear/C0"));
  EXPECT_TRUE(active("Rear/P0"));
  gc().RunCinematics();
  EXPECT_TRUE(active("EndSet/D0"));
  EXPECT_EQ(logCount("Stored vehicle 7 is not in the gameplay scene's 2 vehicles; the first one is used"), 1);
}

TEST_F(GameplayWorld, AShortLevelRootListWarnsOnceAndItsLevelStartsWithoutARoot) {
  std::string scene = kGameplayScene;
  const std::string full = R"("NewLevelsParent": [{"ref": "Roots/N0"}, {"ref": "Roots/N1"}, {"ref": "Roots/N2"}])";
  // Works on a copy of the scene text. If the searched text were no longer in it, find would give
  // npos and replace would throw, so the test fails instead of quietly running with the full list.
  scene.replace(scene.find(full), full.size(), R"("NewLevelsParent": [{"ref": "Roots/N0"}])");
  keys::EnvironmentType.set(1);
  keys::SelectedLevelNew.set(1);
  ASSERT_TRUE(loadText("Level", scene));
  frames(1);
  // The missing root does not send the player back to level 0. The start poses still reach level
  // 1, so the vehicle is placed there, and root N1 stays inactive because the shortened list no
  // longer names it.
  EXPECT_EQ(gc().levelNumber(), 1);
  EXPECT_FALSE(active("Roots/N1"));
  EXPECT_NEAR(gc().vehicle()->position().z, 20.0f, 0.01f);
  EXPECT_EQ(logCount("GameController: the lists \"NewLevelsTransform\" (3) and \"NewLevelsParent\" (1) differ in length; "
                     "a level past the shorter one has no entry there"),
            1);
}

}  // namespace
}  // namespace sr::test
