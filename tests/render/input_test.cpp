// SDL events pushed through SDL's own queue arrive in sr::Input, the pause
// state and the quit flag. Needs only SDL's event subsystem, no display.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/render/input_bridge.h"
#include "render_setup.h"

// SDL's video start-up reaches D-Bus, which keeps one buffer until exit; not ours to free.
extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer finds this hook by its plain C name, so it has to stay outside the namespaces. The
// text holds one pattern per line, and a leak is dropped when a frame of its allocation stack
// matches.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace sr {
namespace {

// Records each pause notice in order, so a test can check that none came twice as well as what
// they said.
class PauseProbe : public Component {
 public:
  std::vector<bool> calls;
  void onAppPause(bool paused) override { calls.push_back(paused); }
};

// Events go through two stages: push only queues them, and nothing reaches the bridge or the world
// until pump. gtest builds a new fixture for each test, so no held key or finger carries over.
class InputBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Empties the queue, so that the first pump hands over only what the test pushed.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    bridge.setWindowSizes(640, 360, 1280, 720);  // a high-density display: 2 pixels per unit
  }
  void TearDown() override { SDL_Quit(); }
  // SDL copies the event, so the parameter may die here. A failed ASSERT leaves only this helper;
  // the calling test goes on.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Everything queued is handled before the single frame, so events pushed together count as
  // simultaneous. Presses and releases show as edges after the pump that brought them and are gone
  // after the next one.
  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) bridge.handle(e, world);
    world.frame(1.0 / 60.0);
  }
  // Fills in the scancode but no key symbol, so a bridge that went by the keyboard layout would
  // fail these tests.
  static SDL_Event key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
  }
  static SDL_Event window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
  }
  World world;
  InputBridge bridge;
};

TEST_F(InputBridgeTest, KeysArriveByPositionAndHoldUntilReleased) {
  push(key(SDL_SCANCODE_P, true));
  push(key(SDL_SCANCODE_KP_PLUS, true));
  push(key(SDL_SCANCODE_LALT, true));
  pump();
  Input& in = world.input();
  EXPECT_TRUE(in.getKeyDown(Key::P));
  EXPECT_TRUE(in.getKey(Key::KeypadPlus));
  EXPECT_TRUE(in.getKey(Key::LeftAlt));
  SDL_Event repeat = key(SDL_SCANCODE_P, true);
  // SDL reports auto-repeat as a further KEYDOWN with this field set and no KEYUP between.
  repeat.key.repeat = 1;
  push(repeat);
  pump();
  EXPECT_FALSE(in.getKeyDown(Key::P));  // auto-repeat is no new press
  EXPECT_TRUE(in.getKey(Key::P));
  push(key(SDL_SCANCODE_P, false));
  pump();
  EXPECT_TRUE(in.getKeyUp(Key::P));
  EXPECT_FALSE(in.getKey(Key::P));
}

TEST_F(InputBridgeTest, KeyTableCoversTheGamesKeys) {
  struct Case {
    SDL_Scancode sc;
    Key key;
  };
  // Checks both ends of the letters and digits. SDL numbers 0 after 9, so an offset counted up
  // from 0 would get the digits wrong. A key outside the table must give Unknown, not a neighbour.
  const Case cases[] = {{SDL_SCANCODE_ESCAPE, Key::Escape},
                        {SDL_SCANCODE_A, Key::A},
                        {SDL_SCANCODE_Z, Key::Z},
                        {SDL_SCANCODE_0, Key::Digit0},
                        {SDL_SCANCODE_9, Key::Digit9},
                        {SDL_SCANCODE_UP, Key::Up},
                        {SDL_SCANCODE_KP_MINUS, Key::KeypadMinus},
                        {SDL_SCANCODE_LCTRL, Key::LeftControl},
                        {SDL_SCANCODE_F5, Key::Unknown}};
  for (const Case& c : cases) EXPECT_EQ(InputBridge::keyForScancode(c.sc), c.key) << SDL_GetScancodeName(c.sc);
}

TEST_F(InputBridgeTest, PointerButtonsPositionAndWheel) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_RIGHT;
  down.button.x = 100;
  down.button.y = 60;
  push(down);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2.0f;
  push(wheel);
  pump();
  Input& in = world.input();
  // Input counts buttons from 0 for left, so SDL's right button, 3, arrives as 1.
  EXPECT_TRUE(in.getMouseButtonDown(1));
  // Drawable pixels from the bottom-left: x 100 * 2, y 720 - 60 * 2.
  EXPECT_EQ(in.mousePosition(), Vec2(200, 600));
  EXPECT_FLOAT_EQ(in.getAxis("Mouse ScrollWheel"), 2 * kScrollStep);
  SDL_Event touchCopy{};
  touchCopy.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks the mouse events it makes up from touches with this id. The finger itself already
  // presses button 0, so taking the copy too would count one touch twice.
  touchCopy.button.which = SDL_TOUCH_MOUSEID;
  touchCopy.button.button = SDL_BUTTON_LEFT;
  push(touchCopy);
  pump();
  EXPECT_FALSE(in.getMouseButton(0));  // SDL's mouse copy of a touch is ignored
  EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputBridgeTest, MovementFeedsTheMouseAxesUpPositive) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 110;
  move.motion.y = 50;
  move.motion.xrel = 10;
  move.motion.yrel = -20;  // moved up on screen
  push(move);
  pump();
  Input& in = world.input();
  // 110 * 2 across, and 720 - 50 * 2 up from the bottom.
  EXPECT_EQ(in.mousePosition(), Vec2(220, 620));
  EXPECT_GT(in.getAxis("Mouse X"), 0);
  EXPECT_GT(in.getAxis("Mouse Y"), 0);
  // The axes are the movement times kPointerAxisScale; positions never add to them.
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 10 * kPointerAxisScale);
  // SDL's yrel grows downwards, so -20 turns into +20. Unlike positions, movement is not
  // multiplied by the 2 pixels per unit.
  EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), 20 * kPointerAxisScale);
}

TEST_F(InputBridgeTest, FirstFingerDrivesThePointerAndEveryFingerIsATouch) {
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  };
  // Finger positions are fractions of the window from its top left: 0.5 * 1280 = 640 and 720 -
  // 0.25 * 720 = 540. SDL's ids 77 and 91 become 0 and 1 in order of arrival.
  push(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
  push(finger(SDL_FINGERDOWN, 91, 0.1f, 0.1f));
  pump();
  Input& in = world.input();
  ASSERT_EQ(in.touches().size(), 2u);
  EXPECT_EQ(in.touches()[0].fingerId, 0);
  EXPECT_EQ(in.touches()[1].fingerId, 1);
  EXPECT_EQ(in.touches()[0].position, Vec2(640, 540));
  EXPECT_TRUE(in.getMouseButtonDown(0));
  EXPECT_EQ(in.mousePosition(), Vec2(640, 540));
  // No dx is filled in, so the axis has to move on the change of position alone: from 640 to 0.6 *
  // 1280 = 768.
  push(finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f));
  pump();
  EXPECT_GT(in.getAxis("Mouse X"), 0);
  EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Moved);
  push(finger(SDL_FINGERUP, 77, 0.6f, 0.25f));
  pump();
  EXPECT_TRUE(in.getMouseButtonUp(0));
  push(finger(SDL_FINGERUP, 91, 0.1f, 0.1f));
  pump();
  // A frame without events, in which the lifted finger drops out of the list.
  pump();
  EXPECT_TRUE(in.touches().empty());
}

TEST_F(InputBridgeTest, GamepadAxesAndButtonsFeedThePadControls) {
  auto axis = [](SDL_GameControllerAxis a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = v;
    return e;
  };
  push(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
  push(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384));
  push(axis(SDL_CONTROLLER_AXIS_LEFTX, -32767));
  // SDL's stick axis is negative when pushed forward, while LeftStickUp and GamepadMoveY are
  // positive.
  push(axis(SDL_CONTROLLER_AXIS_LEFTY, -32767));  // pushed forward
  SDL_Event a{};
  a.type = SDL_CONTROLLERBUTTONDOWN;
  a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  push(a);
  pump();
  Input& in = world.input();
  EXPECT_FLOAT_EQ(in.padLevel(PadControl::RightTrigger), 1.0f);
  EXPECT_NEAR(in.padLevel(PadControl::LeftTrigger), 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(in.padLevel(PadControl::LeftStickLeft), 1.0f);
  EXPECT_FLOAT_EQ(in.padLevel(PadControl::LeftStickRight), 0.0f);
  EXPECT_FLOAT_EQ(in.padLevel(PadControl::LeftStickUp), 1.0f);
  EXPECT_FLOAT_EQ(in.analog("GamepadMoveX"), -1.0f);
  EXPECT_FLOAT_EQ(in.analog("GamepadMoveY"), 1.0f);
  EXPECT_TRUE(in.getPadDown(PadControl::A));
  // 2000 of 32767 is about 0.06, which must read as exactly 0 on both sides of the stick.
  push(axis(SDL_CONTROLLER_AXIS_LEFTX, 2000));  // inside the dead zone
  pump();
  EXPECT_FLOAT_EQ(in.padLevel(PadControl::LeftStickLeft), 0.0f);
  EXPECT_FLOAT_EQ(in.padLevel(PadControl::LeftStickRight), 0.0f);
  EXPECT_TRUE(in.getPad(PadControl::A)) << "held until released";
  EXPECT_FALSE(in.getPadDown(PadControl::A));
}

TEST_F(InputBridgeTest, FocusAndMinimisePauseAndResumeOnceEach) {
  auto* probe = world.createObject("Probe")->addComponent<PauseProbe>();
  push(key(SDL_SCANCODE_W, true));
  pump();
  ASSERT_TRUE(world.input().getKey(Key::W));
  // Two reasons to pause arrive in one frame, yet the probe may hear of only one pause. Restoring
  // the window lifts one reason; the world resumes once focus is back too.
  push(window(SDL_WINDOWEVENT_FOCUS_LOST));
  push(window(SDL_WINDOWEVENT_MINIMIZED));
  pump();
  EXPECT_TRUE(world.appPaused());
  EXPECT_FALSE(world.input().getKey(Key::W));  // nothing stays held while away
  push(window(SDL_WINDOWEVENT_RESTORED));
  pump();
  EXPECT_TRUE(world.appPaused());  // still without focus
  push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
  pump();
  EXPECT_FALSE(world.appPaused());
  EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
}

TEST_F(InputBridgeTest, ClosingTheWindowQuits) {
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  pump();
  EXPECT_TRUE(world.quitRequested());
}

}  // namespace
}  // namespace sr
