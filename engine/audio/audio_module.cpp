#include "engine/audio/audio_module.h"

#include <algorithm>

#include "engine/audio/audio_source.h"

namespace sr {

AudioModule::AudioModule(World& world, std::unique_ptr<AudioSystem> system)
    : world_(world), system_(std::move(system)) {
  if (!system_) system_ = AudioSystem::create(true);
}

AudioModule& AudioModule::install(World& world, bool headless) {
  auto m = std::make_shared<AudioModule>(world, AudioSystem::create(headless));
  AudioModule& ref = *m;
  world.addModule(std::move(m));
  return ref;
}

AudioModule* AudioModule::of(const World& world) { return world.module<AudioModule>(); }

void AudioModule::listenerEnabled(AudioListener* listener) {
  listenerDisabled(listener);
  listeners_.emplace_back(listener);
}

void AudioModule::listenerDisabled(AudioListener* listener) {
  std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r.live() || r.tryGet() == listener; });
}

void AudioModule::motionPhase(double /*dt*/) {
  // The newest enabled listener wins, as when a camera is switched on over another.
  std::erase_if(listeners_, [](const Ref<AudioListener>& r) { return !r.live(); });
  if (!listeners_.empty()) {
    const SceneObject& o = listeners_.back()->object();
    system_->setListenerPose(o.position(), o.rotation());
  }
  // Sound runs on real time: pausing the game (a tiny time scale) does not slow the music.
  system_->update(world_.clock().unscaledDelta);
}

}  // namespace sr
