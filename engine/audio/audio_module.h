#pragma once
// The audio engine module: owns the audio system for a world, keeps the
// listener on the active AudioListener and moves the output on each frame.
#include <memory>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace sr {

class AudioListener;

class AudioModule : public EngineModule {
 public:
  AudioModule(World& world, std::unique_ptr<AudioSystem> system);

  // Adds a module to the world (headless: null output; else the device, or
  // null when there is none) and returns it.
  static AudioModule& install(World& world, bool headless);
  // The module of the world, or nullptr.
  static AudioModule* of(const World& world);

  AudioSystem& system() { return *system_; }

  // Step 8: listener pose from the newest enabled listener, voices in step,
  // output moved on by this frame's real time.
  void motionPhase(double dt) override;

  void listenerEnabled(AudioListener* listener);
  void listenerDisabled(AudioListener* listener);

 private:
  World& world_;
  std::unique_ptr<AudioSystem> system_;
  std::vector<Ref<AudioListener>> listeners_;
};

}  // namespace sr
