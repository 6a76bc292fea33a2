#pragma once
// Once a frame, asks the address openers the device started how they ended,
// so a failure reaches the game on the main loop.
#include "engine/core/world.h"
#include "engine/services/device.h"

namespace sr {

class DeviceModule final : public EngineModule {
 public:
  void frameStart() override { Device::pollOpenedAddresses(); }
};

}  // namespace sr
