/*
 * Simulates particles frame by frame from settings that are checked anew for each update() or
 * emit() call. emitter() turns the settings and the transform into one Emitter value, which
 * spawn() and advance() then read instead of the raw fields. update() ages and removes the living
 * particles, then walks through the frame one emission cycle at a time and spawns what fell due.
 * Playback position, owed emission and the emitter's last place persist in state_ between frames,
 * and play() must have run before update() emits anything.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// Shortest cycle: a shorter one would loop thousands of times a frame.
constexpr double kShortestDuration = 0.05;
// Farther than this in one frame (metres), the emitter jumped rather than moved.
constexpr float kLongestStride = 25;

// Stream formatting drops trailing zeros, so a limit reads 0.05 in the log, where std::to_string
// would give 0.050000.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Does not clamp t; sizeOf() and colorOf() do that first.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Two unit vectors at right angles to unit `axis` and to each other.
void perpendiculars(Vec3 axis, Vec3& u, Vec3& v) {
  // The helper must not be near parallel to the axis, or the cross product shrinks towards zero.
  // With |axis.y| at 0.9 or more, |axis.x| is at most 0.44, so right is well clear. v needs no
  // normalizing, being the product of two perpendicular unit vectors.
  const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3::up() : Vec3::right();
  u = Vec3::cross(helper, axis).normalized();
  v = Vec3::cross(axis, u);
}

}  // namespace

// A finite value is clamped to the nearer limit, while NaN or infinity becomes the fallback: an
// emissionRate of -3 gives 0. The setting itself is left as it was. All settings share the warned
// flag, so after one report later problems are corrected silently.
float ParticleSystem::checkedNumber(const char* field, float value, float min, float max,
                                    float fallback) {
  if (std::isfinite(value) && value >= min && value <= max) return value;
  const float used = std::isfinite(value) ? std::clamp(value, min, max) : fallback;
  if (!state_.warned) {
    log::warning("particle system on '" + gameObject().path() + "': " + field +
                 " must be a number from " + number(min) + " to " + number(max) + "; using " +
                 number(used));
    state_.warned = true;
  }
  return used;
}

ParticleSystem::Emitter ParticleSystem::emitter() {
  Emitter e;
  e.duration = checkedNumber("duration", static_cast<float>(duration),
                             static_cast<float>(kShortestDuration), 1e6f, 5);
  e.emissionRate = checkedNumber("emissionRate", emissionRate, 0, 1e5f, 0);
  e.maxParticles = std::clamp(maxParticles, 0, kParticleLimit);
  if (e.maxParticles != maxParticles && !state_.warned) {
    log::warning("particle system on '" + gameObject().path() +
                 "': maxParticles must be from 0 to " + std::to_string(kParticleLimit) +
                 "; using " + std::to_string(e.maxParticles));
    state_.warned = true;
  }
  // Limits given the wrong way round are swapped after checking: {3, 1} becomes {1, 3}.
  auto range = [&](const char* field, FloatRange r, float max, float fallback) {
    FloatRange checkedRange{checkedNumber(field, r.min, 0, max, fallback),
                            checkedNumber(field, r.max, 0, max, fallback)};
    if (checkedRange.max < checkedRange.min) std::swap(checkedRange.min, checkedRange.max);
    return checkedRange;
  };
  e.lifetime = range("startLifetime", startLifetime, 600, 1);
  e.speed = range("startSpeed", startSpeed, 1e4f, 0);
  // Runs from 1 at 0 degrees to -1 at 180, the lower bound for the cosine drawn in spawn().
  e.spreadCosine = std::cos(checkedNumber("spreadAngle", spreadAngle, 0, 180, 0) * kDegToRad);
  e.radius = checkedNumber("emitterRadius", emitterRadius, 0, 1e4f, 0);
  e.drag = checkedNumber("drag", drag, 0, 1e4f, 0);
  const float gravity = checkedNumber("gravityModifier", gravityModifier, -1e3f, 1e3f, 0);

  const Transform& own = transform();
  Vec3 along = finite(direction) ? direction.normalized() : Vec3{};
  if (along == Vec3::zero()) along = Vec3::up();
  // Gravity is defined in world axes. The local branch turns it by the inverse rotation, so that
  // it still pulls along world -y once worldPosition() applies the object's transform.
  const Vec3 down{0, -kGravity * gravity, 0};
  const Vec3 here = own.position();
  if (simulationSpace == SimulationSpace::World) {
    e.direction = (own.rotation() * along).normalized();
    e.gravity = down;
    e.to = here;
    e.from = state_.hasLastEmitter ? state_.lastEmitter : here;
    // A jump (a respawn) is not a path to spray along.
    if (Vec3::distance(e.from, e.to) > kLongestStride) e.from = e.to;
  } else {
    e.direction = along;
    e.gravity = own.rotation().inverse() * down;
    e.from = e.to = Vec3::zero();
  }
  // Tested again after rotation, since the transform can also bring in values that are not finite.
  if (!finite(e.direction) || e.direction == Vec3::zero()) e.direction = Vec3::up();
  if (!finite(e.from) || !finite(e.to)) e.from = e.to = Vec3::zero();
  return e;
}

// The cap is tested for each particle, so a burst that reaches it loses its remainder. The order
// and number of random draws decide what a given seed produces: moving a draw, or adding one,
// changes every later result.
void ParticleSystem::spawn(const Emitter& e, double along, float age) {
  if (static_cast<int>(state_.particles.size()) >= e.maxParticles) return;
  Random& random = engine().random();
  Particle p;
  p.lifetime = random.range(e.lifetime.min, e.lifetime.max);
  // The negated test also rejects NaN. If 0.08 s of the frame remain after the birth, a lifetime
  // of 0.05 s is dropped here.
  if (!(age < p.lifetime)) return;  // it would already be gone (or lives no time)

  // A direction uniform over the cap within the spread.
  const float cosine = random.range(e.spreadCosine, 1.0f);
  // Drawing the cosine evenly, not the angle, keeps directions from crowding round the axis,
  // because a cap's area grows with 1 - cosine. At a spread of 90 degrees half the particles lie
  // within 60. The max keeps rounding from putting a negative number under the root.
  const float sine = std::sqrt(std::max(0.0f, 1 - cosine * cosine));
  const float turn = random.range(0.0f, 2 * std::numbers::pi_v<float>);
  Vec3 u, v;
  perpendiculars(e.direction, u, v);
  const Vec3 heading =
      e.direction * cosine + u * (sine * std::cos(turn)) + v * (sine * std::sin(turn));
  p.velocity = heading * random.range(e.speed.min, e.speed.max);

  // Births are spread along the path the emitter covered this frame, so a fast one leaves a trail,
  // not clumps.
  p.position = e.from + (e.to - e.from) * static_cast<float>(along);
  if (e.radius > 0) {
    // A point uniform in the ball.
    const float height = random.range(-1.0f, 1.0f);
    const float around = random.range(0.0f, 2 * std::numbers::pi_v<float>);
    const float flat = std::sqrt(std::max(0.0f, 1 - height * height));
    // Volume grows with the cube of the radius, hence the cube root: a draw of 0.5 reaches 0.79 of
    // the way out.
    const float reach = e.radius * std::cbrt(random.value());
    p.position += Vec3{flat * std::cos(around), height, flat * std::sin(around)} * reach;
  }
  if (age > 0) advance(p, e, age);
  state_.particles.push_back(p);
}

// Velocity is updated before position, so the step uses the new speed. Dividing by 1 + drag ×
// seconds can slow a particle but never reverse it: drag 10 over 0.1 s halves the speed.
void ParticleSystem::advance(Particle& p, const Emitter& e, float seconds) {
  p.velocity += e.gravity * seconds;
  if (e.drag > 0) p.velocity = p.velocity * (1 / (1 + e.drag * seconds));
  p.position += p.velocity * seconds;
  p.age += seconds;
}

void ParticleSystem::play() {
  if (!isActiveAndEnabled()) {
    log::warning("particle system on '" +
                 (hasGameObject() ? gameObject().path() : std::string("?")) +
                 "' is inactive or disabled and cannot play");
    return;
  }
  // Recording the frame makes update() return early for the rest of it, living particles included.
  state_.emitting = true;
  state_.time = 0;
  state_.emitDebt = 0;
  state_.startFrame = engine().clock().frameCount();
}

void ParticleSystem::stop() { state_.emitting = false; }

void ParticleSystem::emit(int count) {
  if (!isActiveAndEnabled()) {
    log::warning("particle system on '" +
                 (hasGameObject() ? gameObject().path() : std::string("?")) +
                 "' is inactive or disabled and cannot emit");
    return;
  }
  const Emitter e = emitter();
  // Born at the emitter's current place with age 0, so no partial step is applied. A count of zero
  // or less makes nothing.
  for (int i = 0; i < count; ++i) spawn(e, 1, 0);
}

void ParticleSystem::onEnable() {
  // Forgets the old place, so movement while disabled is not sprayed along.
  state_.hasLastEmitter = false;
  if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
  state_.emitting = false;
  state_.particles.clear();
}

void ParticleSystem::update() {
  const Clock& clock = engine().clock();
  if (clock.frameCount() == state_.startFrame) {
    // Emission counts from the frame after play().
    state_.lastEmitter = transform().position();
    state_.hasLastEmitter = true;
    return;
  }
  const double frame = clock.deltaTime();
  // Guards the division by frame in born. lastEmitter stays put, so movement during a frame of no
  // duration counts towards the next path.
  if (!(frame > 0)) return;
  const Emitter e = emitter();
  const auto seconds = static_cast<float>(frame);

  // The living age first, so what is born this frame is not aged twice.
  auto& living = state_.particles;
  for (Particle& p : living) advance(p, e, seconds);
  // Removal comes before the births so that the dead free their places under maxParticles.
  living.erase(std::remove_if(living.begin(), living.end(),
                              [](const Particle& p) { return !(p.age < p.lifetime); }),
               living.end());

  // Then the births of this frame, cycle by cycle: each is placed and aged
  // by when in the frame it fell.
  double remaining = frame;  // seconds of this frame not yet gone through
  // Each pass runs to the end of the cycle or of the frame, whichever is nearer. With duration 1,
  // time 0.9 and a frame of 0.3 s, the first pass covers 0.1 s and the second starts a new cycle
  // at offset 0.1 with 0.2 s left.
  while (state_.emitting && remaining > 0) {
    const double start = std::min(state_.time, e.duration);
    const double step = std::min(remaining, e.duration - start);
    const double end = start + step;
    const double offset = frame - remaining;  // seconds into the frame at `start`
    auto born = [&](double cycleTime) {
      // Continuing those numbers, a birth at cycle time 0.05 in the second pass falls 0.15 s into
      // the frame: halfway along the path, aged 0.15 s.
      const double atFrame = offset + (cycleTime - start);
      spawn(e, atFrame / frame, static_cast<float>(frame - atFrame));
    };
    for (const ParticleBurst& burst : bursts) {
      // The window includes its start but not its end, so a burst on the border of two passes
      // fires once. Negative times fire as the cycle begins; times at or beyond duration do not
      // fire.
      const bool first = start == 0 && burst.time <= 0;
      if (first || (burst.time >= start && burst.time < end)) {
        const int count = std::min(burst.count, e.maxParticles);
        for (int i = 0; i < count; ++i) born(std::max(burst.time, start));
      }
    }
    if (e.emissionRate > 0) {
      // The k-th owed particle is due when the debt reaches k.
      const double debt = state_.emitDebt + e.emissionRate * step;
      // With rate 100, a debt of 0.5 and a step of 0.02 s, the debt becomes 2.5: births fall 0.005
      // and 0.015 s after start, and 0.5 carries over, across cycle ends too.
      for (int k = 1; k <= static_cast<int>(debt); ++k) {
        born(start + (k - state_.emitDebt) / e.emissionRate);
      }
      state_.emitDebt = debt - std::floor(debt);
    }
    remaining -= step;
    state_.time = end;
    if (end >= e.duration) {  // the cycle is over: a step of zero ends here too
      state_.time = 0;
      if (!looping) state_.emitting = false;
    }
  }
  state_.lastEmitter = transform().position();
  state_.hasLastEmitter = true;
}

// Uses the present settings, so changing them restyles living particles. From 0.3 to 0.1, at age
// 0.5 of 2, the size is 0.25. A lifetime of zero counts as fully aged, which avoids the division.
float ParticleSystem::sizeOf(const Particle& particle) const {
  const float t =
      particle.lifetime > 0 ? std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f) : 1.0f;
  return lerp(startSize, endSize, t);
}

Color ParticleSystem::colorOf(const Particle& particle) const {
  const float t =
      particle.lifetime > 0 ? std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f) : 1.0f;
  return {lerp(startColor.r, endColor.r, t), lerp(startColor.g, endColor.g, t),
          lerp(startColor.b, endColor.b, t), lerp(startColor.a, endColor.a, t)};
}

// Particles do not record their space; the current simulationSpace decides how a stored position
// is read.
Vec3 ParticleSystem::worldPosition(const Particle& particle) const {
  if (simulationSpace == SimulationSpace::World) return particle.position;
  return transform().transformPoint(particle.position);
}

}  // namespace engine
