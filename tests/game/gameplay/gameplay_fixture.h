/*
 * Supplies a level scene as JSON text, together with the vehicle and environment templates that
 * the scene refers to by name. GameplayWorld registers the templates when it is constructed but
 * leaves loading to start(), because the controller picks its environment, level and vehicle from
 * preferences that a test has to write first. After start() the helpers look objects up afresh on
 * each call, by path or by type, so a test sees the current state of the world. Poses and settings
 * have distinct values, which lets a test tell from one number which row or override was applied.
 */
#pragma once
// A small gameplay scene for the level controller's tests: three level records,
// per-environment start poses and roots, two vehicle templates, the screens,
// controls and cameras the controller switches, a countdown and a fader.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/asset.h"
#include "engine/core/scene_file.h"
#include "engine/physics/collider.h"
#include "engine/ui/graphic.h"
#include "game/core/prefs_keys.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/GameplayScreens.h"
#include "game/gameplay/LevelTriggers.h"
#include "game/gameplay/Timer.h"
#include "game_fixture.h"

namespace sr::test {

// The name given here is what a {"template": ...} entry in the scene refers to, and it is separate
// from the name of the root object inside the JSON. Malformed JSON throws from the parse call,
// before anything is added.
inline void addTestTemplate(const std::string& name, const std::string& rootJson) {
  Assets::add<Template>(std::make_shared<Template>(name, "test", nlohmann::json::parse(rootJson)));
}

inline void addGameplayTemplates() {
  // Both vehicles share this text. Gravity is off, so a car without ground beneath it does not
  // fall away from its start pose. "Lights" and "Seat" both start hidden and differ in the tag,
  // which shows whether the end cinematic picks children by tag. RearWheel differs from the
  // front-wheel drive that the controller sets for the first vehicle in a level.
  const char* vehicle = R"({"name": "%s", "tag": "PlayerCar", "components": [
      {"type": "RigidBody", "mass": 1200, "useGravity": false},
      {"type": "VehicleController", "driveType": "RearWheel"}],
    "children": [
      {"name": "Body", "tag": "PlayerCar", "components": [{"type": "BoxCollider", "size": [2, 1.5, 4]}]},
      {"name": "Lights", "tag": "LevelEndCinematics", "active": false},
      {"name": "Seat", "active": false}]})";
  for (const char* name : {"TestBus", "TestCar"}) {
    std::string root = vehicle;
    // The "%s" is no printf format; its two characters are replaced in a copy of the text. It has
    // to be present, since replace() throws std::out_of_range when find() returns npos.
    root.replace(root.find("%s"), 2, name);
    addTestTemplate(name, root);
  }
  // The pieces join to {"name": "Env0"} for e = 0. The template is called "TestEnv0" but its
  // object is "Env0", and that is the name by which tests find the spawned environment.
  for (int e = 0; e < 3; ++e)
    addTestTemplate("TestEnv" + std::to_string(e), R"({"name": "Env)" + std::to_string(e) + "\"}");
}

// Poses encode their row: V0 to V2 lie at x = 10, 20, 30, N0 to N2 at z = 10, 20, 30, and T0 to T2
// at x = -10, -20, -30. Level 1 alone has intro shots, at heights 30, 40 and 50, and level 2 alone
// starts on foot. Level roots begin inactive, so an active one was switched on by the controller.
// The camera distance of 12 and the pacing duration of 5 are there to be overridden, by 7 and 60.
inline const char* kGameplayScene = R"({"format": 1, "scene": "Level", "objects": [
  {"name": "GC", "components": [{"type": "GameController",
    "vCX_Camera": {"ref": "CamRig/Cam"},
    "levelInfo": [
      {"vehiclePosition": {"ref": "Poses/V0"}, "CharacterPositon": {"ref": "Poses/Char"}, "ObjectiveText": "Go zero",
       "levelTime": 60, "parentLevelObject": {"ref": "Roots/R0"}, "LevelEndCinematicPosition": {"ref": "Poses/End"}},
      {"vehiclePosition": {"ref": "Poses/V1"}, "CharacterPositon": {"ref": "Poses/Char"}, "ObjectiveText": "Go one",
       "levelTime": 90, "parentLevelObject": {"ref": "Roots/R1"}, "objectsToEnable": [{"ref": "Extras/Counter"}],
       "CameraPositions": [{"ref": "Poses/Shot0"}, {"ref": "Poses/Shot1"}, {"ref": "Poses/Shot2"}]},
      {"vehiclePosition": {"ref": "Poses/V2"}, "CharacterPositon": {"ref": "Poses/Char"}, "ObjectiveText": "Walk",
       "levelTime": 30, "parentLevelObject": {"ref": "Roots/R2"}, "IsCharStartheGame": true,
       "objectsToDisable": [{"ref": "Extras/Prop"}]}],
    "NewLevelsTransform": [{"ref": "Poses/N0"}, {"ref": "Poses/N1"}, {"ref": "Poses/N2"}],
    "NewLevelsParent": [{"ref": "Roots/N0"}, {"ref": "Roots/N1"}, {"ref": "Roots/N2"}],
    "TerrainLevelsTransform": [{"ref": "Poses/T0"}, {"ref": "Poses/T1"}, {"ref": "Poses/T2"}],
    "TerrainLevelsParent": [{"ref": "Roots/T0"}, {"ref": "Roots/T1"}, {"ref": "Roots/T2"}],
    "vehicleArray": [{"template": "TestBus"}, {"template": "TestCar"}],
    "gameCompleteScreen": {"ref": "UI/Complete"}, "gameFailedScreen": {"ref": "UI/Failed"},
    "objectiveScreen": {"ref": "UI/Objective"}, "ObjectiveText": {"ref": "UI/Objective/Label"},
    "SteeringBtn": {"ref": "UI/Steer"}, "ArrowBtn": {"ref": "UI/Arrow"}, "CollectibleText": {"ref": "UI/Count"},
    "TimeAudiosound": {"ref": "Sounds/Time"}, "CheckpointSoud": {"ref": "Sounds/Pick"}, "sirenAudio": {"ref": "Sounds/Siren"},
    "PlayerCharacter": {"ref": "Char"}, "PlayerControllerCanvas": {"ref": "CharCanvas"}, "PlayerCamera": {"ref": "CharCam"},
    "CharacterController": {"ref": "CharScreen"}, "VCXCanvas": {"ref": "Drive"}, "VCXCamera": {"ref": "CamRig"},
    "GoinsideTheCarBtn": {"ref": "UI/GetIn"}, "AnimationCamera": {"ref": "AnimCam"}, "LevelEndScene": {"ref": "EndSet"},
    "EndingSceneDummyCars": [{"ref": "EndSet/D0"}, {"ref": "EndSet/D1"}],
    "RearCameras": [{"ref": "Rear/C0"}, {"ref": "Rear/C1"}], "RearCameraPlanners": [{"ref": "Rear/P0"}, {"ref": "Rear/P1"}],
    "WheelTypeToggles": [{"ref": "Wheels/F"}, {"ref": "Wheels/R"}, {"ref": "Wheels/A"}],
    "freeModePos": {"ref": "Poses/F0"}, "NewFreeModePos": {"ref": "Poses/F1"}, "thirdNewFreeModePos": {"ref": "Poses/F2"},
    "BiggerEnvironment": {"template": "TestEnv0"}, "SmallRacingTrackEnvironment": {"template": "TestEnv1"},
    "TerrainEnviroment": {"template": "TestEnv2"},
    "advirtismentTimer": {"duration": 5}}]},
  {"name": "Timer", "components": [{"type": "Timer", "TimerText": {"ref": "UI/Time"}}]},
  {"name": "Fader", "components": [{"type": "FadeInandFadeOut", "BlackoutImage": {"ref": "UI/Black"}}]},
  {"name": "Poses", "children": [
    {"name": "V0", "position": [10, 1, 0], "rotation": [0, 90, 0]}, {"name": "V1", "position": [20, 1, 0]},
    {"name": "V2", "position": [30, 1, 0]}, {"name": "N0", "position": [0, 1, 10]}, {"name": "N1", "position": [0, 1, 20]},
    {"name": "N2", "position": [0, 1, 30]}, {"name": "T0", "position": [-10, 1, 0]}, {"name": "T1", "position": [-20, 1, 0]},
    {"name": "T2", "position": [-30, 1, 0]}, {"name": "F0", "position": [5, 1, 5]}, {"name": "F1", "position": [6, 1, 6]},
    {"name": "F2", "position": [7, 1, 7]}, {"name": "Char", "position": [3, 0, 4], "rotation": [0, 45, 0]},
    {"name": "End", "position": [50, 0, 50], "rotation": [0, 30, 0]},
    {"name": "Shot0", "position": [0, 30, 0]}, {"name": "Shot1", "position": [0, 40, 0]}, {"name": "Shot2", "position": [0, 50, 0]}]},
  {"name": "Roots", "children": [
    {"name": "R0", "active": false}, {"name": "R1", "active": false}, {"name": "R2", "active": false},
    {"name": "N0", "active": false}, {"name": "N1", "active": false}, {"name": "N2", "active": false},
    {"name": "T0", "active": false}, {"name": "T1", "active": false}, {"name": "T2", "active": false}]},
  {"name": "Extras", "children": [{"name": "Counter", "active": false}, {"name": "Prop"}]},
  {"name": "UI", "children": [
    {"name": "Complete", "active": false}, {"name": "Failed", "active": false},
    {"name": "Objective", "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
    {"name": "Steer", "active": false, "children": [{"name": "Frame", "children": [{"name": "Label"}, {"name": "Marker"}]}]},
    {"name": "Arrow", "active": false, "children": [{"name": "Frame", "children": [{"name": "Label"}, {"name": "Marker"}]}]},
    {"name": "Count", "components": [{"type": "Text"}]}, {"name": "Time", "components": [{"type": "Text"}]},
    {"name": "GetIn", "active": false}, {"name": "Black", "active": false, "components": [{"type": "Image"}]}]},
  {"name": "Sounds", "children": [
    {"name": "Time", "components": [{"type": "AudioSource", "clip": {"asset": "extra_time"}}]},
    {"name": "Pick", "components": [{"type": "AudioSource", "clip": {"asset": "pickup"}}]},
    {"name": "Siren", "components": [{"type": "AudioSource", "clip": {"asset": "siren"}, "loop": true}]}]},
  {"name": "Char", "active": false, "tag": "PlayerCollider"},
  {"name": "CharCanvas", "active": false}, {"name": "CharCam", "active": false}, {"name": "CharScreen", "active": false},
  {"name": "Drive", "active": false},
  {"name": "CamRig", "active": false, "children": [{"name": "Cam", "components": [{"type": "VehicleCamera", "distance": 12}]}]},
  {"name": "AnimCam", "active": false},
  {"name": "EndSet", "children": [{"name": "D0", "active": false}, {"name": "D1", "active": false}]},
  {"name": "Rear", "children": [{"name": "C0", "active": false}, {"name": "C1", "active": false},
                                {"name": "P0", "active": false}, {"name": "P1", "active": false}]},
  {"name": "Wheels", "children": [{"name": "F"}, {"name": "R", "active": false}, {"name": "A", "active": false}]}
]})";

// A world with the small gameplay scene; prefs are set before start().
struct GameplayWorld : GameWorld {
  // The base constructor has already registered the component types, and the templates are in
  // place before start() loads a scene that names them.
  GameplayWorld() { addGameplayTemplates(); }
  // Preferences written after this call come too late for the set-up. A failed load ends start()
  // but not the calling test. The one frame lets the controller run its start before the test
  // looks at the result.
  void start() {
    ASSERT_TRUE(loadText("Level", kGameplayScene));
    frames(1);
  }
  // The result is dereferenced unchecked, so call this after start(), when the scene holds a
  // controller.
  game::GameController& gc() { return *world.find<game::GameController>(true); }
  game::Timer& timer() { return *world.find<game::Timer>(true); }
  // A missing object counts as inactive, so a negative check also covers something that was not
  // spawned. Parents matter too: "UI/Arrow/Frame/Marker" is active just while UI/Arrow is.
  bool active(const std::string& path) const {
    SceneObject* o = find(path);
    return o && o->activeInHierarchy();
  }
  // Nothing is checked on the way: the path has to name an object with a Text component, such as
  // "UI/Time".
  std::string text(const std::string& path) const { return find(path)->getComponent<Text>()->text; }
  // Reads the fixture's own store by raw key name, past any default that the typed keys apply. The
  // odd fallback keeps a key that was not written apart from a stored 0.
  int prefInt(std::string_view key, int fallback = -999) const { return prefs.getInt(key, fallback); }
};

}  // namespace sr::test
