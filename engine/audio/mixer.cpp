/*
 * Renders voices into interleaved stereo blocks. start() appends a voice, and mix() then reads its
 * clip with linear interpolation, ramps its gains from the last block's values to those of
 * targetGains(), and applies the listener volume and clamp to the sum. advance() covers the same
 * time without output, so a caller uses one or the other for a given stretch. stop() just sets a
 * flag; the voice leaves the list in the next mix() of at least one frame, or in the next
 * advance().
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace sr {

// Inverse-distance falloff: the result is lo / d, with d held between lo and hi. With limits 1 and
// 20, distance 4 gives 0.25 and anything past 20 stays at 0.05. The small floor on lo prevents 0 /
// 0, and hi is never below lo, which std::clamp requires.
float distanceGain(float distance, float minDistance, float maxDistance) {
  const float lo = std::max(minDistance, 1e-3f);
  const float hi = std::max(maxDistance, lo);
  const float d = std::clamp(distance, lo, hi);
  return lo / (lo + (d - lo));
}

Mixer::Mixer(int outputRate) : rate_(outputRate > 0 ? outputRate : 44100) {}

VoiceId Mixer::start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
  if (!clip || clip->frames() == 0) return 0;
  Voice v;
  v.id = nextId_++;
  // start() returns 0 when it refuses a clip, so a counter that wraps round skips that value.
  if (nextId_ == 0) nextId_ = 1;
  v.clip = std::move(clip);
  v.params = params;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

Mixer::Voice* Mixer::find(VoiceId voice) {
  for (auto& v : voices_) {
    if (v.id == voice) return &v;
  }
  return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId voice) const {
  for (const auto& v : voices_) {
    if (v.id == voice) return &v;
  }
  return nullptr;
}

void Mixer::stop(VoiceId voice) {
  if (Voice* v = find(voice)) v->stopping = true;
}

void Mixer::stopAll() {
  for (auto& v : voices_) v.stopping = true;
}

void Mixer::setParams(VoiceId voice, const VoiceParams& params) {
  // A stopping voice keeps its old parameters, so its pitch does not jump during the fade.
  if (Voice* v = find(voice); v && !v->stopping) v->params = params;
}

bool Mixer::isPlaying(VoiceId voice) const {
  const Voice* v = find(voice);
  return v && !v->stopping;
}

int Mixer::playingVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.stopping; }));
}

double Mixer::position(VoiceId voice) const {
  const Voice* v = find(voice);
  return v && !v->stopping ? v->pos : -1.0;
}

double Mixer::step(const Voice& v, int outRate) {
  // The result is clip frames per output frame: a 22050 Hz clip at pitch 2 on 44100 Hz output
  // steps by 1.0. The lower limit keeps the step above zero, so a voice keeps moving forward.
  const double pitch = std::clamp(static_cast<double>(v.params.pitch), 0.05, 8.0);
  return pitch * v.clip->sampleRate() / outRate;
}

bool Mixer::moveOn(Voice& v, double advanceBy) {
  const auto n = static_cast<double>(v.clip->frames());
  v.pos += advanceBy;
  if (v.pos < n) return true;
  if (!v.params.loop) return false;
  // One large advance can pass the end several times: frame 950 of 1000 moved by 2100 lands on
  // 3050, which wraps to 50.
  v.pos = std::fmod(v.pos, n);
  return true;
}

void Mixer::targetGains(const Voice& v, float& l, float& r) const {
  const float g = std::max(0.0f, v.params.gain);
  l = r = g;
  // Stereo clips play at plain gain even when marked spatial.
  if (!v.params.spatial || v.clip->channels() != 1) return;
  const Vec3 rel = v.params.position - listener_.position;
  const float d = glm::length(rel);
  const float dg = distanceGain(d, v.params.minDistance, v.params.maxDistance);
  float side = 0.0f;
  // At the listener's own position there is no direction to divide out, so the sound stays
  // centred.
  if (d > 1e-4f) {
    Vec3 right = glm::cross(listener_.up, listener_.forward);
    const float len = glm::length(right);
    if (len > 1e-6f) side = glm::dot(rel / d, right / len);
  }
  // Balance pan that keeps the near ear at full level and lets the far ear
  // drop to 30 %, so a sound straight ahead is as loud as a non-spatial one.
  l = g * dg * (side > 0.0f ? 1.0f - 0.7f * side : 1.0f);
  // For a sound fully to the right, side is 1: the left ear gets 0.3 of the level and the right
  // ear all of it.
  r = g * dg * (side < 0.0f ? 1.0f + 0.7f * side : 1.0f);
}

void Mixer::mix(float* out, std::size_t frames) {
  std::fill(out, out + frames * 2, 0.0f);
  if (frames == 0) return;
  const float inv = 1.0f / static_cast<float>(frames);
  for (auto& v : voices_) {
    float tl = 0.0f, tr = 0.0f;
    if (!v.stopping) targetGains(v, tl, tr);
    if (v.fresh) {
      v.lastL = tl;
      v.lastR = tr;
      v.fresh = false;
    }
    const float dl = (tl - v.lastL) * inv;
    const float dr = (tr - v.lastR) * inv;
    const std::int16_t* data = v.clip->samples().data();
    const std::size_t n = v.clip->frames();
    const bool stereo = v.clip->channels() == 2;
    const double st = step(v, rate_);
    // A stopping voice no longer wraps; if it reaches its end during the fade it simply ends
    // there.
    const bool loop = v.params.loop && !v.stopping;
    float gl = v.lastL, gr = v.lastR;
    double pos = v.pos;
    bool ended = false;
    constexpr float k = 1.0f / 32768.0f;
    for (std::size_t i = 0; i < frames; ++i) {
      const auto i0 = static_cast<std::size_t>(pos);
      const auto frac = static_cast<float>(pos - static_cast<double>(i0));
      std::size_t i1 = i0 + 1;
      // The last frame of a loop blends into frame 0, which hides the seam; otherwise it blends
      // towards silence.
      const bool haveNext = i1 < n || loop;
      if (i1 >= n) i1 = 0;
      if (stereo) {
        const float a0 = data[i0 * 2] * k, b0 = data[i0 * 2 + 1] * k;
        const float a1 = haveNext ? data[i1 * 2] * k : 0.0f;
        const float b1 = haveNext ? data[i1 * 2 + 1] * k : 0.0f;
        out[i * 2] += (a0 + (a1 - a0) * frac) * gl;
        out[i * 2 + 1] += (b0 + (b1 - b0) * frac) * gr;
      } else {
        const float a0 = data[i0] * k;
        const float a1 = haveNext ? data[i1] * k : 0.0f;
        const float s = a0 + (a1 - a0) * frac;
        out[i * 2] += s * gl;
        out[i * 2 + 1] += s * gr;
      }
      gl += dl;
      gr += dr;
      pos += st;
      if (pos >= static_cast<double>(n)) {
        if (!loop) {
          ended = true;
          break;
        }
        // fmod rather than one subtraction, because a step can be longer than a very short clip.
        pos = std::fmod(pos, static_cast<double>(n));
      }
    }
    v.pos = pos;
    v.lastL = tl;
    v.lastR = tr;
    // A voice marked stopping before this block has now faded out; one that
    // ran off its end has played its last frame.
    if (ended || v.stopping) v.clip.reset();
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.clip; });

  const float target = std::clamp(listener_.volume, 0.0f, 1.0f);
  // A negative value means nothing has been mixed or advanced yet, so the first block starts at
  // the target volume without a ramp.
  if (lastVolume_ < 0.0f) lastVolume_ = target;
  const float dv = (target - lastVolume_) * inv;
  float vol = lastVolume_;
  for (std::size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      float& s = out[i * 2 + static_cast<std::size_t>(c)];
      s *= vol;
      const float a = std::fabs(s);
      if (a > peak_) peak_ = a;
      if (a > 1.0f) {
        ++clipped_;
        s = s > 0.0f ? 1.0f : -1.0f;
      }
    }
    vol += dv;
  }
  lastVolume_ = target;
}

void Mixer::advance(std::size_t frames) {
  for (auto& v : voices_) {
    // Nothing is heard here, so a stopping voice is dropped at once without a fade.
    if (v.stopping || !moveOn(v, step(v, rate_) * static_cast<double>(frames))) {
      v.clip.reset();
      continue;
    }
    // As if mixed: the next block carries on at the current gains, no ramp from silence.
    targetGains(v, v.lastL, v.lastR);
    v.fresh = false;
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.clip; });
  lastVolume_ = std::clamp(listener_.volume, 0.0f, 1.0f);
}

}  // namespace sr
