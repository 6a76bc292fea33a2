// A link that does not open says so in the window, whichever screen pressed it.
#include <gtest/gtest.h>

#include "engine/services/device.h"
#include "engine/services/device_module.h"
#include "engine/ui/graphic.h"
#include "game/frontend/LinkNotice.h"
#include "game/frontend/MainMenuButtonHandler.h"
#include "game/frontend/MainMenuDialogs.h"
#include "game/frontend/menu_calls.h"
#include "game/gameplay/GameController.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Presses links through the real menu and gameplay handlers and through Device::openURL, while a
// fake process launcher stands in for xdg-open. The launcher records the address and hands back a
// poll that answers with xdgOpenStatus, so a test decides how the opening ends and then reads the
// notice's panel. launch() has to run before shown() and detail(), because the panel they look up
// comes with the first scene. Device is shared by the whole process, so the fixture resets it on
// the way in and on the way out.
struct LinkNoticeWorld : GameWorld {
  std::optional<int> xdgOpenStatus;  // how the next xdg-open ends; nothing: still running
  // The last argument of each launch, which is the address; a launcher set later by a test does
  // not write here.
  std::vector<std::string> opened;

  LinkNoticeWorld() {
    Device::reset();
    Device::configure(DeviceSettings{"io.sirenroute.game", "Siren Route", RuntimePlatform::Desktop});
    // The launcher and the poll it returns both hold a pointer to this fixture, so neither may be
    // called after the fixture is gone.
    Device::setLauncher(ProcessLauncher{nullptr, nullptr, [this](const std::vector<std::string>& argv) -> ExitPoll {
                                          opened.push_back(argv.back());
                                          // The status is read when polled, not when launched, so
                                          // a test may set it before or after the press.
                                          return [this] { return xdgOpenStatus; };
                                        }});
    world.addModule(std::make_shared<DeviceModule>());
  }
  ~LinkNoticeWorld() override { Device::reset(); }

  // The shipped first scene (where the notice lives) on to the main menu.
  void launch() {
    ASSERT_TRUE(loadShipped("Splash"));
    advance(1.5);
    ASSERT_EQ(world.sceneName(), "MainMenu");
    ASSERT_NE(LinkNotice::current(), nullptr);
  }
  // Asks for activeInHierarchy, so a panel under a switched-off parent counts as hidden too.
  bool shown() { return find("LinkNotice/Panel")->activeInHierarchy(); }
  std::string detail() { return find("LinkNotice/Panel/Detail")->getComponent<Text>()->text; }
};

TEST_F(LinkNoticeWorld, AnAddressNoBrowserOpenedIsShownForFiveRealSeconds) {
  launch();
  EXPECT_FALSE(shown());
  xdgOpenStatus = 3;  // xdg-open: no method available
  world.find<MainMenuButtonHandler>()->PrivacyPolicy();
  // The press reaches the launcher at once; the notice needs the next frame, when the exit status
  // is seen.
  EXPECT_EQ(opened, (std::vector<std::string>{menu::links().privacyPolicy}));
  frames(1);
  ASSERT_TRUE(shown());
  EXPECT_EQ(find("LinkNotice/Panel/Title")->getComponent<Text>()->text, "Could not open the link");
  EXPECT_EQ(detail(), "No browser or store app opened it:\n" + menu::links().privacyPolicy);
  // A dialog's 0.001 does not keep it up for an hour and a half.
  world.setTimeScale(0.001);
  // The notice counts real seconds: 4.8 is short of five, and the further 0.3 makes 5.1. On game
  // time at 0.001 it would still be up.
  advance(4.8);
  EXPECT_TRUE(shown());
  advance(0.3);
  EXPECT_FALSE(shown());
}

// The steps build on each other. The notice raised by the second one stays up, so the later ones
// check only that its text was replaced.
TEST_F(LinkNoticeWorld, EachWayOfNotOpeningHasItsMessageAndAnOpenedLinkNone) {
  launch();
  xdgOpenStatus = 0;
  world.find<MainMenuButtonHandler>()->moreAppsButtonPressed();
  frames(2);
  EXPECT_FALSE(shown()) << "opened";

  // An empty ExitPoll says that no opener could be started. There is nothing to wait for, so the
  // notice is up without a frame in between.
  Device::setLauncher(ProcessLauncher{nullptr, nullptr, [](const std::vector<std::string>&) { return ExitPoll{}; }});
  world.find<MainMenuButtonHandler>()->rateUsButtonPressed();
  EXPECT_TRUE(shown());
  EXPECT_EQ(detail(), "Nothing here opens links (install xdg-utils):\nhttps://sirenroute.io/");

  DeviceSettings odd = Device::settings();
  odd.identifier = "not a package";
  Device::configure(odd);
  menu::open(menu::storePageAddress());
  EXPECT_EQ(detail(), "This build has no store page to open");

  Device::openURL("javascript:alert(1)");
  EXPECT_EQ(detail(), "It is not a web or store address:\njavascript:alert(1)");
  const std::string longAddress = "https://example.com/" + std::string(100, 'a');
  // Swapping "https" for "ftp" makes an address of 118 characters with a scheme that is refused.
  // The notice keeps 69 of them (18 up to the slash, then 51 times "a") and adds three dots, which
  // gives the 72 counted below.
  Device::openURL(std::string("ftp") + longAddress.substr(5));
  EXPECT_EQ(detail().size(), std::string("It is not a web or store address:\n").size() + 72) << "one line";
  EXPECT_TRUE(detail().ends_with("aaa...")) << detail();
}

// The notice is kept across scenes: the gameplay scene's links reach it too.
TEST_F(LinkNoticeWorld, TheNoticeOfTheFirstSceneServesLaterScenes) {
  launch();
  ASSERT_TRUE(loadShipped("GamePlay"));
  frames(2);
  ASSERT_NE(LinkNotice::current(), nullptr);
  // Another non-zero status than the 3 used above, with the same message expected.
  xdgOpenStatus = 4;
  auto* gc = world.find<GameController>(true);
  ASSERT_NE(gc, nullptr);
  gc->Crossadpromotionlinkgp();
  frames(1);
  EXPECT_TRUE(shown());
  // Must hold before opened[0] is read below; the expected text is built from the recorded
  // address, so the test does not depend on which page the button opens.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(detail(), "No browser or store app opened it:\n" + opened[0]);
}

}  // namespace
}  // namespace sr::test
