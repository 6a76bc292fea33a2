#pragma once
// The level controller of the gameplay scene: the scene data and bound
// operations scene files and scenarios use. What stands behind them lives in
// parts of their own: the level session (LevelSession.h: which level, what a
// completion stores), the scene's parallel lists read into records
// (SceneRecords.h), the intro and level-end cameras (LevelCameras.h), the
// on-foot start and get-in (OnFoot.h), the driving aids' rules
// (DrivingAids.h), the control scheme (ControlScheme.h) and the stored vehicle
// choice (game/core/vehicle_choice.h). The controller wires them to the scene.
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/reflect.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/graphic.h"
#include "game/ads/AdvirtismentTimer.h"
#include "game/gameplay/LevelInfo.h"
#include "game/gameplay/SceneRecords.h"
#include "game/core/singletons.h"

namespace sr::game {

class FadeInandFadeOut;

class GameController : public Component {
 public:
  // The controller of the loaded gameplay scene; set when created, never cleared.
  static inline InstanceSlot<GameController> Instance;

  // --- scene data ---
  Ref<SceneObject> Vilege_Env;
  Ref<SceneObject> Vilege_Env_Pos;
  Ref<VehicleCamera> vCX_Camera;  // restarted by activateCamera_delay
  std::vector<LevelInfo> levelInfo;
  std::vector<Ref<SceneObject>> NewLevelsTransform;      // start poses, small racing track
  std::vector<Ref<SceneObject>> NewLevelsParent;         // level roots, small racing track
  std::vector<Ref<SceneObject>> TerrainLevelsTransform;  // start poses, terrain map
  std::vector<Ref<SceneObject>> TerrainLevelsParent;     // level roots, terrain map
  std::vector<TemplateRef> vehicleArray;                 // one per stored vehicle index
  Ref<SceneObject> gameCompleteScreen;
  Ref<SceneObject> gameFailedScreen;
  Ref<SceneObject> objectiveScreen;
  Ref<SceneObject> ObjectiveText;  // carries the objective dialog's label
  Ref<SceneObject> pauseScreen;
  Ref<SceneObject> SteeringBtn;  // marker: second child of its first child
  Ref<SceneObject> ArrowBtn;
  Ref<Text> CollectibleText;
  Ref<SceneObject> TimeAudiosound;  // carries the extra-time sound
  Ref<SceneObject> CheckpointSoud;  // carries the pick-up sound
  Ref<SceneObject> PlayerCharacter;
  Ref<SceneObject> PlayerControllerCanvas;
  Ref<SceneObject> PlayerCamera;
  Ref<SceneObject> CharacterController;
  Ref<SceneObject> VCXCanvas;
  Ref<SceneObject> VCXCamera;
  Ref<SceneObject> GoinsideTheCarBtn;
  Ref<SceneObject> AnimationCamera;
  Ref<SceneObject> LevelEndScene;
  std::vector<Ref<SceneObject>> EndingSceneDummyCars;  // per vehicle index
  std::vector<Ref<SceneObject>> RearCameras;           // per vehicle index
  std::vector<Ref<SceneObject>> RearCameraPlanners;    // per vehicle index
  std::vector<Ref<SceneObject>> WheelTypeToggles;      // front, rear, all-wheel markers
  Ref<SceneObject> freeModePos;
  Ref<SceneObject> NewFreeModePos;
  Ref<SceneObject> thirdNewFreeModePos;
  TemplateRef BiggerEnvironment;
  TemplateRef SmallRacingTrackEnvironment;
  TemplateRef TerrainEnviroment;
  Ref<AudioSource> sirenAudio;
  AdvirtismentTimer advirtismentTimer;
  // Store pages of the two sibling apps the cross-promotion buttons open.
  std::string crossPromotionAddress = "https://play.google.com/store/apps/details?id=io.sirenroute.citycoach";
  std::string crossPromotionAddressKorvel = "https://play.google.com/store/apps/details?id=io.sirenroute.offroad";

  void onCreated() override;
  void onFirstFrame() override;
  void onUpdate() override;

  // --- level start and set-up ---
  void initLevel(const Ref<SceneObject>& vehicle);
  void ActivatetheSteering();
  void ActivatetheArrowControls();
  void SelectCarControls(int SetPref);
  void activateCamera();
  void activateCamera_delay();  // starts the camera restart sequence

  // --- outcome ---
  void LevelCompleted();
  void LevelCompletedScreen();
  void levelFailed();
  void LevelEndCinematics();
  void RunCinematics();
  void DeactivateControls();
  void increasetimeoncheck(float increasetime);
  void CheckpointSound();
  void resetCar();
  void UpdateCoins() {}
  void sirenLightbuttonPressed();
  void Crossadpromotionlinkgp();
  void CrosspromotionKorvel();

  // --- on foot, intro camera, driving aids ---
  void InitCharacterPosition(const Ref<SceneObject>& character);
  void SitInCarButtonPressed();
  void ChangeControlstoCar();
  void FadeInFunction();
  void FadeoutFunction();
  void CameraAnimations();  // starts the intro camera sequence
  void ShowObjectiveDialgoue();
  void ShowCharacterControllerScreen();
  void WheelDriveWrapper();
  void WHeelDrive(int wheeltypestate);
  void ToggleRearCamera();

  int levelNumber() const { return currentLevelNo; }
  SceneObject* vehicle() const { return currentVehicle.tryGet(); }
  bool freeMode() const { return isFreeMode; }
  bool sirenOn() const { return isSirenLight; }

  static void bind(Binder<GameController>& b);

 private:
  // The level being played, or nullptr when the scene data has no record for it.
  LevelInfo* currentLevel();
  // The stored environment; a value outside 0..2 is warned about once and
  // follows the "any other" rows: no map, level 0, the terrain's keys.
  int environment();
  static bool isKnownEnvironment(int e) { return e >= 0 && e <= 2; }
  // The stored vehicle index, or 0 (with one warning) when the lists do not reach it.
  int vehicleIndex();
  // The scene's parallel lists as records, read when the scene starts.
  void readRecords();
  // The environment's record; nullptr outside 0..2.
  const EnvironmentRecord* environmentRecord(int env);
  const VehicleRecord* chosenVehicleRecord();
  SceneObject* spawnVehicle(int v);
  void show(const Ref<SceneObject>& object, bool on, const char* field);
  void setVehicleControl(bool on);
  void startIntro();
  Sequence cameraRestart();
  Sequence cameraShots();
  static void placeAt(SceneObject* target, const Ref<SceneObject>& pose);

  int currentLevelNo = 0;
  Ref<AudioSource> Audiotoplay;
  Ref<SceneObject> currentVehicle;
  int WheeltypetoggleVal = 2;
  bool StoptheCarBool = false;
  Ref<FadeInandFadeOut> FadeinFadeOutScript;
  bool isFreeMode = false;
  bool isSirenLight = false;
  bool rearcameratoggle = false;
  bool vehicleWarned_ = false;
  bool environmentWarned_ = false;
  std::set<std::string> warnedFields_;
  bool recordsRead_ = false;
  std::vector<EnvironmentRecord> environments_;  // village, track, terrain
  std::vector<VehicleRecord> vehicles_;
};

}  // namespace sr::game
