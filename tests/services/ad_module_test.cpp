#include <gtest/gtest.h>

#include <thread>

#include "engine/core/world.h"
#include "engine/services/ad_module.h"

namespace sr {
namespace {

// The engine's own frame loop drives the networks: a load asked for at one
// frame answers 0.5 s of virtual real time later, and its hand-over to the
// main loop runs inside the frame that released it.
TEST(AdServicesModule, WorldFramesDriveTheNetworks) {
  World world;
  auto ads = std::make_shared<AdServices>(world.mainQueue());
  ads->install();
  world.addModule(std::make_shared<AdServicesModule>(world, ads));

  std::uint64_t loadedFrame = 0;
  std::thread::id handOverThread;
  InterstitialAd::load("u", {}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) {
    ASSERT_TRUE(ad);
    AdEventExecutor::runOnMainLoop([&] {
      loadedFrame = world.clock().frameCount;
      handOverThread = std::this_thread::get_id();
    });
  });
  for (int i = 0; i < 40 && loadedFrame == 0; ++i) world.frame(1.0 / 60.0);
  EXPECT_EQ(loadedFrame, 30u);  // 30 frames of 1/60 s
  EXPECT_EQ(handOverThread, std::this_thread::get_id());
}

}  // namespace
}  // namespace sr
