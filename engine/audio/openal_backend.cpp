/*
 * Plays clips on an OpenAL device, one source per voice. start() gets the clip's buffer from a
 * cache keyed by clip id, takes a source from the free pool or generates one, applies the
 * parameters and plays it. stop() and advance() hand sources back to the pool through release(),
 * so they are reused and deleted just in the destructor. advance() needs regular calls, since
 * finished voices keep their source until it reaps them.
 */
#include "engine/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace sr {

namespace {

// Device sources are a limited resource; OpenAL Soft gives 256 by default
// and we keep some for whoever else shares the device.
constexpr int kMaxSources = 128;

// The engine's space has z forward (left-handed); OpenAL's looks down -z.
void toAl(const Vec3& v, ALfloat out[3]) {
  // Negating z switches handedness: (1, 2, 3) becomes (1, 2, -3). Positions and directions must
  // both pass through here, or front and back would disagree.
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

}  // namespace

// Returns null on failure after undoing what was already opened, and fills `why` when given. A
// null device name asks OpenAL for the default device.
std::unique_ptr<OpenALBackend> OpenALBackend::open(std::string* why, const char* deviceName) {
  ALCdevice* device = alcOpenDevice(deviceName);
  if (!device) {
    if (why) *why = "no audio device could be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    if (why) *why = "the audio device refused a context";
    return nullptr;
  }
  std::unique_ptr<OpenALBackend> b(new OpenALBackend());
  b->device_ = device;
  b->context_ = context;
  if (const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER)) b->deviceName_ = n;
  // With a rolloff factor of 1 this model gives the same curve as distanceGain() in the software
  // mixer.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alListenerf(AL_GAIN, 1.0f);
  return b;
}

OpenALBackend::~OpenALBackend() {
  if (!context_) return;
  // OpenAL calls act on the current context, so this one has to be current before its sources and
  // buffers are deleted.
  alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
  for (auto& [id, v] : voices_) {
    alSourceStop(v.source);
    // A buffer still attached to a source cannot be deleted, so sources let go of theirs first.
    alSourcei(v.source, AL_BUFFER, 0);
    freeSources_.push_back(v.source);
  }
  voices_.clear();
  for (ALuint s : freeSources_) alDeleteSources(1, &s);
  for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b.buffer);
  // The context is made non-current before it is destroyed, and the device closes last, because
  // OpenAL will not close a device that still has a context.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenALBackend::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = buffers_.find(clip->id());
  if (it != buffers_.end()) return it->second.buffer;
  // Clears any earlier error, so the check below reports on these calls alone.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  const auto bytes = static_cast<ALsizei>(clip->samples().size() * sizeof(std::int16_t));
  alBufferData(buffer, format, clip->samples().data(), bytes, clip->sampleRate());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    Log::warning("audio: the device would not take clip '" + clip->name() + "'");
    // start() treats 0 as failure. Nothing is cached, so the next start of this clip tries the
    // upload again.
    return 0;
  }
  buffers_[clip->id()] = Buffer{buffer, clip};
  return buffer;
}

unsigned OpenALBackend::takeSource() {
  if (!freeSources_.empty()) {
    ALuint s = freeSources_.back();
    freeSources_.pop_back();
    return s;
  }
  // The count covers pooled and playing sources together, and it does not drop on release.
  if (sourceCount_ >= kMaxSources) return 0;
  alGetError();
  ALuint s = 0;
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return 0;
  ++sourceCount_;
  return s;
}

void OpenALBackend::release(unsigned source) {
  // Stopping comes first because OpenAL rejects a buffer change on a playing source.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  freeSources_.push_back(source);
}

void OpenALBackend::apply(unsigned source, const AudioClip& clip, const VoiceParams& p) {
  alSourcef(source, AL_GAIN, std::max(0.0f, p.gain));
  alSourcef(source, AL_PITCH, std::clamp(p.pitch, 0.05f, 8.0f));
  alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  // OpenAL does not position stereo buffers, so those take the non-spatial path.
  const bool spatial = p.spatial && clip.channels() == 1;
  // A non-spatial source sits at the origin relative to the listener, so it stays centred as the
  // listener moves; its zero rolloff below switches distance attenuation off.
  alSourcei(source, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
  ALfloat pos[3] = {0, 0, 0};
  if (spatial) toAl(p.position, pos);
  alSourcefv(source, AL_POSITION, pos);
  alSourcef(source, AL_REFERENCE_DISTANCE, std::max(p.minDistance, 1e-3f));
  alSourcef(source, AL_MAX_DISTANCE, std::max(p.maxDistance, p.minDistance));
  alSourcef(source, AL_ROLLOFF_FACTOR, spatial ? 1.0f : 0.0f);
}

VoiceId OpenALBackend::start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
  if (!clip || clip->frames() == 0) return 0;
  const unsigned buffer = bufferFor(clip);
  if (!buffer) return 0;
  unsigned source = takeSource();
  if (!source) {
    // Every device source is busy: reap finished ones and try once more.
    advance(0.0);
    source = takeSource();
    if (!source) return 0;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  // Applied before playback starts, so the first samples already have the right gain, pitch and
  // position.
  apply(source, *clip, params);
  alSourcePlay(source);
  const VoiceId id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  // The voice keeps the clip because setParams() needs its channel count later.
  voices_[id] = Voice{source, std::move(clip)};
  return id;
}

void OpenALBackend::stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // The sound is cut at once, without the fade the software mixer gives.
  release(it->second.source);
  voices_.erase(it);
}

void OpenALBackend::stopAll() {
  for (auto& [id, v] : voices_) release(v.source);
  voices_.clear();
}

void OpenALBackend::setParams(VoiceId voice, const VoiceParams& params) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) apply(it->second.source, *it->second.clip, params);
}

bool OpenALBackend::isPlaying(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  // A looping source does not reach AL_STOPPED by itself, so such a voice lasts until it is
  // stopped or its loop flag is cleared.
  return state == AL_PLAYING || state == AL_PAUSED || state == AL_INITIAL;
}

void OpenALBackend::setListener(const ListenerState& l) {
  ALfloat pos[3];
  toAl(l.position, pos);
  ALfloat fwd[3], up[3];
  toAl(l.forward, fwd);
  toAl(l.up, up);
  // OpenAL expects the forward vector first, then up.
  const ALfloat orientation[6] = {fwd[0], fwd[1], fwd[2], up[0], up[1], up[2]};
  alListenerfv(AL_POSITION, pos);
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, std::clamp(l.volume, 0.0f, 1.0f));
}

// The device plays on its own clock, so the elapsed time is unused; start() relies on this when it
// calls with 0.0 to free sources.
void OpenALBackend::advance(double /*seconds*/) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!isPlaying(it->first)) {
      release(it->second.source);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

int OpenALBackend::playingVoices() const {
  int n = 0;
  // The state is queried for each voice, so one that has finished but is not yet reaped is not
  // counted.
  for (const auto& [id, v] : voices_) n += isPlaying(id) ? 1 : 0;
  return n;
}

}  // namespace sr
