#pragma once
// Weather particles: rain, dust storm, snowfall, and puffs (a burst of dust
// that billows out, slows and spreads; emitted by burst(), not by a rate).
// Simulated on the CPU at step 8 of the frame (headless too) in world space
// inside a box centred on the object; drawn as one instanced draw per
// system. Deactivating the object clears its particles; activating it starts
// them again, filled to their steady state when `prewarm` is set.
#include <cstdint>
#include <vector>

#include "engine/core/reflect.h"

namespace sr {

SR_ENUM(ParticlePreset, Rain, DustStorm, Snow, Custom, Puff);

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 0.1f;
  float phase = 0.0f;  // per-particle offset for sway and swirl
  float grow = 0.0f;   // metres of size gained per second (puffs spread)
};

class ParticleSystem : public Component {
 public:
  ParticlePreset preset = ParticlePreset::Rain;
  // A negative number (or a colour with alpha 0) means "the preset's value".
  float rate = -1.0f;      // particles emitted per second (times the quality's particle density)
  float lifetime = -1.0f;  // seconds; rain and snow also die when they fall out of the box
  Vec3 area{-1.0f};        // size of the emission box in metres
  Color color{0.0f, 0.0f, 0.0f, 0.0f};
  float size = -1.0f;   // metres (width of a rain streak, diameter of a flake or puff)
  float speed = -1.0f;  // metres per second: falling speed, or the dust storm's along the object's forward axis
  Vec3 wind{0.0f};      // extra drift in world space, metres per second
  int maxParticles = 4000;
  bool prewarm = true;
  bool emitting = true;  // false: no new particles, the live ones finish
  int seed = 0;          // 0: derived from the object's id

  struct Settings {
    float rate, lifetime, size, speed;
    Vec3 area;
    Color color;
  };
  // The values in use, the preset's filling in what the fields leave open.
  Settings settings() const;
  static Settings presetSettings(ParticlePreset preset);

  // Advances by dt seconds of game time: moves, ages, removes and emits.
  void simulate(float dt);
  // Emits `count` particles at once (times the quality's particle density,
  // at least one), within the box, as the preset emits them; nothing while
  // the object is inactive.
  void burst(int count);
  void clear();
  const std::vector<Particle>& particles() const { return particles_; }
  std::size_t particleCount() const { return particles_.size(); }

  void onEnabled() override;
  void onDisabled() override;
  static void bind(Binder<ParticleSystem>& b);

 private:
  float random01();
  void emit(const Settings& s, float initialAge);
  std::vector<Particle> particles_;
  float carry_ = 0.0f;
  float clock_ = 0.0f;
  std::uint64_t rng_ = 0;
};

}  // namespace sr
