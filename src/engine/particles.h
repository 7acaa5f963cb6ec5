#pragma once
// Particle systems: sprays, sparks, dust and flames as many small,
// short-lived, camera-facing spots. The engine simulates them in its update
// pass, in game time, with the engine's seeded random source, so a headless
// run carries the same particles as the window (and tests can count them);
// the front end only draws what is here.
//
// A system emits while it plays: `emissionRate` particles a second spread
// evenly over the frame, plus `bursts` at fixed times of each cycle of
// `duration` seconds (a cycle repeats while `looping`, else the system stops
// emitting at its end). Each particle starts at the emitter (within
// `emitterRadius`), flies along `direction` within `spreadAngle` at a
// speed from `startSpeed`, falls with gravity times `gravityModifier`, is
// slowed by `drag` and lives for a time from `startLifetime`; its size and
// colour go from the start to the end values over its life (fade by the
// end colour's alpha). No new particle is made while `maxParticles` live.
//
// Deactivating the object or disabling the component clears it; with
// playOnAwake it plays again from the start whenever it is enabled. A copy
// of a template takes the settings, never the particles.

#include <cstdint>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// A value picked uniformly between min and max (both inclusive) per particle.
struct FloatRange {
  float min = 0, max = 0;

  friend bool operator==(const FloatRange&, const FloatRange&) = default;
};

struct ParticleBurst {
  double time = 0;  // seconds of game time from the start of each cycle
  int count = 0;    // particles made at once
};

struct Particle {
  Vec3 position;  // world metres, or the object's space when simulated locally
  Vec3 velocity;  // metres per second, in the same space
  float age = 0;  // seconds of game time since it was made
  float lifetime = 1;
};

enum class SimulationSpace {
  Local,  // particles move with the object (flames on a moving exhaust)
  World,  // particles stay where they were made (spray left behind)
};

class ParticleSystem : public Behaviour<ParticleSystem> {
 public:
  // Hard cap on maxParticles, whatever the settings say.
  static constexpr int kParticleLimit = 10000;
  // Standard gravity that gravityModifier scales, m/s², along world -y.
  static constexpr float kGravity = 9.81f;

  // --- Settings (copied with templates) ---
  bool playOnAwake = true;
  bool looping = true;
  double duration = 5;      // seconds of game time per cycle
  float emissionRate = 10;  // particles per second of game time
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  FloatRange startLifetime{1, 1};          // seconds of game time
  FloatRange startSpeed{5, 5};             // metres per second
  Vec3 direction = Vec3::up();             // in the object's space; need not be unit length
  float spreadAngle = 25;                  // degrees from `direction` (0: a line, 180: every way)
  float emitterRadius = 0;                 // metres; particles start within this ball
  float gravityModifier = 0;               // 1: falls like a stone, negative: rises
  float drag = 0;                          // velocity × 1 / (1 + drag × dt) per frame
  float startSize = 0.3f, endSize = 0.3f;  // metres across
  Color startColor = Color::white(), endColor{1, 1, 1, 0};
  // Added onto what is behind instead of mixed with it (flames, sparks).
  bool additive = false;
  SimulationSpace simulationSpace = SimulationSpace::World;

  ParticleSystem() = default;
  // A copy takes the settings, not the particles or the playback.
  ParticleSystem(const ParticleSystem&) = default;

  // Starts emitting from the beginning of a cycle (living particles stay).
  // Refused with a warning on an inactive object or a disabled component.
  void play();
  // Stops emitting; living particles finish their lives.
  void stop();
  // Removes every living particle at once.
  void clear() { state_.particles.clear(); }
  // Emitting, or particles still alive.
  bool isPlaying() const { return state_.emitting || !state_.particles.empty(); }
  bool isEmitting() const { return state_.emitting; }
  // Makes `count` particles now, playing or not (within maxParticles).
  void emit(int count);

  const std::vector<Particle>& particles() const { return state_.particles; }
  int particleCount() const { return static_cast<int>(state_.particles.size()); }
  // Seconds of game time into the current cycle.
  double time() const { return state_.time; }

  // A particle's look at its age: the start values blended to the end ones.
  float sizeOf(const Particle& particle) const;
  Color colorOf(const Particle& particle) const;
  // Where a particle is in the world (it is stored in the object's space
  // when simulated locally).
  Vec3 worldPosition(const Particle& particle) const;

  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  // The settings brought into range (the first problem is logged once),
  // with the frame's emitter in the space particles live in.
  struct Emitter {
    double duration;
    double emissionRate;
    int maxParticles;
    FloatRange lifetime, speed;
    float spreadCosine, radius, drag;
    Vec3 direction;  // unit, in the simulation's space
    Vec3 gravity;    // m/s², in the simulation's space
    Vec3 from, to;   // where the emitter was at the last update and is now
  };
  Emitter emitter();
  float checkedNumber(const char* field, float value, float min, float max, float fallback);
  // Makes one particle `age` seconds into its life, born `along` (0..1) of
  // the way from the emitter's last place to its current one.
  void spawn(const Emitter& emitter, double along, float age);
  static void advance(Particle& particle, const Emitter& emitter, float seconds);

  // What a copy does not take: it starts empty and stopped.
  struct Playback {
    std::vector<Particle> particles;
    bool emitting = false;
    double time = 0;      // seconds into the current cycle
    double emitDebt = 0;  // fraction of a particle owed from earlier frames
    Vec3 lastEmitter;     // where the emitter was at the last update (world)
    bool hasLastEmitter = false;
    std::int64_t startFrame = -1;  // play() ran in this frame: nothing advances then
    bool warned = false;           // a bad setting was reported

    Playback() = default;
    Playback(const Playback&) {}
    Playback& operator=(const Playback&) = delete;
  };
  Playback state_;
};

}  // namespace engine
