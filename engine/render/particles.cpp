/*
 * Simulates box-bound weather and dust puffs on the CPU. Each step resolves the preset and the
 * component's overrides into one Settings value, moves and ages the live particles, drops the
 * finished ones, then emits new ones from a fractional carry. Rate emission, bursts and prewarming
 * share emit(), which enforces maxParticles and draws from the system's own generator. onEnabled()
 * has to run before anything is emitted, because it seeds that generator.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_settings.h"

namespace sr {

// The running state (particles_, carry_, clock_, rng_) is not bound; onEnabled() empties the first
// two and reseeds the generator.
void ParticleSystem::bind(Binder<ParticleSystem>& b) {
  b.field("preset", &ParticleSystem::preset)
      .field("rate", &ParticleSystem::rate)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("area", &ParticleSystem::area)
      .field("color", &ParticleSystem::color)
      .field("size", &ParticleSystem::size)
      .field("speed", &ParticleSystem::speed)
      .field("wind", &ParticleSystem::wind)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("prewarm", &ParticleSystem::prewarm)
      .field("emitting", &ParticleSystem::emitting)
      .field("seed", &ParticleSystem::seed);
  b.op("Clear", &ParticleSystem::clear).op("Burst", &ParticleSystem::burst);
}

// The values are positional, in the order of Settings: rate, lifetime, size, speed, area, color.
// Rain is thus 1500 a second, living 2 s, 0.02 m wide and falling at 16 m/s in a 40 x 20 x 40 m
// box.
ParticleSystem::Settings ParticleSystem::presetSettings(ParticlePreset preset) {
  switch (preset) {
    case ParticlePreset::Rain:
      return {1500.0f, 2.0f, 0.02f, 16.0f, Vec3(40.0f, 20.0f, 40.0f), Color(0.70f, 0.75f, 0.85f, 0.45f)};
    case ParticlePreset::DustStorm:
      return {120.0f, 5.0f, 3.0f, 7.0f, Vec3(60.0f, 8.0f, 60.0f), Color(0.72f, 0.60f, 0.42f, 0.28f)};
    case ParticlePreset::Snow:
      return {500.0f, 14.0f, 0.08f, 1.4f, Vec3(40.0f, 18.0f, 40.0f), Color(1.0f, 1.0f, 1.0f, 0.9f)};
    case ParticlePreset::Puff:
      // Emitted only by bursts: speed is how fast a puff leaves the middle.
      return {0.0f, 1.6f, 1.8f, 8.0f, Vec3(1.5f, 0.6f, 1.5f), Color(0.64f, 0.56f, 0.45f, 0.8f)};
    // Falls through to the values below the switch, which also serve a value outside the
    // enumeration.
    case ParticlePreset::Custom: break;
  }
  return {100.0f, 3.0f, 0.2f, 2.0f, Vec3(10.0f, 10.0f, 10.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)};
}

// Zero is a real choice for rate, speed and area, while lifetime and size must be positive to
// replace the preset's value. Area is resolved per axis: (-1, 5, -1) on rain gives 40 x 5 x 40.
ParticleSystem::Settings ParticleSystem::settings() const {
  Settings s = presetSettings(preset);
  if (rate >= 0) s.rate = rate;
  if (lifetime > 0) s.lifetime = lifetime;
  if (size > 0) s.size = size;
  if (speed >= 0) s.speed = speed;
  for (int i = 0; i < 3; ++i) {
    if (area[i] >= 0) s.area[i] = area[i];
  }
  if (color.a > 0) s.color = color;
  return s;
}

float ParticleSystem::random01() {
  // xorshift64*: each system has its own stream so weather never shifts the game's shared generator.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // The shift keeps the top 24 bits, which a float holds exactly, so the result runs from 0 up to
  // but not including 1.
  return static_cast<float>((rng_ * 2685821657736338717ULL) >> 40) / static_cast<float>(1ULL << 24);
}

void ParticleSystem::emit(const Settings& s, float initialAge) {
  // A negative cap must become 0 before the cast, or it would turn into a huge unsigned limit.
  if (particles_.size() >= static_cast<std::size_t>(std::max(maxParticles, 0))) return;
  Vec3 center = object().position();
  Vec3 half = s.area * 0.5f;
  Particle p;
  p.position =
      center + Vec3((random01() * 2 - 1) * half.x, (random01() * 2 - 1) * half.y, (random01() * 2 - 1) * half.z);
  p.lifetime = s.lifetime * (0.8f + 0.4f * random01());
  p.size = s.size * (0.7f + 0.6f * random01());
  p.phase = random01() * 6.2831853f;
  switch (preset) {
    case ParticlePreset::Rain:
    case ParticlePreset::Snow: {
      // Falling kinds start at the top of the box (or anywhere in it, aged, when prewarming).
      float fall = s.speed * (preset == ParticlePreset::Rain ? (0.9f + 0.2f * random01()) : (0.6f + 0.8f * random01()));
      p.velocity = Vec3(0, -fall, 0) + wind;
      if (initialAge <= 0) p.position.y = center.y + half.y;
      break;
    }
    case ParticlePreset::DustStorm:
      p.velocity =
          object().forward() * s.speed * (0.7f + 0.6f * random01()) + wind + Vec3(0, (random01() - 0.5f) * 0.6f, 0);
      break;
    case ParticlePreset::Custom: p.velocity = -object().up() * s.speed + wind; break;
    case ParticlePreset::Puff: {
      // Out and a little up from the middle, each at its own pace; it grows to
      // about three times its size as it slows.
      const float a = random01() * 6.2831853f;
      const float up = 0.45f + 0.8f * random01();
      const Vec3 dir = glm::normalize(Vec3(std::cos(a), up, std::sin(a)));
      p.velocity = dir * s.speed * (0.4f + 0.6f * random01()) + wind;
      // Size 1.8 over 1.6 s grows by 2.25 a second, ending at 1.8 + 3.6 = 5.4.
      p.grow = 2.0f * p.size / p.lifetime;
      break;
    }
  }
  // A prewarmed age can exceed this particle's own randomised lifetime: age 4.5 with lifetime 4 is
  // cut to 3.996, so it is not added already expired.
  p.age = std::min(initialAge, p.lifetime * 0.999f);
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  // A NaN or infinite step would spoil clock_ and every position for good.
  if (dt < 0 || !std::isfinite(dt)) return;
  Settings s = settings();
  clock_ += dt;
  Vec3 center = object().position();
  float bottom = center.y - s.area.y * 0.5f;
  bool falls = preset == ParticlePreset::Rain || preset == ParticlePreset::Snow;
  for (Particle& p : particles_) {
    p.age += dt;
    // Sway goes into this copy so that it does not pile up in p.velocity; the puff's braking
    // changes the stored velocity and shows from the next step.
    Vec3 v = p.velocity;
    if (preset == ParticlePreset::Snow) {
      v += Vec3(std::sin(clock_ * 0.9f + p.phase), 0, std::cos(clock_ * 0.7f + p.phase * 1.3f)) * 0.5f;
    } else if (preset == ParticlePreset::Puff) {
      p.velocity *= std::exp(-3.0f * dt);  // air brakes it within the first half second
      p.velocity.y -= 0.4f * dt;           // and the heavier grains settle
    } else if (preset == ParticlePreset::DustStorm) {
      v += Vec3(std::sin(clock_ * 0.5f + p.phase), std::sin(clock_ * 1.1f + p.phase) * 0.3f,
                std::cos(clock_ * 0.6f + p.phase)) *
           1.5f;
    }
    p.position += v * dt;
    p.size += p.grow * dt;
  }
  // Removing before emitting lets new particles take the freed places in the same step.
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= p.lifetime || (falls && p.position.y < bottom); });
  if (!emitting) return;
  // With rate 1500, density 0.75 and dt 1/60 this adds 18.75: 18 are emitted and 0.75 waits for
  // the next step.
  carry_ += s.rate * QualitySettings::current().particleDensity * dt;
  // A long stall emits at most one box-full, not a burst that keeps growing.
  carry_ = std::min(carry_, static_cast<float>(std::max(maxParticles, 0)));
  while (carry_ >= 1.0f) {
    carry_ -= 1.0f;
    emit(s, 0.0f);
  }
}

void ParticleSystem::burst(int count) {
  if (!objectPtr() || !isActiveAndEnabled() || count <= 0) return;
  const Settings s = settings();
  const float wanted = static_cast<float>(count) * QualitySettings::current().particleDensity;
  // Low densities never round a burst away: 1 at density 0.25 gives 0.25, rounds to 0 and is
  // raised to 1.
  const int n = std::max(1, static_cast<int>(std::lround(wanted)));
  for (int i = 0; i < n; ++i) emit(s, 0.0f);
}

void ParticleSystem::clear() {
  particles_.clear();
  carry_ = 0.0f;
}

void ParticleSystem::onEnabled() {
  clear();
  rng_ = 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(seed != 0 ? seed : static_cast<int>(id() & 0x7fffffff));
  // An xorshift generator cannot leave the state 0; it would return 0 for ever.
  if (rng_ == 0) rng_ = 1;
  if (!prewarm || !emitting) return;
  Settings s = settings();
  // The steady state: one lifetime's worth of emission, spread over every age.
  float life = s.lifetime;
  if (preset == ParticlePreset::Rain || preset == ParticlePreset::Snow) {
    // Falling particles usually leave the box before they expire: rain crosses 20 m at 16 m/s in
    // 1.25 s, not 2 s, so prewarming by lifetime would overfill it.
    if (s.speed > 0) life = std::min(life, s.area.y / s.speed);
  }
  auto n = static_cast<std::size_t>(s.rate * QualitySettings::current().particleDensity * life);
  n = std::min(n, static_cast<std::size_t>(std::max(maxParticles, 0)));
  for (std::size_t i = 0; i < n; ++i) emit(s, random01() * life);
}

void ParticleSystem::onDisabled() { clear(); }

}  // namespace sr
