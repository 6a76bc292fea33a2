/*
 * Runs a gameplay scene from its first frame to its result screen. The first frame builds the
 * environment and vehicle records, spawns the map and the chosen vehicle, and starts the player in
 * free mode, at the wheel or on foot. Level setup, checkpoints and outcomes then work on the level
 * index and vehicle chosen there. Later steps are queued by method name through invoke or run as
 * sequences with waits, and the outcome steps hide or destroy the vehicle, so code that uses it
 * tests the reference first.
 */
#include "game/gameplay/GameController.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/services/device.h"
#include "game/ads/AdsHandler.h"
#include "game/audio/SoundAndMusicController.h"
#include "game/core/prefs_keys.h"
#include "game/core/vehicle_choice.h"
#include "game/gameplay/BestTimes.h"
#include "game/gameplay/ControlScheme.h"
#include "game/gameplay/DrivingAids.h"
#include "game/gameplay/GameplayScreens.h"
#include "game/gameplay/LevelCameras.h"
#include "game/gameplay/LevelSession.h"
#include "game/gameplay/LevelTriggers.h"
#include "game/gameplay/OnFoot.h"
#include "game/frontend/Managers.h"
#include "game/gameplay/PoliceSiren.h"
#include "game/gameplay/Timer.h"
#include "game/gameplay/UserLevelRun.h"

namespace sr::game {
namespace {

// Silent counterpart of show, for references that may rightly be empty, such as an environment's
// root or a vehicle's rear camera.
void setActive(const Ref<SceneObject>& object, bool on) {
  if (object) object->setActive(on);
}

}  // namespace

// A reference the scene data left empty is reported once and skipped.
void GameController::show(const Ref<SceneObject>& object, bool on, const char* field) {
  if (object) {
    object->setActive(on);
    return;
  }
  // The insert succeeds only the first time a field name is seen, so a method that runs repeatedly
  // still warns once per field.
  if (warnedFields_.insert(field).second) {
    Log::warning("GameController: \"" + std::string(field) + "\" is empty in the scene data; skipped");
  }
}

namespace {

// Moves a vehicle or character to a pose through the physics world, at rest.
void placeBody(SceneObject& target, const Vec3& position, const Quat& rotation) {
  target.setRotation(rotation);
  // Speed and spin are cleared on each body, or the old motion would carry on from the new pose.
  for (RigidBody* rb : target.getComponents<RigidBody>()) {
    rb->velocity = Vec3(0.0f);
    rb->angularVelocity = Vec3(0.0f);
  }
  sr::teleport(target, position);
}

template <class T>
bool inRange(const std::vector<T>& list, int index) {
  // Negative indexes, such as the -1 that means no marker, are rejected before the cast to an
  // unsigned type. An empty list rejects every index.
  return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

}  // namespace

void GameController::onCreated() {
  Instance.reset(this);
  FadeinFadeOutScript.reset(world().find<FadeInandFadeOut>(true));
  // Each load of the scene starts its collectibles' shared count afresh.
  Collectible::collected = 0;
}

// An unknown value is returned unchanged, so code that indexes with the result has to test
// isKnownEnvironment first. The flag limits the warning to one per controller, however often this
// is called.
int GameController::environment() {
  int e = keys::EnvironmentType.get();
  if (isKnownEnvironment(e)) return e;
  if (!environmentWarned_) {
    // Worded as it always was: testers' scripts match this line.
    Log::warning("Stored environment " + std::to_string(e) +
                 " is not one of the gameplay scene's environments; the big village map is used");
    environmentWarned_ = true;
  }
  return e;
}

// Builds the lookup tables on first use, so any accessor may be called first. The order of the
// pushes is the environment number: 0 comes from levelInfo, 1 from the NewLevels lists and 2 from
// the Terrain lists. environmentRecord indexes by that number, so a changed order would pair an
// environment with another one's poses.
void GameController::readRecords() {
  if (recordsRead_) return;
  recordsRead_ = true;
  // A rebuild must start from an empty list, or the new records would land at index 3 and up and
  // the old ones would still be found.
  environments_.clear();
  environments_.push_back(environmentRecordFromLevels(levelInfo));
  environments_.push_back(
      sr::game::environmentRecord(NewLevelsTransform, "NewLevelsTransform", NewLevelsParent, "NewLevelsParent"));
  environments_.push_back(sr::game::environmentRecord(TerrainLevelsTransform, "TerrainLevelsTransform",
                                                      TerrainLevelsParent, "TerrainLevelsParent"));
  vehicles_ = vehicleRecords({vehicleArray, EndingSceneDummyCars, RearCameras, RearCameraPlanners});
}

// Null for an unknown environment. The pointer leads into environments_, so it must not be kept
// across a rebuild.
const EnvironmentRecord* GameController::environmentRecord(int env) {
  readRecords();
  return isKnownEnvironment(env) ? &environments_[static_cast<std::size_t>(env)] : nullptr;
}

int GameController::vehicleIndex() {
  readRecords();
  return chosenVehicle(vehicles_.size(), vehicleWarned_);
}

const VehicleRecord* GameController::chosenVehicleRecord() {
  int v = vehicleIndex();
  // With no vehicles in the scene data no index is valid; callers get null and skip their step.
  return inRange(vehicles_, v) ? &vehicles_[static_cast<std::size_t>(v)] : nullptr;
}

// Null when the index lies outside levelInfo, as 0 does for an empty list, so callers test the
// result. It points at the stored entry, not a copy, which is how increasetimeoncheck makes its
// change last.
LevelInfo* GameController::currentLevel() {
  return inRange(levelInfo, currentLevelNo) ? &levelInfo[static_cast<std::size_t>(currentLevelNo)] : nullptr;
}

void GameController::placeAt(SceneObject* target, const Ref<SceneObject>& pose) {
  // With either one missing the target stays where it is.
  if (!target || !pose) return;
  placeBody(*target, pose->position(), pose->rotation());
}

// Makes the spawned vehicle the current one. On failure it returns null and leaves currentVehicle
// as it was.
SceneObject* GameController::spawnVehicle(int v) {
  readRecords();
  if (!inRange(vehicles_, v) || !vehicles_[static_cast<std::size_t>(v)].drive) {
    Log::error("GameController: the gameplay scene has no vehicle template to spawn");
    return nullptr;
  }
  SceneObject* spawned = world().spawn(vehicles_[static_cast<std::size_t>(v)].drive);
  currentVehicle.reset(spawned);
  return spawned;
}

void GameController::onFirstFrame() {
  // The result screens slow the clock to 0.01, so a scene started after one has to put it back to
  // full speed.
  Time::setTimeScale(1.0);
  if (auto* m = managers::music()) m->SetGameplayMusic();
  show(LevelEndScene, false, "LevelEndScene");
  // Forces a rebuild, in case an accessor has already read the scene lists before this first
  // frame.
  recordsRead_ = false;
  readRecords();
  int v = vehicleIndex();

  // Outside the three rows nothing is spawned and the level index stays 0.
  int env = environment();
  const bool known = isKnownEnvironment(env);
  // Listed by environment number, in the same order as the records and the free mode poses below.
  const TemplateRef* envTemplate[] = {&BiggerEnvironment, &SmallRacingTrackEnvironment, &TerrainEnviroment};
  // known is tested first because it guards the index into the three-entry array.
  if (known && *envTemplate[env]) world().spawn(*envTemplate[env]);
  // The level index has to be settled before currentLevel is first used, since the on-foot test,
  // initLevel and startIntro all depend on it.
  currentLevelNo = level_session::startLevel(env, known, environmentRecord(env), levelInfo.size());

  show(objectiveScreen, false, "objectiveScreen");
  if (keys::FreeMode.get() == 1) {
    // Set before the branches below, which skip initLevel and the intro in free mode.
    isFreeMode = true;
    SceneObject* car = spawnVehicle(v);
    const Ref<SceneObject>* freePose[] = {&freeModePos, &NewFreeModePos, &thirdNewFreeModePos};
    if (known) placeAt(car, *freePose[env]);
  } else if (SceneObject* car = spawnVehicle(v)) {
    // Only vehicle 0 gets its own camera distance; the others keep the one from the scene data.
    if (v == 0) {
      Log::info("Now the CAR no is 0>");
      if (VCXCamera) {
        if (auto* cam = VCXCamera->getComponentInChildren<VehicleCamera>(true)) cam->distance = 7.0f;
      }
    }
    // Set for level play only; a free mode vehicle keeps the drive type of its template.
    if (auto* vc = car->getComponent<VehicleController>()) vc->driveType = DriveType::FrontWheel;
  }

  // The on-foot branch leaves initLevel to ChangeControlstoCar, so the vehicle's start pose and
  // the countdown call wait until the player gets in.
  if (on_foot::startsOnFoot(currentLevel())) {
    show(VCXCanvas, false, "VCXCanvas");
    show(VCXCamera, false, "VCXCamera");
    show(PlayerControllerCanvas, true, "PlayerControllerCanvas");
    show(PlayerCharacter, true, "PlayerCharacter");
    InitCharacterPosition(PlayerCharacter);
    show(PlayerCamera, true, "PlayerCamera");
    // The parked vehicle waits for the player; it must not drive off with the walking keys.
    setVehicleControl(false);
  } else {
    if (!isFreeMode) initLevel(currentVehicle);
    show(VCXCanvas, true, "VCXCanvas");
    show(VCXCamera, true, "VCXCamera");
    show(ArrowBtn, true, "ArrowBtn");
    show(SteeringBtn, true, "SteeringBtn");
    // Applying the stored scheme again lights the matching marker and updates the driving
    // settings. It also writes the preference back as 0 or 1, so a stored 5 becomes 1.
    if (control_scheme::storedSteering()) {
      ActivatetheSteering();
    } else {
      ActivatetheArrowControls();
    }
  }
  activateCamera_delay();
  startIntro();

  advirtismentTimer.Reset();
  advirtismentTimer = AdvirtismentTimer(60.0f);
  advirtismentTimer.Start();
}

void GameController::onUpdate() {
  // The timer is started in level play too, but its expiry is acted on in free mode only.
  if (!isFreeMode) return;
  if (advirtismentTimer.IsRunning() && advirtismentTimer.IsFinished()) {
    if (auto* a = managers::ads()) a->ActivatCountingPanel();
    Log::info("Timer finished");
    advirtismentTimer.Reset();
  }
}

// Switches off the parent objects of the other levels and prepares the current one: root on,
// vehicle at its start pose, objective text filled in, countdown started. It runs from
// onFirstFrame when the player starts at the wheel and from ChangeControlstoCar after a start on
// foot.
void GameController::initLevel(const Ref<SceneObject>& vehicle) {
  for (std::size_t i = 0; i < levelInfo.size(); ++i) {
    int index = static_cast<int>(i);
    if (index != currentLevelNo) {
      setActive(levelInfo[i].parentLevelObject, false);
      continue;
    }
    int env = environment();
    // Outside the three environments a level starts at its village pose with no root.
    const EnvironmentRecord* record = environmentRecord(env);
    LevelPlace place = record ? record->place(index) : LevelPlace{levelInfo[i].vehiclePosition, {}};
    Ref<SceneObject> pose = place.startPose;
    Ref<SceneObject> root = place.root;
    setActive(root, true);
    if (env == 0) Log::error("ENVIRONMENT TYPE 0" + std::to_string(index) + std::to_string(currentLevelNo));
    if (vehicle) placeAt(vehicle.tryGet(), pose);
    if (ObjectiveText) {
      if (auto* label = ObjectiveText->getComponent<Text>()) label->text = levelInfo[i].ObjectiveText;
    }
    if (Timer::Instance) Timer::Instance->StartTimer(levelInfo[i].levelTime);
  }
  // Comes after the loop, so an object on this list ends up active even if the loop has just
  // switched that same object off.
  if (LevelInfo* level = currentLevel()) {
    for (const auto& o : level->objectsToEnable) setActive(o, true);
  }
}

void GameController::ActivatetheSteering() { control_scheme::choose(true, SteeringBtn.tryGet(), ArrowBtn.tryGet()); }

void GameController::ActivatetheArrowControls() {
  control_scheme::choose(false, SteeringBtn.tryGet(), ArrowBtn.tryGet());
}

// Changes the stored value alone; the markers and the driving settings stay as they are until one
// of the two methods above runs.
void GameController::SelectCarControls(int SetPref) { keys::CarControls.set(SetPref); }

void GameController::activateCamera() { activateCamera_delay(); }

void GameController::activateCamera_delay() { startSequence(cameraRestart()); }

// Turns the camera object off for half a second and on again. The first test ends the sequence at
// once when the scene has no such camera.
Sequence GameController::cameraRestart() {
  if (!vCX_Camera) co_return;
  vCX_Camera->object().setActive(false);
  co_await seconds(0.5);
  // Tested again because the camera may have gone during the wait.
  if (vCX_Camera) vCX_Camera->object().setActive(true);
}

// --- outcome ---

void GameController::LevelCompleted() {
  // Stored before anything else happens: nothing after it reads the store. An added level keeps its own.
  if (auto* added = UserLevelRun::Instance.tryGet(); added && added->playing() && !isFreeMode)
    added->LevelCompleted();
  else
    level_session::storeCompletion(environment(), currentLevelNo, isFreeMode);
  // The vehicle stays in the scene for another 1.5 seconds, until LevelCompletedScreen destroys
  // it, so its speed is cut now.
  if (currentVehicle) {
    if (auto* vc = currentVehicle->getComponent<VehicleController>()) vc->setSpeed(0.01f);
  }
  invoke("LevelCompletedScreen", 1.5);
  if (auto* m = managers::music()) m->PlayMissionCompleteSound();
}

// Shared last step of the three endings: LevelCompleted queues it after 1.5 seconds, RunCinematics
// after 4 and LevelEndCinematics after 5. It stores no progress itself.
void GameController::LevelCompletedScreen() {
  if (currentVehicle) world().destroy(currentVehicle.tryGet());
  // At this scale one second of game time takes 100 real seconds.
  Time::setTimeScale(0.01);
  // Unless it has a completion screen of its own, BestTimeTracker watches this one and shows its
  // result panel while it is up.
  show(gameCompleteScreen, true, "gameCompleteScreen");
  show(VCXCamera, false, "VCXCamera");
  if (auto* a = managers::ads()) a->ShowLargeBanner();
  if (auto* a = managers::ads()) a->VantixInterstitial();
}

// Shows its screen at once, with no queued delay as on success, and writes nothing to the store.
void GameController::levelFailed() {
  Time::setTimeScale(0.01);
  show(gameFailedScreen, true, "gameFailedScreen");
  if (currentVehicle) world().destroy(currentVehicle.tryGet());
  if (auto* m = managers::music()) m->PlayMissionFailSound();
  if (auto* a = managers::ads()) a->ShowLargeBanner();
  if (auto* a = managers::ads()) a->ShowLevelFailedAd();
}

void GameController::LevelEndCinematics() {
  if (FadeinFadeOutScript) FadeinFadeOutScript->StartFadingOut();
  if (currentVehicle) {
    // Only direct children are searched, so a tagged object deeper in the vehicle is not switched
    // on. The vehicle itself has to stay active here, because these objects hang under it.
    for (SceneObject* child : currentVehicle->children()) {
      if (child->compareTag("LevelEndCinematics")) child->setActive(true);
    }
  }
  invoke("LevelCompletedScreen", 5.0);
  if (auto* m = managers::music()) m->PlayMissionCompleteSound();
}

// Ending played on a separate set: the chosen vehicle's dummy appears there while
// DeactivateControls hides the driven vehicle and its controls.
void GameController::RunCinematics() {
  if (const VehicleRecord* vehicle = chosenVehicleRecord()) setActive(vehicle->endingDummy, true);
  level_cameras::placeEndSet(LevelEndScene.tryGet(), currentLevel());
  show(LevelEndScene, true, "LevelEndScene");
  if (FadeinFadeOutScript) FadeinFadeOutScript->StartFadingOut();
  DeactivateControls();
  invoke("LevelCompletedScreen", 4.0);
}

void GameController::DeactivateControls() {
  show(VCXCamera, false, "VCXCamera");
  // Hidden, not destroyed; after RunCinematics it is LevelCompletedScreen that removes it. The
  // silent helper is used because there may be no vehicle.
  setActive(currentVehicle, false);
  show(VCXCanvas, false, "VCXCanvas");
  show(ArrowBtn, false, "ArrowBtn");
  show(SteeringBtn, false, "SteeringBtn");
}

void GameController::increasetimeoncheck(float increasetime) {
  LevelInfo* level = currentLevel();
  if (!level) return;
  // The sum is kept in the level entry, so extensions add up: a level time of 60 extended by 10
  // passes 70 to StartTimer, and by another 10 passes 80.
  level->levelTime += increasetime;
  if (Timer::Instance) Timer::Instance->StartTimer(level->levelTime);
  if (TimeAudiosound) {
    Audiotoplay.reset(TimeAudiosound->getComponent<AudioSource>());
    if (Audiotoplay) Audiotoplay->Play();
  }
}

void GameController::CheckpointSound() {
  if (!CheckpointSoud) return;
  if (auto* source = CheckpointSoud->getComponent<AudioSource>()) source->Play();
}

void GameController::resetCar() {
  // Nothing to lift once a result screen has removed the vehicle.
  if (!currentVehicle) return;
  SceneObject& car = *currentVehicle;
  // Lifts the car 3 units and lets it drop from rest, since placeBody clears its motion. The
  // rotation goes back unchanged, so tilt is kept along with heading.
  placeBody(car, car.position() + Vec3(0.0f, 3.0f, 0.0f), car.rotation());
}

void GameController::sirenLightbuttonPressed() {
  // Null both without a vehicle and on one that has no lights; the sound and the flag are toggled
  // all the same.
  PoliceSiren* lights = currentVehicle ? currentVehicle->getComponent<PoliceSiren>() : nullptr;
  isSirenLight = driving_aids::toggleSiren(isSirenLight, sirenAudio.tryGet(), lights);
}

void GameController::Crossadpromotionlinkgp() { Device::openURL(crossPromotionAddress); }

void GameController::CrosspromotionKorvel() { Device::openURL(crossPromotionAddressKorvel); }

// --- on foot, intro camera, driving aids ---

void GameController::InitCharacterPosition(const Ref<SceneObject>& character) {
  if (LevelInfo* level = currentLevel()) on_foot::placeCharacter(character.tryGet(), *level);
}

// Hides the change from walking to driving behind a fade. That only works while kChangeControls is
// shorter than kFadeOut, as both delays count from this call.
void GameController::SitInCarButtonPressed() {
  if (FadeinFadeOutScript) FadeinFadeOutScript->StartFadingIn();
  invoke("ChangeControlstoCar", on_foot::kChangeControls);
  invoke("FadeoutFunction", on_foot::kFadeOut);
  // These objects go off at once, not after the delay.
  if (LevelInfo* level = currentLevel()) {
    for (const auto& o : level->objectsToDisable) setActive(o, false);
  }
}

// Undoes the on-foot setup of onFirstFrame: the walking objects go off, then the level is
// initialised and the driving view comes on.
void GameController::ChangeControlstoCar() {
  show(PlayerControllerCanvas, false, "PlayerControllerCanvas");
  show(PlayerCamera, false, "PlayerCamera");
  show(PlayerCharacter, false, "PlayerCharacter");
  show(GoinsideTheCarBtn, false, "GoinsideTheCarBtn");
  if (!isFreeMode) initLevel(currentVehicle);
  show(VCXCanvas, true, "VCXCanvas");
  show(VCXCamera, true, "VCXCamera");
  // Gives back the control taken away in onFirstFrame, last, when the vehicle already stands at
  // its start pose.
  setVehicleControl(true);
}

void GameController::setVehicleControl(bool on) { on_foot::setVehicleControl(currentVehicle.tryGet(), on); }

// A level with intro shots opens on its first one, then cuts to the drive and
// shows the objective (CameraAnimations); one without shows the objective a
// moment after the start. Free mode has no objective.
void GameController::startIntro() {
  LevelInfo* level = currentLevel();
  if (isFreeMode || !level) return;
  if (!level_cameras::hasIntro(*level, AnimationCamera)) {
    invoke("ShowObjectiveDialgoue", 1.0);
    return;
  }
  // front() and the arrow below are unchecked, so hasIntro must have ruled out an empty shot list
  // and an empty camera reference.
  level_cameras::frame(AnimationCamera.tryGet(), level->CameraPositions.front());
  AnimationCamera->setActive(true);
  CameraAnimations();
}

void GameController::FadeInFunction() {
  if (FadeinFadeOutScript) FadeinFadeOutScript->StartFadingIn();
}

void GameController::FadeoutFunction() {
  if (FadeinFadeOutScript) FadeinFadeOutScript->StartFadingOut();
}

void GameController::CameraAnimations() { startSequence(cameraShots()); }

// Plays the shots after the first, which startIntro has already framed. Each cut is made behind a
// fade: fade in, wait, move the camera, fade out, hold. Two later shots therefore take twice
// kFadeIn plus kHold before the closing fade, which covers the switch away from the intro camera.
// With no later shots only that closing part runs.
Sequence GameController::cameraShots() {
  if (LevelInfo* level = currentLevel()) {
    for (const Ref<SceneObject>& shot : level_cameras::laterShots(*level)) {
      FadeInFunction();
      co_await seconds(level_cameras::kFadeIn);
      level_cameras::frame(AnimationCamera.tryGet(), shot);
      FadeoutFunction();
      co_await seconds(level_cameras::kHold);
    }
  }
  FadeInFunction();
  co_await seconds(level_cameras::kFadeIn);
  // Queued rather than awaited: the sequence ends here, the fade lifts and the objective opens a
  // second later, and the character controller screen follows a second after that.
  invoke("FadeoutFunction", 1.0);
  show(AnimationCamera, false, "AnimationCamera");
  invoke("ShowObjectiveDialgoue", 1.0);
  invoke("ShowCharacterControllerScreen", 2.0);
}

void GameController::ShowObjectiveDialgoue() {
  LevelInfo* level = currentLevel();
  if (ObjectiveText && level) {
    // Filled in here as well, because after a start on foot initLevel may not have run yet when
    // the dialog opens.
    if (auto* label = ObjectiveText->getComponent<Text>()) label->text = level->ObjectiveText;
  }
  show(objectiveScreen, true, "objectiveScreen");
}

void GameController::ShowCharacterControllerScreen() { show(CharacterController, true, "CharacterController"); }

// Starting from a counter of 1, four presses play states 1, 2, 3 and 1 and leave the counter at 2.
void GameController::WheelDriveWrapper() { WHeelDrive(driving_aids::nextDriveTypeState(WheeltypetoggleVal)); }

// A direct call does not move the button's counter, so the next press goes on from where the cycle
// stood.
void GameController::WHeelDrive(int wheeltypestate) {
  const driving_aids::DriveTypeStep step = driving_aids::driveTypeStep(wheeltypestate);
  if (currentVehicle) {
    if (auto* vc = currentVehicle->getComponent<VehicleController>()) vc->driveType = step.type;
  }
  // The markers change even without a vehicle. The range test drops -1 as well as indexes beyond a
  // short list.
  if (inRange(WheelTypeToggles, step.markerOn)) setActive(WheelTypeToggles[static_cast<std::size_t>(step.markerOn)], true);
  if (inRange(WheelTypeToggles, step.markerOff))
    setActive(WheelTypeToggles[static_cast<std::size_t>(step.markerOff)], false);
}

void GameController::ToggleRearCamera() {
  // The flag flips before the lookup, so it changes even if no vehicle record is found.
  rearcameratoggle = driving_aids::toggleRearCamera(rearcameratoggle);
  if (const VehicleRecord* vehicle = chosenVehicleRecord()) {
    setActive(vehicle->rearCamera, rearcameratoggle);
    setActive(vehicle->rearCameraPlanner, rearcameratoggle);
  }
}

void GameController::bind(Binder<GameController>& b) {
  b.field("Vilege_Env", &GameController::Vilege_Env)
      .field("Vilege_Env_Pos", &GameController::Vilege_Env_Pos)
      .field("vCX_Camera", &GameController::vCX_Camera)
      .field("levelInfo", &GameController::levelInfo)
      .field("NewLevelsTransform", &GameController::NewLevelsTransform)
      .field("NewLevelsParent", &GameController::NewLevelsParent)
      .field("TerrainLevelsTransform", &GameController::TerrainLevelsTransform)
      .field("TerrainLevelsParent", &GameController::TerrainLevelsParent)
      .field("vehicleArray", &GameController::vehicleArray)
      .field("gameCompleteScreen", &GameController::gameCompleteScreen)
      .field("gameFailedScreen", &GameController::gameFailedScreen)
      .field("objectiveScreen", &GameController::objectiveScreen)
      .field("ObjectiveText", &GameController::ObjectiveText)
      .field("pauseScreen", &GameController::pauseScreen)
      .field("SteeringBtn", &GameController::SteeringBtn)
      .field("ArrowBtn", &GameController::ArrowBtn)
      .field("CollectibleText", &GameController::CollectibleText)
      .field("TimeAudiosound", &GameController::TimeAudiosound)
      .field("CheckpointSoud", &GameController::CheckpointSoud)
      .field("PlayerCharacter", &GameController::PlayerCharacter)
      .field("PlayerControllerCanvas", &GameController::PlayerControllerCanvas)
      .field("PlayerCamera", &GameController::PlayerCamera)
      .field("CharacterController", &GameController::CharacterController)
      .field("VCXCanvas", &GameController::VCXCanvas)
      .field("VCXCamera", &GameController::VCXCamera)
      .field("GoinsideTheCarBtn", &GameController::GoinsideTheCarBtn)
      .field("AnimationCamera", &GameController::AnimationCamera)
      .field("LevelEndScene", &GameController::LevelEndScene)
      .field("EndingSceneDummyCars", &GameController::EndingSceneDummyCars)
      .field("RearCameras", &GameController::RearCameras)
      .field("RearCameraPlanners", &GameController::RearCameraPlanners)
      .field("WheelTypeToggles", &GameController::WheelTypeToggles)
      .field("freeModePos", &GameController::freeModePos)
      .field("NewFreeModePos", &GameController::NewFreeModePos)
      .field("thirdNewFreeModePos", &GameController::thirdNewFreeModePos)
      .readOnly("currentLevelNo", &GameController::currentLevelNo)
      .readOnly("Audiotoplay", &GameController::Audiotoplay)
      .readOnly("currentVehicle", &GameController::currentVehicle)
      .readOnly("WheeltypetoggleVal", &GameController::WheeltypetoggleVal)
      .field("BiggerEnvironment", &GameController::BiggerEnvironment)
      .field("SmallRacingTrackEnvironment", &GameController::SmallRacingTrackEnvironment)
      .field("TerrainEnviroment", &GameController::TerrainEnviroment)
      .readOnly("StoptheCarBool", &GameController::StoptheCarBool)
      .readOnly("FadeinFadeOutScript", &GameController::FadeinFadeOutScript)
      .readOnly("isFreeMode", &GameController::isFreeMode)
      .readOnly("isSirenLight", &GameController::isSirenLight)
      .field("sirenAudio", &GameController::sirenAudio)
      .field("advirtismentTimer", &GameController::advirtismentTimer)
      .readOnly("rearcameratoggle", &GameController::rearcameratoggle)
      .field("crossPromotionAddress", &GameController::crossPromotionAddress)
      .field("crossPromotionAddressKorvel", &GameController::crossPromotionAddressKorvel);
  // The method names given to invoke above are all registered here with the same spelling,
  // ShowObjectiveDialgoue included, so a rename has to cover both places.
  b.op("initLevel", &GameController::initLevel)
      .op("ActivatetheSteering", &GameController::ActivatetheSteering)
      .op("ActivatetheArrowControls", &GameController::ActivatetheArrowControls)
      .op("SelectCarControls", &GameController::SelectCarControls)
      .op("activateCamera", &GameController::activateCamera)
      .op("activateCamera_delay", &GameController::activateCamera_delay)
      .op("LevelCompleted", &GameController::LevelCompleted)
      .op("LevelCompletedScreen", &GameController::LevelCompletedScreen)
      .op("levelFailed", &GameController::levelFailed)
      .op("LevelEndCinematics", &GameController::LevelEndCinematics)
      .op("RunCinematics", &GameController::RunCinematics)
      .op("DeactivateControls", &GameController::DeactivateControls)
      .op("increasetimeoncheck", &GameController::increasetimeoncheck)
      .op("CheckpointSound", &GameController::CheckpointSound)
      .op("resetCar", &GameController::resetCar)
      .op("UpdateCoins", &GameController::UpdateCoins)
      .op("sirenLightbuttonPressed", &GameController::sirenLightbuttonPressed)
      .op("Crossadpromotionlinkgp", &GameController::Crossadpromotionlinkgp)
      .op("CrosspromotionKorvel", &GameController::CrosspromotionKorvel)
      .op("InitCharacterPosition", &GameController::InitCharacterPosition)
      .op("SitInCarButtonPressed", &GameController::SitInCarButtonPressed)
      .op("ChangeControlstoCar", &GameController::ChangeControlstoCar)
      .op("FadeInFunction", &GameController::FadeInFunction)
      .op("FadeoutFunction", &GameController::FadeoutFunction)
      .op("CameraAnimations", &GameController::CameraAnimations)
      .op("ShowObjectiveDialgoue", &GameController::ShowObjectiveDialgoue)
      .op("ShowCharacterControllerScreen", &GameController::ShowCharacterControllerScreen)
      .op("WheelDriveWrapper", &GameController::WheelDriveWrapper)
      .op("WHeelDrive", &GameController::WHeelDrive)
      .op("ToggleRearCamera", &GameController::ToggleRearCamera);
}

}  // namespace sr::game
