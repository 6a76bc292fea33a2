/*
 * Drives one source's voices on an AudioSystem: one main voice and a list of one-shots, both held
 * only as voice ids. play starts a clip or parks it in waiting_; refresh later starts the parked
 * clip, forgets finished voices and pushes fresh settings to the rest. The ids mean something only
 * to the system that issued them, so they are cleared whenever system_ changes.
 */
#include "engine/audio/sound_emitter.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"

namespace sr {

SoundEmitter::SoundEmitter(AudioSystem* system) { setSystem(system); }

SoundEmitter::~SoundEmitter() { setSystem(nullptr); }

void SoundEmitter::setSystem(AudioSystem* system) {
  if (system == system_) return;
  // Must run while system_ still points at the system that issued the ids.
  stop();
  if (system_) system_->detach(this);
  system_ = system;
  if (system_) system_->attach(this);
}

void SoundEmitter::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled_) stop();
}

VoiceParams SoundEmitter::paramsFor(float scale, bool loop) const {
  VoiceParams p;
  // Each factor is clamped before multiplying; otherwise volume -0.5 and scale -1 would give an
  // audible gain of 0.5.
  p.gain = std::max(0.0f, settings.volume) * std::max(0.0f, scale);
  p.pitch = settings.pitch;
  p.loop = loop;
  p.spatial = settings.spatial;
  p.position = settings.position;
  p.minDistance = settings.minDistance;
  p.maxDistance = settings.maxDistance;
  return p;
}

bool SoundEmitter::play(const AudioClip* clip) {
  if (!enabled_ || !system_ || !clip) return false;
  if (pull) pull(*this);
  system_->stop(main_);
  main_ = 0;
  waiting_.reset();
  if (!clip->ready() && system_->makeMissing) system_->makeMissing(*clip);
  if (!clip->ready()) {
    // Shared ownership keeps the clip alive until refresh can start it, so true here means queued,
    // not sounding.
    waiting_ = clip->shared();
    return waiting_ != nullptr;
  }
  main_ = system_->start(*clip, paramsFor(1.0f, settings.loop));
  return main_ != 0;
}

bool SoundEmitter::playOneShot(const AudioClip* clip, float volumeScale) {
  if (!enabled_ || !system_ || !clip) return false;
  if (!clip->ready() && system_->makeMissing) system_->makeMissing(*clip);
  if (!clip->ready()) return false;
  if (pull) pull(*this);
  const VoiceId v = system_->start(*clip, paramsFor(volumeScale, false));
  // The scale is kept so refresh can reapply it when the volume changes: scale 0.5 at volume 0.8
  // gives gain 0.4.
  if (v) oneShots_.push_back({v, volumeScale});
  return v != 0;
}

void SoundEmitter::stop() {
  if (system_) {
    system_->stop(main_);
    for (const OneShot& o : oneShots_) system_->stop(o.voice);
  }
  main_ = 0;
  waiting_.reset();
  oneShots_.clear();
}

bool SoundEmitter::mainPlaying() const { return system_ && (waiting_ || system_->isPlaying(main_)); }

int SoundEmitter::oneShotsPlaying() const {
  if (!system_) return 0;
  return static_cast<int>(
      std::count_if(oneShots_.begin(), oneShots_.end(), [&](const OneShot& o) { return system_->isPlaying(o.voice); }));
}

bool SoundEmitter::isPlaying() const { return mainPlaying() || oneShotsPlaying() > 0; }

void SoundEmitter::prune() {
  if (!system_) return;
  if (main_ && !system_->isPlaying(main_)) main_ = 0;
  std::erase_if(oneShots_, [&](const OneShot& o) { return !system_->isPlaying(o.voice); });
}

void SoundEmitter::refresh() {
  if (waiting_ && waiting_->ready() && system_) {
    // Moving empties waiting_, so the clip is tried once even if start returns 0.
    auto clip = std::move(waiting_);
    if (pull) pull(*this);
    main_ = system_->start(*clip, paramsFor(1.0f, settings.loop));
  }
  prune();
  if (system_ && (main_ || !oneShots_.empty())) {
    if (pull) pull(*this);
    system_->setParams(main_, paramsFor(1.0f, settings.loop));
    for (const OneShot& o : oneShots_) system_->setParams(o.voice, paramsFor(o.scale, false));
  }
}

// Makes no call into the dying system. With system_ null, the destructor's setSystem(nullptr)
// returns early.
void SoundEmitter::systemGone() {
  system_ = nullptr;
  main_ = 0;
  waiting_.reset();
  oneShots_.clear();
}

}  // namespace sr
