#pragma once
// The vehicle package: a raycast vehicle on Bullet (four wheels, suspension,
// engine, brakes, steering), its driving input, its settings and its chase
// camera.
//
// A vehicle is a scene object with a RigidBody (dynamic), its solid chassis
// colliders (on it or its children) and a VehicleController. The controller
// sets the body's mass and centre of mass from its own fields.
//
// Driving input, read each physics step by every controller whose canControl
// is set; per axis the largest magnitude among the sources wins:
//   bindings   the actions below (keys and pad controls, which a player may change;
//              see InputBindings), defined with these defaults when the physics module starts;
//              a bound pad control gives its level, a bound key all or nothing:
//                "Accelerate"  W, Up, the pad's right trigger
//                "Brake"       S, Down, the pad's left trigger (brakes, then reverses)
//                "SteerLeft"   A, Left, the left stick pushed left
//                "SteerRight"  D, Right, the left stick pushed right
//                "Handbrake"   Space, the pad's A button
//   scenario   analogs "DriveThrottle" (-1..1), "DriveSteer" (-1..1), "DriveBrake" (0..1) — the word `drive`
//   on screen  analogs "ScreenThrottle" (0..1), "ScreenReverse" (0..1), "ScreenSteer" (-1..1, the
//              steering wheel), "ScreenArrowSteer" (-1, 0 or 1, the arrow buttons), "ScreenHandbrake"
//              (0 or 1) — published by the controls of "VCX Car Controls C" (drive_controls.h)
//              while they are active
// Negative throttle brakes while rolling forward and reverses once stopped;
// positive throttle brakes while rolling backwards.
//
// Steering keys and arrow buttons are all or nothing, so the controller ramps
// them: held, the steering builds up at keySteerRate; let go, it returns to
// the middle at keyCentreRate. Analogue steering (pad, wheel, scenario) is
// taken as it comes. At speed every source gets less lock: the lock narrows
// from maxSteerAngle towards highSpeedSteerAngle at topSpeed, and never turns
// the vehicle harder than cornerGrip allows.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/enum.h"
#include "engine/core/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace sr {

SR_ENUM(DriveType, FrontWheel, RearWheel, AllWheel);

struct DriveInput {
  float throttle = 0.0f;  // -1..1
  float steer = 0.0f;     // -1 left .. 1 right, analogue sources
  float brake = 0.0f;     // 0..1
  float keySteer = 0.0f;  // -1, 0 or 1: steering keys and arrow buttons, ramped by the controller
};

inline constexpr const char* kAccelerateAction = "Accelerate";
inline constexpr const char* kBrakeAction = "Brake";
inline constexpr const char* kSteerLeftAction = "SteerLeft";
inline constexpr const char* kSteerRightAction = "SteerRight";
inline constexpr const char* kHandbrakeAction = "Handbrake";
// Defines the five driving actions with their defaults (what a player bound stays).
void defineDriveActions(InputBindings& bindings);

// Every source above, combined.
DriveInput readDriveInput(const Input& input);

// The package's settings, shared by every vehicle of the process.
struct DrivingSettings {
  // Steering comes from the on-screen steering wheel instead of the arrow buttons.
  bool useSteeringWheel = false;
  static DrivingSettings& instance();
};

struct VehicleRig;

class VehicleController : public Component {
 public:
  // --- what game code reads and sets ---
  DriveType driveType = DriveType::FrontWheel;
  bool canControl = true;  // reads the driving input; when false the vehicle holds its brakes
  // Current speed in km/h (written after each step). Writing a value caps the
  // vehicle at that speed from the next step on: 0.01 stops it and holds it
  // there. The cap stays until a write at or above topSpeed, or releaseSpeedLimit().
  float speed = 0.0f;

  // --- handling (per template; defaults are a mid-size car) ---
  float mass = 1300.0f;                        // kg, given to the body
  Vec3 centerOfMassOffset{0.0f, 0.05f, 0.1f};  // from the object's origin, object space
  float engineForce = 5200.0f;                 // N at full throttle, shared by the driven wheels
  float reverseForce = 2600.0f;                // N at full reverse
  float brakeForce = 10500.0f;                 // N at full brake, over all wheels
  float maxSteerAngle = 35.0f;                 // degrees at the front wheels, standing still
  float highSpeedSteerAngle = 12.0f;           // degrees at top speed (steering narrows with speed)
  float steerSpeed = 4.0f;                     // how fast the wheels follow the input, full locks per second
  float keySteerRate = 1.6f;                   // full locks per second the steering builds up while a key is held
  float keyCentreRate = 3.0f;                  // full locks per second it returns to the middle once let go
  float cornerGrip = 7.0f;  // m/s²: the sideways pull the lock is held to at speed; 0 leaves it to the narrowing
  // Share of the slope's pull that the engine makes up for while driving up it
  // (as a gearbox changing down would); 0 leaves hills to engineForce alone.
  float climbAssist = 0.0f;
  float topSpeed = 160.0f;            // km/h
  float reverseTopSpeed = 30.0f;      // km/h
  float suspensionStiffness = 24.0f;  // per unit of chassis mass (Bullet's convention)
  float suspensionCompression = 2.3f;
  float suspensionDamping = 3.4f;      // rebound
  float suspensionRestLength = 0.35f;  // m
  float suspensionTravel = 0.2f;       // m each way
  float wheelFriction = 2.4f;          // tyre grip (friction slip)
  float rollInfluence = 0.1f;          // 0 no body roll from cornering, 1 full
  float wheelRadius = 0.33f;           // m
  // Wheel mounts in object space: front-left, front-right, rear-left, rear-right.
  std::vector<Vec3> wheelPositions{
      {-0.78f, 0.3f, 1.3f}, {0.78f, 0.3f, 1.3f}, {-0.78f, 0.3f, -1.25f}, {0.78f, 0.3f, -1.25f}};
  // Optional wheel models, same order; placed and spun with the wheels.
  std::vector<Ref<SceneObject>> wheelModels;

  void onEnabled() override;
  void onDisabled() override;

  void setSpeed(float kmh) { speed = kmh; }
  void releaseSpeedLimit();
  bool speedLimited() const { return limit_ >= 0.0f; }
  // Forward speed in m/s, negative when reversing.
  float forwardSpeed() const { return forwardSpeed_; }
  // The wheels' steering now, -1..1 of the full lock (left negative).
  float steering() const { return steer_; }
  // Degrees of lock at this speed (km/h).
  float lockAt(float kmh) const;
  const DriveInput& lastInput() const { return input_; }
  // For code-driven vehicles: input used instead of the devices while canControl is false.
  void setAutopilot(const DriveInput& in) {
    autopilot_ = in;
    hasAutopilot_ = true;
  }
  void clearAutopilot() { hasAutopilot_ = false; }

  // --- wheels, 0..3 in the order of wheelPositions ---
  static constexpr int kWheels = 4;
  bool isDriven(int wheel) const;
  float wheelEngineForce(int wheel) const;
  float wheelBrake(int wheel) const;
  float wheelSteer(int wheel) const;  // degrees
  bool wheelOnGround(int wheel) const;

  void SetFrontWheelDrive() { driveType = DriveType::FrontWheel; }
  void SetRearWheelDrive() { driveType = DriveType::RearWheel; }
  void SetAllWheelDrive() { driveType = DriveType::AllWheel; }

  static void bind(Binder<VehicleController>& b);

 private:
  friend void stepVehicle(PhysicsModule::Impl& impl, VehicleController& v, double dt);
  friend void afterStepVehicle(PhysicsModule::Impl& impl, VehicleController& v);
  friend void dropVehicle(PhysicsModule::Impl& impl, VehicleController& v);
  VehicleRig* rig_ = nullptr;  // owned by the module
  DriveInput input_;
  DriveInput autopilot_;
  bool hasAutopilot_ = false;
  float steer_ = 0.0f;     // current wheel steer, -1..1
  float keySteer_ = 0.0f;  // the ramped steering keys, -1..1
  float forwardSpeed_ = 0.0f;
  float reportedSpeed_ = 0.0f;
  float limit_ = -1.0f;  // km/h; negative: none
  float engine_[kWheels] = {};
  float brake_[kWheels] = {};
  float steerDeg_[kWheels] = {};
  bool ground_[kWheels] = {};
  Vec3 groundNormal_{0.0f};  // under the wheels in contact at the last step; zero in the air
  float spin_[kWheels] = {};
};

// The chase camera: follows the driven vehicle from behind and above and
// looks at it. With no target it follows the first active vehicle whose
// controller has canControl set. It moves its own object.
//
// It keeps its height over the road under it (on a slope as on the flat),
// swings round behind a turning vehicle without trailing more than
// maxTurnLag, and sweeps a ball of `radius` from above the vehicle to where
// it wants to be: when something solid is in the way it comes in in front of
// it at once, and eases back out once the way is clear (vehicle_camera.cpp).
class VehicleCamera : public Component {
 public:
  Ref<SceneObject> target;
  float distance = 8.0f;         // follow distance behind the vehicle's origin, m; negative: ahead, looking back
  float height = 3.0f;           // above the vehicle's origin on the flat; the same over the road on a slope
  float lookHeight = 1.2f;       // the point looked at, above the origin
  float lookAhead = 0.0f;        // ... and this far ahead of it along the vehicle, m
  float positionDamping = 6.0f;  // approach rate per second of height, distance and the way back out; 0 snaps
  float rotationDamping = 3.0f;  // how fast it swings round behind a turning vehicle; 0 snaps
  float maxTurnLag = 25.0f;      // degrees the view may trail the vehicle's heading
  float radius = 0.5f;           // of the ball swept to the camera; 0 or less: no line-of-sight check
  std::int32_t obstacleMask = -1;  // layers that block the view (bit n: layer n)
  bool followGround = true;        // keep the height over the road under the camera
  std::string groundTag;           // what counts as the road: objects of this tag (empty: anything solid)
  float shakeTime = 0.45f;         // how long a jolt takes to die away, s

  void onEnabled() override { snap_ = true; }
  void onLateUpdate() override;
  // The vehicle followed this frame, if any.
  SceneObject* followed() const;
  // A jolt of `amount` metres of sway that dies away over shakeTime; a
  // stronger jolt replaces a weaker one still going.
  void shake(float amount);
  // The sway left of the last jolt, m.
  float shaking() const;
  static void bind(Binder<VehicleCamera>& b);

 private:
  bool snap_ = true;
  float yaw_ = 0.0f;
  Vec3 offset_{0.0f};         // eased camera place relative to the vehicle, in its heading's frame
  float reach_ = 0.0f;        // how far out from the sight point the camera may go now
  float shakeAmount_ = 0.0f;  // the last jolt's sway, m
  float shakeAge_ = 0.0f;     // s since it, which also drives the wobble
  Vec3 lastPivot_{0.0f};
  const SceneObject* lastTarget_ = nullptr;
};

}  // namespace sr
