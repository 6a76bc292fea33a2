/*
 * Connects the scene's sound components to the audio system. A source owns a SoundEmitter and
 * binds it lazily: each start first goes through ensureSystem(), which also installs the callback
 * that copies the public fields into the emitter's settings. Enabling, disabling and destroying a
 * source are passed on to its emitter, while a listener only reports itself to its world's
 * AudioModule.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace sr {

void AudioSource::bind(Binder<AudioSource>& b) {
  b.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("pitch", &AudioSource::pitch)
      .field("spatial", &AudioSource::spatial)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance);
  b.op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop)
      .op("PlayOneShot", static_cast<void (AudioSource::*)(const Ref<AudioClip>&)>(&AudioSource::PlayOneShot));
}

// Binds the emitter once: the world's own module comes first, then the newest live system. False
// means nothing was bound, so the next call tries again.
bool AudioSource::ensureSystem() {
  if (emitter_.system()) return true;
  AudioSystem* system = nullptr;
  if (World* w = object().world()) {
    if (AudioModule* m = AudioModule::of(*w)) system = &m->system();
  }
  if (!system) system = AudioSystem::current();
  if (!system) {
    // Static, so the whole process gets one line and not one per source.
    static bool warned = false;
    if (!warned) Log::warning("audio: no audio system is running; sources stay silent");
    warned = true;
    return false;
  }
  emitter_.setSystem(system);
  // Captures this, so a source must stay at its address once bound.
  emitter_.pull = [this](SoundEmitter& e) { pullSettings(e); };
  return true;
}

void AudioSource::pullSettings(SoundEmitter& e) {
  e.settings.volume = volume;
  e.settings.pitch = pitch;
  e.settings.loop = loop;
  e.settings.spatial = spatial;
  e.settings.minDistance = minDistance;
  e.settings.maxDistance = maxDistance;
  if (objectPtr()) e.settings.position = object().position();
}

void AudioSource::Play() {
  if (!isActiveAndEnabled() || !ensureSystem()) return;
  emitter_.play(clip.tryGet());
}

void AudioSource::Stop() { emitter_.stop(); }

void AudioSource::PlayOneShot(const Ref<AudioClip>& c) { PlayOneShot(c.tryGet(), 1.0f); }

void AudioSource::PlayOneShot(const AudioClip* c, float volumeScale) {
  // Checked before the clip, so a disabled source ignores a null clip without a warning.
  if (!isActiveAndEnabled() || !ensureSystem()) return;
  if (!c) {
    Log::warning("audio: PlayOneShot on " + object().name() + " was given no clip");
    return;
  }
  emitter_.playOneShot(c, volumeScale);
}

bool AudioSource::isPlaying() const { return emitter_.isPlaying(); }

// A failed try here is not final; Play() and PlayOneShot() try again.
void AudioSource::onCreated() { ensureSystem(); }

void AudioSource::onEnabled() {
  emitter_.setEnabled(true);
  if (playOnAwake && clip) Play();
}

void AudioSource::onDisabled() { emitter_.setEnabled(false); }

void AudioSource::onDestroyed() {
  // Stops while the system is still bound, since voices are ended through it.
  emitter_.stop();
  emitter_.setSystem(nullptr);
}

void AudioListener::bind(Binder<AudioListener>& /*b*/) {}

void AudioListener::setVolume(float v) { AudioSystem::setVolume(v); }

float AudioListener::volume() { return AudioSystem::volume(); }

// Unlike a source, a listener has no fallback to AudioSystem::current(): with no world or module
// it is not registered.
void AudioListener::onEnabled() {
  if (World* w = object().world()) {
    if (AudioModule* m = AudioModule::of(*w)) m->listenerEnabled(this);
  }
}

void AudioListener::onDisabled() {
  if (World* w = object().world()) {
    if (AudioModule* m = AudioModule::of(*w)) m->listenerDisabled(this);
  }
}

void registerAudioTypes(Registry& registry) {
  registry.registerModule("audio", [](Registry& r) {
    r.add<AudioSource>("AudioSource");
    r.add<AudioListener>("AudioListener");
  });
}

}  // namespace sr
