/*
 * Passes voice requests on to an output backend, and keeps the listener state and the number of
 * starts per clip. update() refreshes the attached emitters, then places the listener, then
 * advances the output, so the output moves on with this frame's settings. The volume and the list
 * of live systems belong to the whole process; a system enters the list when it is constructed and
 * leaves it when destroyed.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <atomic>

#include "engine/audio/audio_clip.h"
#include "engine/audio/null_backend.h"
#include "engine/audio/openal_backend.h"
#include "engine/audio/sound_emitter.h"
#include "engine/core/log.h"

namespace sr {

namespace {

std::atomic<float> g_volume{1.0f};
// Made on first use and kept in order of creation, which is why current() can take the last entry
// as the newest.
std::vector<AudioSystem*>& liveSystems() {
  static std::vector<AudioSystem*> systems;
  return systems;
}

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<NullBackend>();
  listener_.volume = volume();
  backend_->setListener(listener_);
  liveSystems().push_back(this);
}

AudioSystem::~AudioSystem() {
  // systemGone() must not call detach(), since that would change the vector this loop is walking.
  for (SoundEmitter* e : emitters_) e->systemGone();
  backend_->stopAll();
  std::erase(liveSystems(), this);
}

std::unique_ptr<AudioSystem> AudioSystem::create(bool headless) {
  if (headless) return std::make_unique<AudioSystem>(std::make_unique<NullBackend>());
  std::string why;
  if (auto al = OpenALBackend::open(&why)) return std::make_unique<AudioSystem>(std::move(al));
  Log::warning("audio: " + why + "; sound runs silent");
  return std::make_unique<AudioSystem>(std::make_unique<NullBackend>());
}

AudioSystem* AudioSystem::current() { return liveSystems().empty() ? nullptr : liveSystems().back(); }

bool AudioSystem::isNull() const { return dynamic_cast<const NullBackend*>(backend_.get()) != nullptr; }

VoiceId AudioSystem::start(const AudioClip& clip, const VoiceParams& params) {
  auto owned = clip.shared();
  // A clip that no shared_ptr owns, or one with no frames yet, gives 0 and is not counted as a
  // start.
  if (!owned || clip.frames() == 0) return 0;
  // Counted even when the output has no room: the game asked for the sound.
  ++totals_[clip.name()];
  return backend_->start(std::move(owned), params);
}

void AudioSystem::stop(VoiceId voice) {
  if (voice) backend_->stop(voice);
}

void AudioSystem::setParams(VoiceId voice, const VoiceParams& params) {
  if (voice) backend_->setParams(voice, params);
}

bool AudioSystem::isPlaying(VoiceId voice) const { return voice && backend_->isPlaying(voice); }

void AudioSystem::setVolume(float v) {
  const float clamped = v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f);  // NaN counts as silence
  g_volume.store(clamped);
  // Applied at once, not at the next frame: a mute press silences now.
  for (AudioSystem* s : liveSystems()) {
    s->listener_.volume = clamped;
    s->backend_->setListener(s->listener_);
  }
}

float AudioSystem::volume() { return g_volume.load(); }

// Only stores the pose; the backend receives it with the next setListener() call, normally in
// update(). Forward is the object's local +Z and up its +Y, so an identity rotation gives (0, 0,
// 1) and (0, 1, 0).
void AudioSystem::setListenerPose(const Vec3& position, const Quat& rotation) {
  listener_.position = position;
  listener_.forward = rotation * Vec3(0, 0, 1);
  listener_.up = rotation * Vec3(0, 1, 0);
}

void AudioSystem::update(double realSeconds) {
  // Copy: an emitter may detach itself while it is brought up to date.
  const std::vector<SoundEmitter*> emitters = emitters_;
  for (SoundEmitter* e : emitters) {
    // The copy can still hold an emitter that an earlier refresh() detached, so each one is looked
    // up in the current list before it is touched.
    if (std::find(emitters_.begin(), emitters_.end(), e) != emitters_.end()) e->refresh();
  }
  listener_.volume = volume();
  backend_->setListener(listener_);
  backend_->advance(realSeconds);
}

// With 5 starts at the mark and 7 now the answer is 2. A clip that had not started by the mark
// counts from 0.
int AudioSystem::startCount(std::string_view clip) const {
  return totalStartCount(clip) - [&] {
    auto it = atMark_.find(clip);
    return it == atMark_.end() ? 0 : it->second;
  }();
}

int AudioSystem::totalStartCount(std::string_view clip) const {
  auto it = totals_.find(clip);
  return it == totals_.end() ? 0 : it->second;
}

// Takes a snapshot and leaves totals_ running, so totalStartCount() is not affected by marks.
void AudioSystem::mark() { atMark_ = totals_; }

std::map<std::string, int, std::less<>> AudioSystem::startCounts() const {
  std::map<std::string, int, std::less<>> out;
  for (const auto& [name, n] : totals_) {
    const int since = startCount(name);
    if (since > 0) out[name] = since;
  }
  return out;
}

// A second attach of the same emitter adds nothing, so update() refreshes it once per frame.
void AudioSystem::attach(SoundEmitter* emitter) {
  if (std::find(emitters_.begin(), emitters_.end(), emitter) == emitters_.end()) emitters_.push_back(emitter);
}

void AudioSystem::detach(SoundEmitter* emitter) { std::erase(emitters_, emitter); }

}  // namespace sr
