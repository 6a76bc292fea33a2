// The on-screen driving controls and joystick, pressed through the user
// interface's pointer events as a player would.
#include "engine/physics/drive_controls.h"
#include "engine/ui/ui.h"
#include "physics_fixture.h"

namespace sr::test {
namespace {

// Builds a canvas of driving controls, feeds it pointer positions and button states, and reads
// back the named analog inputs that result. press(), moveTo() and release() each change the
// world's input and then run one frame so that the controls can react. Two of the tests go one
// step further and check that the analogs move a car or a character. The choice between arrows and
// wheel comes from DrivingSettings, a shared instance, not from the fixture.
struct DriveControlsTest : PhysicsWorld {
  DriveControlsTest() {
    registerUiTypes(Registry::instance());
    world.addModule(makeUiEventModule(world));
    canvasObject = world.createObject("VCX Car Controls C");
    canvasObject->addComponent<Canvas>();
    controls = canvasObject->addComponent<DrivingControls>();
    arrows = world.createObject("ArrowSteering", canvasObject);
    wheels = world.createObject("WheelSteering", canvasObject);
    controls->arrowSteeringGroup = arrows;
    controls->steeringWheelGroup = wheels;
    gas = control("Gas", canvasObject, Vec2(1100, 50), DriveAction::Throttle);
    left = control("Left", arrows, Vec2(50, 50), DriveAction::SteerLeft);
    right = control("Right", arrows, Vec2(200, 50), DriveAction::SteerRight);
    SceneObject* w = element("Wheel", wheels, Vec2(200, 200), Vec2(200, 200));
    // With the pivot in the middle, the same anchored position now places the centre: the wheel
    // spans 100 to 300 on both axes instead of 200 to 400.
    w->getComponent<RectTransform>()->pivot = Vec2(0.5f);  // turns about its middle
    w->addComponent<Button>();
    wheel = w->addComponent<SteeringWheel>();
  }
  SceneObject* element(const std::string& name, SceneObject* parent, Vec2 corner, Vec2 size) {
    SceneObject* o = world.createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    // Zero anchors and pivot make corner the lower left corner. Gas at (1100, 50) with size 100
    // therefore has its middle at (1150, 100), where the tests press.
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0.0f);
    rt->anchoredPosition = corner;
    rt->sizeDelta = size;
    o->addComponent<Image>();
    return o;
  }
  SceneObject* control(const std::string& name, SceneObject* parent, Vec2 corner, DriveAction action) {
    SceneObject* o = element(name, parent, corner, Vec2(100, 100));
    o->addComponent<Button>();
    o->addComponent<DriveButton>()->action = action;
    return o;
  }
  void press(Vec2 p) {
    // The position goes in before the button, so the press lands at p and not where the pointer
    // was last.
    world.input().feedPointerPosition(p);
    world.input().feedPointerButton(0, true);
    world.frame(1.0 / 60);
  }
  void moveTo(Vec2 p) {
    world.input().feedPointerPosition(p);
    world.frame(1.0 / 60);
  }
  void release() {
    world.input().feedPointerButton(0, false);
    world.frame(1.0 / 60);
  }
  float analog(const char* name) { return world.input().analog(name); }

  SceneObject* canvasObject;
  SceneObject* arrows;
  SceneObject* wheels;
  DrivingControls* controls;
  SceneObject* gas;
  SceneObject* left;
  SceneObject* right;
  SteeringWheel* wheel;
};

TEST_F(DriveControlsTest, HoldingTheGasDrivesTheCar) {
  SceneObject* ground = make("ground", Vec3(0, -0.5f, 0));
  box(ground, Vec3(500, 1, 500));
  SceneObject* car = make("car", Vec3(0, 1.0f, 0));
  body(car);
  SceneObject* shell = world.createObject("shell", car);
  box(shell, Vec3(1.8f, 0.9f, 4.2f))->center = Vec3(0, 0.35f, 0);
  car->addComponent<VehicleController>();
  // The car drops from its starting height and settles first, so the distance checked below comes
  // from the throttle.
  run(1.0);
  press(Vec2(1150, 100));
  EXPECT_EQ(analog("ScreenThrottle"), 1.0f);
  run(2.0);  // held all along
  EXPECT_GT(car->position().z, 3.0f);
  release();
  world.frame(1.0 / 60);
  EXPECT_EQ(analog("ScreenThrottle"), 0.0f);
}

TEST_F(DriveControlsTest, ArrowsSteerUnlessTheWheelIsChosen) {
  // The groups are checked after a frame, which gives the controls a chance to apply the setting.
  frames(1);
  EXPECT_TRUE(arrows->activeSelf());
  EXPECT_FALSE(wheels->activeSelf());
  // The arrows are pressed like keys: their own analog, which the vehicle ramps.
  press(Vec2(250, 100));
  world.frame(1.0 / 60);
  EXPECT_EQ(analog("ScreenArrowSteer"), 1.0f);
  EXPECT_EQ(analog("ScreenSteer"), 0.0f);
  release();
  // The middle of Left, which spans 50 to 150; the earlier press at x = 250 was the middle of
  // Right.
  press(Vec2(100, 100));
  world.frame(1.0 / 60);
  EXPECT_EQ(analog("ScreenArrowSteer"), -1.0f);
  release();
  world.frame(1.0 / 60);
  EXPECT_EQ(analog("ScreenArrowSteer"), 0.0f);

  DrivingSettings::instance().useSteeringWheel = true;
  frames(2);
  EXPECT_FALSE(arrows->activeSelf());
  EXPECT_TRUE(wheels->activeSelf());
  // Wheel centre (200, 200): drag from the top round to the right, a quarter turn clockwise.
  press(Vec2(200, 290));
  for (int i = 1; i <= 9; ++i) {
    // Sine on x and cosine on y make the angle grow clockwise from the top. The ninth step, 90
    // degrees, ends at (290, 200).
    float a = glm::radians(10.0f * static_cast<float>(i));
    moveTo(Vec2(200 + 90 * std::sin(a), 200 + 90 * std::cos(a)));
  }
  world.frame(1.0 / 60);
  EXPECT_NEAR(wheel->angle(), 90.0f, 1.0f);
  EXPECT_NEAR(analog("ScreenSteer"), 0.25f, 0.01f);
  // Positive z angles turn counterclockwise, so 90 degrees clockwise reads as 270.
  EXPECT_NEAR(wheel->object().localEulerAngles().z, 270.0f, 1.0f);  // drawn turned clockwise
  release();
  run(0.5);
  // The wheel must be back at exactly zero within half a second, not just close to it.
  EXPECT_EQ(wheel->angle(), 0.0f);
  EXPECT_EQ(analog("ScreenSteer"), 0.0f);
}

TEST_F(DriveControlsTest, HidingTheCanvasReleasesEverything) {
  press(Vec2(1150, 100));
  EXPECT_EQ(analog("ScreenThrottle"), 1.0f);
  canvasObject->setActive(false);
  // No frame runs after the canvas is hidden, so deactivation itself has to clear the analog.
  EXPECT_EQ(analog("ScreenThrottle"), 0.0f);
  release();
}

TEST_F(DriveControlsTest, JoystickWalksTheCharacter) {
  SceneObject* ground = make("ground", Vec3(0, -0.5f, 0));
  box(ground, Vec3(100, 1, 100));
  SceneObject* player = make("Player", Vec3(0, 0, 0), "PlayerCollider");
  player->addComponent<CharacterController>();
  SceneObject* pad = element("Joystick", canvasObject, Vec2(400, 100), Vec2(200, 200));
  pad->addComponent<Button>();
  auto* stick = pad->addComponent<OnScreenJoystick>();
  // The pad spans (400, 100) to (600, 300), so this is 80 above its centre. The value is expected
  // to be held at 1.
  press(Vec2(500, 280));  // straight up, beyond the radius
  EXPECT_NEAR(stick->value().y, 1.0f, 1e-4f);
  run(1.0);
  EXPECT_GT(player->position().z, 2.0f);
  release();
  EXPECT_EQ(analog("ScreenMoveY"), 0.0f);
}

}  // namespace
}  // namespace sr::test
