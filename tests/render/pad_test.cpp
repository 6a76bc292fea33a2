// A game controller end to end, headless: SDL's virtual joystick stands in
// for the pad, its events go through the input bridge into the world, and the
// vehicle package's driving input reads them through the bindings.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/physics/vehicle.h"
#include "engine/render/input_bridge.h"

extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer calls a function of this name, when one is linked in, to learn what to ignore: one
// pattern a line, here leaks whose stack passes through either library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libudev.so\n"; }

namespace sr {
namespace {

class VirtualPad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // Events queued earlier would reach the bridge in the first pump and could spoil the count of
    // exactly one pad.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    defineDriveActions(world.input().bindings());
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    pump();
    ASSERT_EQ(bridge.gamepadCount(), 1u) << "the bridge opens a pad as it is plugged in";
    // SDL finds a joystick by instance id only once it is open, so this has to follow the pump, in
    // which the bridge opens it. The pointer is borrowed and must not be closed here.
    pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(pad, nullptr);
  }
  void TearDown() override {
    // The bridge object outlives TearDown, so its pads are closed while SDL still runs and before
    // the device goes away.
    bridge.closeGamepads();
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // The update turns changes on the virtual pad into events and the loop hands them to the bridge.
  // The frame comes last, so the world steps with the new input.
  void pump() {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) bridge.handle(e, world);
    world.frame(1.0 / 60.0);
  }
  void button(SDL_GameControllerButton b, bool down) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0), 0) << SDL_GetError();
    pump();
  }
  void axis(SDL_GameControllerAxis a, Sint16 v) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, a, v), 0) << SDL_GetError();
    pump();
  }
  // A virtual axis spans the whole range for a trigger: its lowest value is let go.
  void trigger(SDL_GameControllerAxis a, bool pulled) { axis(a, pulled ? 32767 : -32768); }
  World world;
  InputBridge bridge;
  int index = -1;
  SDL_Joystick* pad = nullptr;
};

TEST_F(VirtualPad, TheAButtonBrakesTheTriggersDriveAndTheStickSteers) {
  EXPECT_EQ(readDriveInput(world.input()).brake, 0.0f);
  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(readDriveInput(world.input()).brake, 1.0f) << "A is the hand brake";
  button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(readDriveInput(world.input()).brake, 0.0f);

  trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true);
  EXPECT_NEAR(readDriveInput(world.input()).throttle, 1.0f, 1e-3f);
  // The triggers work against each other: 1 - 1 = 0 here, then 0 - 1 = -1 once the right one is
  // let go.
  trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, true);
  EXPECT_NEAR(readDriveInput(world.input()).throttle, 0.0f, 1e-3f) << "both triggers cancel out";
  trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false);
  EXPECT_NEAR(readDriveInput(world.input()).throttle, -1.0f, 1e-3f) << "the left trigger brakes and reverses";
  trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, false);
  EXPECT_NEAR(readDriveInput(world.input()).throttle, 0.0f, 1e-3f);

  axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_NEAR(readDriveInput(world.input()).steer, -1.0f, 1e-3f);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
  // 16384 of 32767 is about 0.5; the wide bounds leave room for a dead zone or a curve.
  const float half = readDriveInput(world.input()).steer;
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.6f) << "half a push is less than full lock";
}

TEST_F(VirtualPad, ARebindingMovesTheBrakeToAnotherButton) {
  ActionBinding handbrake = world.input().bindings().binding(kHandbrakeAction);
  handbrake.pad = PadControl::B;
  // The binding edited above is a copy, so nothing changes until it is set back. A stays pressed
  // when B goes down, so the brake can only come from B.
  world.input().bindings().set(kHandbrakeAction, handbrake);
  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(readDriveInput(world.input()).brake, 0.0f);
  button(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(readDriveInput(world.input()).brake, 1.0f);
}

TEST_F(VirtualPad, StartIsAPadControlAndBackIsEscape) {
  button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_TRUE(world.input().getPadDown(PadControl::Start));
  button(SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_TRUE(world.input().getKeyDown(Key::Escape));
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_TRUE(world.input().getPadDown(PadControl::DpadUp));
}

TEST_F(VirtualPad, PullingThePadOutLetsGoOfEverything) {
  trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true);
  button(SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_GT(readDriveInput(world.input()).throttle, 0.9f);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  // Tells TearDown that the device is already detached. The trigger and the button were never let
  // go, so the zeros below must come from the removal itself.
  index = -1;
  pump();
  pump();
  EXPECT_EQ(bridge.gamepadCount(), 0u);
  const DriveInput d = readDriveInput(world.input());
  EXPECT_EQ(d.throttle, 0.0f) << "the bus does not drive on alone";
  EXPECT_EQ(d.brake, 0.0f);
}

}  // namespace
}  // namespace sr
