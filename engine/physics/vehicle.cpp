/*
 * Turns driving input into wheel forces for a four-wheel Bullet raycast vehicle and reports the
 * resulting motion back to the controller. Enabling a controller registers it in the module's map;
 * stepVehicle then has to run before the Bullet step and afterStepVehicle after it. The Bullet
 * objects live in a VehicleRig owned by the module, built lazily and rebuilt when the body or a
 * build-time setting changes. Two values pass from one step to the next: the reported speed,
 * against which a write by game code is noticed, and the ground normal, which the climb assist
 * uses.
 */
#include "engine/physics/vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"

namespace sr {

namespace {

constexpr float kKmh = 3.6f;
constexpr float kGravity = 9.81f;

// Picks the value furthest from zero and keeps its sign, so {0.3, -0.4} gives -0.4. An empty list
// gives 0, and on a tie the earlier value stays.
float largest(std::initializer_list<float> values) {
  float best = 0.0f;
  for (float v : values) {
    if (std::abs(v) > std::abs(best)) best = v;
  }
  return best;
}

// Moves value towards target by at most step.
float approach(float value, float target, float step) { return value + std::clamp(target - value, -step, step); }

// Wheel rays that skip the vehicle itself, trigger volumes and layers the
// chassis does not collide with.
struct VehicleRaycaster : btVehicleRaycaster {
  VehicleRaycaster(btDynamicsWorld& w, const PhysicsModule::Impl& i, const btCollisionObject* c)
      : world(w), impl(i), chassis(c) {}
  btDynamicsWorld& world;
  const PhysicsModule::Impl& impl;
  const btCollisionObject* chassis;
  // Refreshed by stepVehicle, so a layer change takes effect without a rebuild.
  int layer = 0;

  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& from, const btVector3& to, const VehicleRaycaster& o)
        : ClosestRayResultCallback(from, to), owner(o) {}
    const VehicleRaycaster& owner;
    // Decides for each object the ray meets whether a wheel may rest on it. The body pointer is
    // compared as well as the object itself, because a collider of this vehicle can be reached
    // through its user pointer even when the object hit is not the chassis.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == owner.chassis || !o->hasContactResponse()) return false;
      // Row of the chassis layer, bit of the other layer: with a row of binary 101, layers 0 and 2
      // carry the wheels and layer 1 is passed through.
      if (!((owner.impl.layerMatrix[owner.layer] >> owner.impl.layerOf(o)) & 1u)) return false;
      auto* who = static_cast<const Owner*>(o->getUserPointer());
      if (who && who->collider && who->collider->body && who->collider->body->rb.get() == owner.chassis) return false;
      return ClosestRayResultCallback::needsCollision(proxy);
    }
  };

  // Bullet calls this for a wheel's suspension ray. Null means the wheel is in the air, and result
  // is then left untouched; on a hit the fraction runs from 0 at from to 1 at to.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Callback cb(from, to, *this);
    world.rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }
};

// Collects the settings that are baked into the wheels when the rig is built, so comparing two
// lists shows whether a rebuild is due. Four mounts give 12 + 4 * 3 = 24 numbers. A setting newly
// used in the build has to be added here, or changing it at run time has no effect; those read
// each step, such as engineForce, don't belong.
std::vector<float> signatureOf(const VehicleController& v) {
  std::vector<float> s{v.mass,
                       v.suspensionStiffness,
                       v.suspensionCompression,
                       v.suspensionDamping,
                       v.suspensionRestLength,
                       v.suspensionTravel,
                       v.wheelFriction,
                       v.rollInfluence,
                       v.wheelRadius,
                       v.centerOfMassOffset.x,
                       v.centerOfMassOffset.y,
                       v.centerOfMassOffset.z};
  for (const Vec3& p : v.wheelPositions) s.insert(s.end(), {p.x, p.y, p.z});
  return s;
}

}  // namespace

// Member order matters: the vehicle keeps a raw pointer to the raycaster, so it is declared after
// it and destroyed first. The world and chassis are not owned.
struct VehicleRig {
  btDynamicsWorld* world = nullptr;
  btRigidBody* chassis = nullptr;
  std::unique_ptr<VehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::vector<float> signature;
  ~VehicleRig() {
    // Runs while the vehicle still exists; otherwise the world would go on updating a freed
    // action.
    if (world && vehicle) world->removeAction(vehicle.get());
  }
};

void defineDriveActions(InputBindings& bindings) {
  bindings.define(kAccelerateAction, {{Key::W, Key::Up}, PadControl::RightTrigger});
  bindings.define(kBrakeAction, {{Key::S, Key::Down}, PadControl::LeftTrigger});
  bindings.define(kSteerLeftAction, {{Key::A, Key::Left}, PadControl::LeftStickLeft});
  bindings.define(kSteerRightAction, {{Key::D, Key::Right}, PadControl::LeftStickRight});
  bindings.define(kHandbrakeAction, {{Key::Space, Key::Unknown}, PadControl::A});
}

// Merges the sources per axis. Opposed inputs are subtracted first, so holding accelerate and
// brake together gives 0 and leaves the axis to another source.
DriveInput readDriveInput(const Input& in) {
  DriveInput d;
  // Keys are all or nothing, so their steering is ramped by the controller; a pad's stick is analogue.
  const float bound = in.actionLevel(kAccelerateAction) - in.actionLevel(kBrakeAction);
  const float keySteer = (in.actionKeyHeld(kSteerRightAction) ? 1.0f : 0.0f) -
                         (in.actionKeyHeld(kSteerLeftAction) ? 1.0f : 0.0f);
  const float padSteer = in.actionPadLevel(kSteerRightAction) - in.actionPadLevel(kSteerLeftAction);
  d.throttle = largest({bound, in.analog("DriveThrottle"), in.analog("ScreenThrottle") - in.analog("ScreenReverse")});
  d.steer = largest({padSteer, in.analog("DriveSteer"), in.analog("ScreenSteer")});
  d.keySteer = largest({keySteer, in.analog("ScreenArrowSteer")});
  d.brake = std::max({in.actionLevel(kHandbrakeAction), in.analog("DriveBrake"), in.analog("ScreenHandbrake")});
  d.throttle = std::clamp(d.throttle, -1.0f, 1.0f);
  d.steer = std::clamp(d.steer, -1.0f, 1.0f);
  // Reduced to its sign because the controller does the ramping: an arrow analog of 0.3 counts as
  // a full press.
  d.keySteer = d.keySteer > 0.0f ? 1.0f : d.keySteer < 0.0f ? -1.0f : 0.0f;
  d.brake = std::clamp(d.brake, 0.0f, 1.0f);
  return d;
}

DrivingSettings& DrivingSettings::instance() {
  static DrivingSettings settings;
  return settings;
}

// ---------------------------------------------------------------------------

void VehicleController::onEnabled() {
  if (auto* body = getComponent<RigidBody>()) {
    body->mass = mass;
    body->centerOfMass = centerOfMassOffset;
  }
  // The map holds a plain pointer, which onDisabled has to remove before the controller goes away.
  if (auto* m = PhysicsModule::of(world())) m->impl().vehicles[id()] = this;
}

void VehicleController::onDisabled() {
  if (auto* m = PhysicsModule::of(world())) {
    dropVehicle(m->impl(), *this);
    m->impl().vehicles.erase(id());
  }
}

void VehicleController::releaseSpeedLimit() {
  limit_ = -1.0f;
  // Putting back the reported value also discards a write not yet seen by a step; otherwise the
  // next step would take it as a new cap.
  speed = reportedSpeed_;
}

bool VehicleController::isDriven(int wheel) const {
  switch (driveType) {
    case DriveType::FrontWheel: return wheel == 0 || wheel == 1;
    case DriveType::RearWheel: return wheel == 2 || wheel == 3;
    case DriveType::AllWheel: return wheel >= 0 && wheel < kWheels;
  }
  return false;
}

float VehicleController::wheelEngineForce(int wheel) const {
  return wheel >= 0 && wheel < kWheels ? engine_[wheel] : 0.0f;
}
float VehicleController::wheelBrake(int wheel) const { return wheel >= 0 && wheel < kWheels ? brake_[wheel] : 0.0f; }
float VehicleController::wheelSteer(int wheel) const { return wheel >= 0 && wheel < kWheels ? steerDeg_[wheel] : 0.0f; }
bool VehicleController::wheelOnGround(int wheel) const { return wheel >= 0 && wheel < kWheels && ground_[wheel]; }

float VehicleController::lockAt(float kmh) const {
  float speedFrac = topSpeed > 0 ? std::clamp(kmh / topSpeed, 0.0f, 1.0f) : 0.0f;
  float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * speedFrac;
  // Above walking pace the tyres, not the rack, set the limit: a wheelbase L on a circle of
  // radius L / tan(lock) pulls v² tan(lock) / L sideways.
  float v = kmh / kKmh;
  float wheelbase = 0.0f;
  if (wheelPositions.size() >= 4) wheelbase = std::abs(wheelPositions[0].z - wheelPositions[2].z);
  // The 1 m/s floor keeps the division away from zero; with fewer than four mounts the wheelbase
  // stays 0 and grip is ignored.
  if (cornerGrip > 0.0f && wheelbase > 0.0f && v > 1.0f) {
    float gripLock = glm::degrees(std::atan(wheelbase * cornerGrip / (v * v)));
    lock = std::min(lock, gripLock);
  }
  return std::max(lock, 0.0f);
}

void VehicleController::bind(Binder<VehicleController>& b) {
  b.field("driveType", &VehicleController::driveType).field("canControl", &VehicleController::canControl);
  // Bound as the plain field, so a write through the binding becomes a cap just like one made in
  // code.
  b.field("speed", &VehicleController::speed);
  b.field("mass", &VehicleController::mass).field("centerOfMassOffset", &VehicleController::centerOfMassOffset);
  b.field("engineForce", &VehicleController::engineForce).field("reverseForce", &VehicleController::reverseForce);
  b.field("brakeForce", &VehicleController::brakeForce).field("maxSteerAngle", &VehicleController::maxSteerAngle);
  b.field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle);
  b.field("steerSpeed", &VehicleController::steerSpeed).field("topSpeed", &VehicleController::topSpeed);
  b.field("keySteerRate", &VehicleController::keySteerRate).field("keyCentreRate", &VehicleController::keyCentreRate);
  b.field("cornerGrip", &VehicleController::cornerGrip).field("climbAssist", &VehicleController::climbAssist);
  b.field("reverseTopSpeed", &VehicleController::reverseTopSpeed);
  b.field("suspensionStiffness", &VehicleController::suspensionStiffness);
  b.field("suspensionCompression", &VehicleController::suspensionCompression);
  b.field("suspensionDamping", &VehicleController::suspensionDamping);
  b.field("suspensionRestLength", &VehicleController::suspensionRestLength);
  b.field("suspensionTravel", &VehicleController::suspensionTravel);
  b.field("wheelFriction", &VehicleController::wheelFriction).field("rollInfluence", &VehicleController::rollInfluence);
  b.field("wheelRadius", &VehicleController::wheelRadius).field("wheelPositions", &VehicleController::wheelPositions);
  b.field("wheelModels", &VehicleController::wheelModels);
  b.op("SetFrontWheelDrive", &VehicleController::SetFrontWheelDrive);
  b.op("SetRearWheelDrive", &VehicleController::SetRearWheelDrive);
  b.op("SetAllWheelDrive", &VehicleController::SetAllWheelDrive);
  b.op("ReleaseSpeedLimit", &VehicleController::releaseSpeedLimit);
}

// ---------------------------------------------------------------------------

void dropVehicle(PhysicsModule::Impl& impl, VehicleController& v) {
  // Erasing the module's entry releases the rig and takes it out of the world. The controller's
  // pointer is cleared with it, which makes the next step build anew; without a rig the call does
  // nothing.
  impl.rigs.erase(v.id());
  v.rig_ = nullptr;
}

void stepVehicle(PhysicsModule::Impl& impl, VehicleController& v, double dtd) {
  const float dt = static_cast<float>(dtd);
  RigidBody* body = v.getComponent<RigidBody>();
  BodyEntry* be = impl.bodyOf(body);
  if (!be || !be->rb || be->kinematic) {
    dropVehicle(impl, v);
    return;
  }
  // The body takes its mass and centre of mass from the controller (applied at the next step's build).
  if (body->mass != v.mass) body->mass = v.mass;
  if (body->centerOfMass != v.centerOfMassOffset) body->centerOfMass = v.centerOfMassOffset;

  std::vector<float> sig = signatureOf(v);
  // A different chassis pointer means the rigid body itself was replaced, and the old vehicle
  // would still point at the former one.
  if (!v.rig_ || v.rig_->chassis != be->rb.get() || v.rig_->signature != sig) {
    if (v.wheelPositions.size() != VehicleController::kWheels) {
      Log::warning(v.toString() +
                   ": wheelPositions needs 4 entries (front-left, front-right, rear-left, rear-right), it has " +
                   std::to_string(v.wheelPositions.size()) + "; using the default mounts");
      // Stored back in the controller, so the warning comes once rather than every step. The
      // signature is taken again to match, or the next step would rebuild needlessly.
      v.wheelPositions = VehicleController().wheelPositions;
      sig = signatureOf(v);
    }
    auto rig = std::make_shared<VehicleRig>();
    rig->world = impl.dynamics.get();
    rig->chassis = be->rb.get();
    rig->raycaster = std::make_unique<VehicleRaycaster>(*impl.dynamics, impl, be->rb.get());
    btRaycastVehicle::btVehicleTuning tuning;
    rig->vehicle = std::make_unique<btRaycastVehicle>(tuning, be->rb.get(), rig->raycaster.get());
    // Right is x, up is y and forward is z, matching the basis columns read further down.
    rig->vehicle->setCoordinateSystem(0, 1, 2);
    // The share of the weight on one wheel: 1300 * 9.81 / 4 is about 3188 N, which makes the
    // spring cap below about 19130 N.
    float perWheelLoad = std::max(v.mass, 1.0f) * kGravity / 4.0f;
    for (int i = 0; i < VehicleController::kWheels; ++i) {
      // Mounts are given in object space; Bullet's chassis frame sits at the centre of mass.
      btVector3 mount = toBt(v.wheelPositions[i] - be->com);
      // The suspension points down and the axle along -x. The floors keep a zero rest length or
      // radius out of Bullet, which divides by the radius to spin the wheel.
      btWheelInfo& w = rig->vehicle->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                              std::max(v.suspensionRestLength, 0.01f), std::max(v.wheelRadius, 0.05f),
                                              tuning, i < 2);
      w.m_suspensionStiffness = v.suspensionStiffness;
      w.m_wheelsDampingCompression = v.suspensionCompression;
      w.m_wheelsDampingRelaxation = v.suspensionDamping;
      w.m_frictionSlip = v.wheelFriction;
      w.m_rollInfluence = v.rollInfluence;
      // Bullet wants centimetres: 0.2 m becomes 20.
      w.m_maxSuspensionTravelCm = std::max(v.suspensionTravel, 0.01f) * 100.0f;
      // Bullet caps the spring force; leave headroom for bumps on a heavy chassis.
      w.m_maxSuspensionForce = perWheelLoad * 6.0f;
    }
    impl.dynamics->addAction(rig->vehicle.get());
    rig->signature = std::move(sig);
    // The old rig must go before the new one is stored: done afterwards, this would erase the new
    // entry and clear the pointer just set.
    dropVehicle(impl, v);
    v.rig_ = rig.get();
    impl.rigs[v.id()] = std::move(rig);
  }
  VehicleRig& rig = *v.rig_;
  rig.raycaster->layer = be->layer;
  btRigidBody& rb = *be->rb;

  DriveInput in;
  if (v.canControl) in = readDriveInput(impl.world.input());
  else if (v.hasAutopilot_) in = v.autopilot_;
  else in.brake = 1.0f;  // parked
  v.input_ = in;

  const btVector3 fwdWS = rb.getWorldTransform().getBasis().getColumn(2);
  const btVector3 vel = rb.getLinearVelocity();
  const float fwd = vel.dot(fwdWS);
  const float kmh = std::abs(fwd) * kKmh;

  // A speed written by game code becomes a cap.
  if (v.speed != v.reportedSpeed_) {
    // With topSpeed 160, writing 40 caps at 40, writing 200 lifts the cap, and a negative value
    // counts as 0.
    v.limit_ = v.speed >= v.topSpeed ? -1.0f : std::max(v.speed, 0.0f);
    v.reportedSpeed_ = v.speed;
  }

  // Keys build up and let go gradually; turning the other way first comes back through the middle.
  if (in.keySteer != 0.0f && in.keySteer * v.keySteer_ >= 0.0f) {
    // The product is negative only when the key opposes the current ramp. At the default rate and
    // a 0.02 s step this adds 0.032, so full lock takes about 0.6 s. The rate is floored at 0
    // because std::clamp needs its lower bound not to exceed the upper.
    v.keySteer_ = approach(v.keySteer_, in.keySteer, std::max(v.keySteerRate, 0.0f) * dt);
  } else {
    v.keySteer_ = approach(v.keySteer_, 0.0f, std::max(v.keyCentreRate, 0.0f) * dt);
  }
  // The wheels follow at steerSpeed; the lock narrows with speed.
  float target = largest({v.keySteer_, in.steer});
  v.steer_ = approach(v.steer_, target, std::max(v.steerSpeed, 0.0f) * dt);
  float steerDeg = v.steer_ * v.lockAt(kmh);

  // Throttle, reverse and brakes.
  float drive = 0.0f;  // N, positive forward
  float brake = in.brake;
  if (in.throttle > 0.0f) {
    // Within 0.5 m/s of rest the vehicle counts as stopped, so the pedal drives instead of
    // braking. Rolling back at 2 m/s, full throttle gives full brake and no drive.
    if (fwd < -0.5f) brake = std::max(brake, in.throttle);
    else if (fwd * kKmh < v.topSpeed) drive = in.throttle * v.engineForce;
  } else if (in.throttle < 0.0f) {
    if (fwd > 0.5f) brake = std::max(brake, -in.throttle);
    else if (-fwd * kKmh < v.reverseTopSpeed) drive = in.throttle * v.reverseForce;
  }
  bool holding = false;
  if (v.limit_ >= 0.0f) {
    if (kmh >= v.limit_) drive = 0.0f;
    // Pull the speed down to the cap at once, keeping the fall.
    btVector3 up = rb.getWorldTransform().getBasis().getColumn(1);
    // Only motion in the chassis plane is capped; the part along its up axis is added back
    // unchanged.
    btVector3 along = vel - up * vel.dot(up);
    float cap = v.limit_ / kKmh;
    if (along.length() > cap) {
      // Scales without turning: 25 m/s under a cap of 10 m/s is multiplied by 0.4.
      btVector3 capped = along.length() > 1e-6f ? along * (cap / along.length()) : btVector3(0, 0, 0);
      rb.setLinearVelocity(capped + up * vel.dot(up));
    }
    // Below 1 km/h the cap means stand still, which is where a written 0.01 ends up.
    if (v.limit_ < 1.0f) {
      holding = true;
      drive = 0.0f;
      brake = 1.0f;
      btVector3 av = rb.getAngularVelocity();
      // Removes the turn about the up axis but keeps pitch and roll, so the body can still settle
      // on its springs.
      rb.setAngularVelocity(up * 0.0f + (av - up * av.dot(up)));
    }
  }
  // Any braking, however light, cuts the engine.
  if (brake > 0.0f) drive = 0.0f;
  // Up a slope the engine makes up for part of the weight's pull. The slope is the ground's under
  // the wheels, not the body's pitch, which squats under throttle on the flat.
  if (v.climbAssist > 0.0f && drive != 0.0f) {
    btVector3 normal = toBt(v.groundNormal_);
    // The normal dates from the previous step and is zero in the air, where there is no slope to
    // help with.
    if (normal.length2() > 1e-6f) {
      btVector3 along = fwdWS - normal * fwdWS.dot(normal);
      float rise = along.length2() > 1e-6f ? along.normalized().y() : 0.0f;  // sine of the grade ahead
      // Equal signs mean climbing, either forwards uphill or in reverse with the tail uphill;
      // downhill gets no help.
      if (drive * rise > 0.0f) {
        // For 1300 kg and a rise of 0.1 the pull is about 1275 N; a climbAssist of 0.5 at full
        // throttle adds about 638 N.
        float pull = std::max(v.mass, 1.0f) * kGravity * std::abs(rise);
        drive += (drive > 0.0f ? 1.0f : -1.0f) * std::min(v.climbAssist, 1.0f) * pull * std::abs(in.throttle);
      }
    }
  }

  int driven = 0;
  for (int i = 0; i < VehicleController::kWheels; ++i) driven += v.isDriven(i) ? 1 : 0;
  // Rolling resistance and engine drag when coasting, so a released vehicle slows down.
  float coast = std::max(v.mass, 1.0f) * (drive == 0.0f ? 0.6f : 0.05f) * dt / 4.0f;
  for (int i = 0; i < VehicleController::kWheels; ++i) {
    float force = (v.isDriven(i) && driven > 0) ? drive / static_cast<float>(driven) : 0.0f;
    // Bullet takes the brake as an impulse per step, hence dt: 10500 N over 0.02 s and four wheels
    // is 52.5 each.
    float brakeImpulse = brake * v.brakeForce * dt / 4.0f;
    // Holding must not depend on brakeForce, so each wheel gets at least 1300 * 20 * 0.02 = 520
    // for the default mass.
    if (holding) brakeImpulse = std::max(brakeImpulse, std::max(v.mass, 1.0f) * 20.0f * dt);
    if (force == 0.0f) brakeImpulse = std::max(brakeImpulse, coast);
    v.engine_[i] = force;
    // Bullet ignores the brake on a wheel with engine force, so 0 is recorded there. Undriven
    // wheels keep the small coasting drag.
    v.brake_[i] = force == 0.0f ? brakeImpulse : 0.0f;
    rig.vehicle->applyEngineForce(force, i);
    rig.vehicle->setBrake(v.brake_[i], i);
    // With this axle a positive Bullet steering value turns towards +x (right).
    float s = i < 2 ? steerDeg : 0.0f;
    v.steerDeg_[i] = s;
    rig.vehicle->setSteeringValue(glm::radians(s), i);
  }
}

void afterStepVehicle(PhysicsModule::Impl& impl, VehicleController& v) {
  // No rig means stepVehicle found no dynamic body; the last reported values stay as they are.
  if (!v.rig_) return;
  btRaycastVehicle& veh = *v.rig_->vehicle;
  btRigidBody& rb = *v.rig_->chassis;
  const btVector3 fwdWS = rb.getWorldTransform().getBasis().getColumn(2);
  v.forwardSpeed_ = rb.getLinearVelocity().dot(fwdWS);
  v.speed = std::abs(v.forwardSpeed_) * kKmh;
  // Both fields must leave here equal, because any difference at the next step is read as a write
  // by game code.
  v.reportedSpeed_ = v.speed;
  // Read before the wheel models are placed: placing them clears Bullet's contact flags.
  btVector3 normal(0, 0, 0);
  // Summing and normalizing averages the directions, so a vehicle with two wheels on a ramp gets a
  // slope in between.
  for (int i = 0; i < VehicleController::kWheels && i < veh.getNumWheels(); ++i) {
    const btWheelInfo& w = veh.getWheelInfo(i);
    if (w.m_raycastInfo.m_isInContact) normal += w.m_raycastInfo.m_contactNormalWS;
  }
  v.groundNormal_ = normal.length2() > 1e-6f ? toVec(normal.normalized()) : Vec3(0.0f);
  for (int i = 0; i < VehicleController::kWheels && i < veh.getNumWheels(); ++i) {
    const btWheelInfo& w = veh.getWheelInfo(i);
    v.ground_[i] = w.m_raycastInfo.m_isInContact;
    if (i < static_cast<int>(v.wheelModels.size())) {
      // The list may be shorter than four, and an entry whose object is unset or gone is skipped.
      if (SceneObject* model = v.wheelModels[i].tryGet()) {
        veh.updateWheelTransform(i, true);
        const btTransform& t = veh.getWheelTransformWS(i);
        model->setPosition(toVec(t.getOrigin()));
        model->setRotation(toQuat(t.getRotation()));
      }
    }
  }
  (void)impl;
}

}  // namespace sr
