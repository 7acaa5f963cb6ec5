/*
 * Checks the particle system through its public interface: how many particles are born, how long
 * they live, where they fly, and how copies, deactivation and bad settings behave. Most tests
 * build an emitter with addSystem(), change its public fields, advance game time with run() or
 * single ticks, and then read particleCount() or particles(). The fixture owns one Engine, so
 * systems made in the same test share its clock, and each row of a table test destroys its emitter
 * before the next begins. The determinism test builds its own engines instead, because the seed is
 * given at construction.
 */
#include "engine/particles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Particle;
using engine::ParticleBurst;
using engine::ParticleSystem;
using engine::SimulationSpace;
using engine::Vec3;

// Frame lengths below are powers of two, so game time adds up exactly and
// the expected counts need no tolerance.
class ParticlesTest : public testing::Test {
 protected:
  // A system on a new active object, settled for counting: no particle
  // leaves on its own unless a test says so.
  ParticleSystem& addSystem(bool playOnAwake = true) {
    // A lifetime fixed at 100 s outlasts the few seconds a test runs, and zero speed leaves
    // particles where they were born. Tests about ageing or motion override these values.
    GameObject& object = game_.createObject("Emitter");
    auto& system = object.addComponent<ParticleSystem>();
    system.playOnAwake = playOnAwake;
    system.startLifetime = {100, 100};
    system.startSpeed = {0, 0};
    if (playOnAwake) system.play();  // added after onEnable ran: start counting now
    return system;
  }

  void run(double seconds, double frame = 0.125) {
    // The 1e-9 slack stops rounding in the sum from adding a frame. Only whole frames run, so
    // run(1) is 8 ticks of 0.125 s, and a length that is no multiple of the frame overshoots to
    // the next whole one.
    for (double done = 0; done < seconds - 1e-9; done += frame) game_.tick(frame);
  }

  Engine game_;
};

// --- Emission ---

struct RateCase {
  float rate;     // per second
  double frame;   // seconds
  double length;  // seconds run
  // Whole particles, rounded down: 0.5 a second for 3 s makes 1.5, so one is born and half of one
  // is still owed.
  int expected;
};

// At 3 a second each 0.25 s frame owes 0.75 of a particle, and 8 frames make 6. Dropping the
// fraction every frame would give 0, rounding it up 8.
TEST_F(ParticlesTest, EmitsRateTimesTheTimePassedWhateverTheFrameLength) {
  const std::vector<RateCase> cases = {
      {20, 1.0 / 16, 2, 40},                      // several frames a particle
      {20, 0.25, 2, 40},                          // several particles a frame
      {3, 0.25, 2, 6},       {0.5, 0.125, 3, 1},  // the fraction owed carries over frames
      {0, 0.125, 2, 0},
  };
  for (const RateCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << row.rate << ", frame " << row.frame);
    ParticleSystem& system = addSystem();
    system.emissionRate = row.rate;
    run(row.length, row.frame);
    EXPECT_EQ(system.particleCount(), row.expected);
    // A zero-length frame after the destroy lets the next row start without any game time having
    // been added.
    game_.destroy(system.gameObject());
    game_.tick(0);
  }
}

TEST_F(ParticlesTest, TheTimeScaleSlowsEmissionAndZeroStopsIt) {
  ParticleSystem& system = addSystem();
  system.emissionRate = 8;
  // Emission follows scaled time: 2 s × 0.5 × 8 a second = 8 particles, where unscaled time would
  // give 16.
  game_.setTimeScale(0.5);
  run(2);
  EXPECT_EQ(system.particleCount(), 8);
  game_.setTimeScale(0);
  run(2);
  EXPECT_EQ(system.particleCount(), 8);
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem& system = addSystem();
  system.emissionRate = 0;
  system.startLifetime = {1, 1};
  system.emit(5);
  // Seven frames bring the age to 0.875 s. The eighth makes it exactly 1 s, and a particle must go
  // in the frame where its age reaches its lifetime, not one later.
  run(0.875);
  EXPECT_EQ(system.particleCount(), 5);
  EXPECT_FLOAT_EQ(system.particles().front().age, 0.875f);
  run(0.125);
  EXPECT_EQ(system.particleCount(), 0);
}

TEST_F(ParticlesTest, LifetimesArePickedWithinTheirRange) {
  ParticleSystem& system = addSystem();
  system.emissionRate = 0;
  system.startLifetime = {0.5f, 1.5f};
  system.emit(200);
  bool shorter = false, longer = false;
  for (const Particle& p : system.particles()) {
    EXPECT_GE(p.lifetime, 0.5f);
    EXPECT_LE(p.lifetime, 1.5f);
    // These limits mark the lowest and highest quarter of the range. Picks stuck on one value
    // would pass the two bounds above but fail this check.
    shorter |= p.lifetime < 0.75f;
    longer |= p.lifetime > 1.25f;
  }
  EXPECT_TRUE(shorter && longer) << "spread over the range";
  run(1);  // the middle of the range: about half are gone
  // The margin around the expected 100 is wide because the picks are random. The later check for 0
  // can be exact, since 1.5 s is the longest lifetime.
  EXPECT_GT(system.particleCount(), 50);
  EXPECT_LT(system.particleCount(), 150);
  run(0.5);
  EXPECT_EQ(system.particleCount(), 0);
}

struct BurstCase {
  const char* name;
  bool looping;
  // Running totals rather than births per frame, as the 100 s lifetime keeps earlier particles in
  // the count.
  std::vector<int> countsAfterEachQuarter;  // frames of 0.25 s; the cycle is 1 s
  bool emittingAtTheEnd;
};

// A burst belongs to the frame that starts at its time. The one at 0.5 s is absent after the
// second frame, which ends at 0.5 s, and shows after the third: 5 + 3 = 8. When looping, the
// second cycle starts at 1 s, so the fifth frame gives 8 + 5 = 13 and the seventh 13 + 3 = 16.
TEST_F(ParticlesTest, BurstsFireAtTheirTimeOfEachCycle) {
  const std::vector<BurstCase> cases = {
      {"looping", true, {5, 5, 8, 8, 13, 13, 16}, true},
      {"once", false, {5, 5, 8, 8, 8, 8, 8}, false},
  };
  for (const BurstCase& row : cases) {
    SCOPED_TRACE(row.name);
    ParticleSystem& system = addSystem();
    system.emissionRate = 0;
    system.duration = 1;
    system.looping = row.looping;
    system.bursts = {ParticleBurst{0, 5}, ParticleBurst{0.5, 3}};
    std::vector<int> counts;
    for (std::size_t i = 0; i < row.countsAfterEachQuarter.size(); ++i) {
      game_.tick(0.25);
      counts.push_back(system.particleCount());
    }
    EXPECT_EQ(counts, row.countsAfterEachQuarter);
    // Emitting and playing are separate states: a system that runs once stops emitting after its
    // cycle but still plays while particles live.
    EXPECT_EQ(system.isEmitting(), row.emittingAtTheEnd);
    EXPECT_TRUE(system.isPlaying()) << "its particles are still alive";
    game_.destroy(system.gameObject());
    game_.tick(0);
  }
}

TEST_F(ParticlesTest, NoMoreThanMaxParticlesLiveFromRateBurstOrEmit) {
  ParticleSystem& system = addSystem();
  // The burst asks for 100 particles and the rate for 125 more each frame, so both run into the
  // cap of 7 before emit() is tried on a full system.
  system.maxParticles = 7;
  system.emissionRate = 1000;
  system.bursts = {ParticleBurst{0, 100}};
  run(1);
  EXPECT_EQ(system.particleCount(), 7);
  system.emit(50);
  EXPECT_EQ(system.particleCount(), 7);

  system.maxParticles = 1000000;  // beyond the hard limit
  // About 20000 births in one second must be enough to reach the hard limit, so a larger
  // kParticleLimit could need a higher rate here. The capture spans eight frames, and a report
  // made in each would count 8.
  system.emissionRate = 20000;
  LogCapture log;
  run(1);
  EXPECT_EQ(system.particleCount(), ParticleSystem::kParticleLimit);
  EXPECT_EQ(log.count("maxParticles"), 1) << "reported once";
}

TEST_F(ParticlesTest, StopEndsEmissionAndLetsTheLivingFinish) {
  ParticleSystem& system = addSystem();
  system.emissionRate = 8;
  system.startLifetime = {1, 1};
  run(1);
  // The eight particles are 0.125 s apart in age. The oldest, born at 0.125 s, dies in the next
  // frame at 1.125 s; the newest, born at 1 s, dies at 2 s, just as the run below ends.
  const int alive = system.particleCount();
  ASSERT_GT(alive, 0);
  system.stop();
  EXPECT_FALSE(system.isEmitting());
  EXPECT_TRUE(system.isPlaying());
  game_.tick(0.125);
  EXPECT_EQ(system.particleCount(), alive - 1) << "the oldest died, nobody was born";
  run(0.875);
  EXPECT_EQ(system.particleCount(), 0);
  EXPECT_FALSE(system.isPlaying());

  system.play();
  run(0.5);
  EXPECT_EQ(system.particleCount(), 4) << "play starts it again";
}

// --- Activation and copies ---

TEST_F(ParticlesTest, InactiveObjectsNeitherSimulateNorPlay) {
  ParticleSystem& system = addSystem();
  system.emissionRate = 8;
  run(1);
  ASSERT_EQ(system.particleCount(), 8);

  // The count is read before another tick, so deactivation itself has to drop the particles.
  system.gameObject().setActive(false);
  EXPECT_EQ(system.particleCount(), 0) << "hidden particles are gone";
  EXPECT_FALSE(system.isPlaying());
  run(1);
  EXPECT_EQ(system.particleCount(), 0);
  {
    LogCapture log;
    // Refused calls must leave nothing behind for later: after reactivation one second gives
    // exactly 8 particles, not 8 plus the 3 asked for here.
    system.play();
    system.emit(3);
    EXPECT_TRUE(log.contains("cannot play", LogLevel::Warning));
    EXPECT_TRUE(log.contains("cannot emit", LogLevel::Warning));
    EXPECT_EQ(system.particleCount(), 0);
  }

  system.gameObject().setActive(true);  // plays on awake again
  EXPECT_TRUE(system.isEmitting());
  run(1);
  EXPECT_EQ(system.particleCount(), 8);

  system.playOnAwake = false;
  // Switching the object off and on is what puts the changed playOnAwake to the test; the rate is
  // still 8, so a system that started would show particles.
  system.gameObject().setActive(false);
  system.gameObject().setActive(true);
  run(1);
  EXPECT_EQ(system.particleCount(), 0) << "without playOnAwake it waits for play()";
}

TEST_F(ParticlesTest, CopiesTakeTheSettingsButStartEmpty) {
  ParticleSystem& original = addSystem();
  original.emissionRate = 8;
  original.startSize = 0.7f;
  run(1);
  ASSERT_EQ(original.particleCount(), 8);

  // The original holds 8 live particles at this moment, so a copy that took over its running state
  // would not begin at 0.
  GameObject& copy = game_.instantiate(original.gameObject());
  auto* copied = copy.getComponent<ParticleSystem>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->particleCount(), 0);
  EXPECT_EQ(copied->emissionRate, 8);
  EXPECT_EQ(copied->startSize, 0.7f);

  auto prefab = GameObject::createTemplate("Spray");
  auto& templated = prefab->addComponent<ParticleSystem>();
  templated.emissionRate = 8;
  // This system does not come from addSystem(), so it needs its own long lifetime, and its copy
  // starts through the default of playOnAwake.
  templated.startLifetime = {100, 100};
  GameObject& live = game_.instantiate(*prefab);
  EXPECT_EQ(templated.particleCount(), 0) << "nothing runs on a template";
  EXPECT_EQ(live.getComponent<ParticleSystem>()->particleCount(), 0);
  run(1);
  EXPECT_EQ(templated.particleCount(), 0);
  EXPECT_EQ(live.getComponent<ParticleSystem>()->particleCount(), 8);
  EXPECT_EQ(copied->particleCount(), 8) << "a copy plays on awake like its original";
}

// --- Motion ---

TEST_F(ParticlesTest, DirectionSpreadAndSpeedFollowTheSettingsAndTheObject) {
  ParticleSystem& system = addSystem();
  system.emissionRate = 0;
  system.direction = {0, 0, 1};
  system.spreadAngle = 30;
  system.startSpeed = {2, 4};
  // Without the object's rotation the cone would lie round +z, where no direction has a cosine
  // above 0.5 against +x, and the check for cos 30° ≈ 0.866 would fail.
  system.gameObject().transform().setRotation(engine::Quat::euler(0, 90, 0));  // +z to +x
  system.emit(300);
  float widest = 1;
  for (const Particle& p : system.particles()) {
    const float speed = p.velocity.length();
    EXPECT_GE(speed, 2 - 1e-4f);
    EXPECT_LE(speed, 4 + 1e-4f);
    const float cosine = Vec3::dot(p.velocity / speed, {1, 0, 0});
    EXPECT_GE(cosine, std::cos(30 * 3.14159265f / 180) - 1e-4f);
    // The smallest cosine belongs to the widest angle. The angle is measured from the axis, so 30
    // allows a cone 60 degrees across.
    widest = std::min(widest, cosine);
  }
  EXPECT_LT(widest, std::cos(20 * 3.14159265f / 180)) << "the cone is used, not only its axis";
}

TEST_F(ParticlesTest, GravityAndDragShapeTheFlight) {
  ParticleSystem& system = addSystem();
  system.emissionRate = 0;
  system.spreadAngle = 0;
  system.startSpeed = {10, 10};
  system.gravityModifier = 1;
  system.emit(1);
  // Short frames keep the stepping error small: with g near 9.81, a first-order step of 1/64 s is
  // off by about 9.81 / 128 ≈ 0.08 m after a second, inside the 0.1 m allowed for the position.
  run(1, 1.0 / 64);
  const Particle& thrown = system.particles().front();
  EXPECT_NEAR(thrown.velocity.y, 10 - ParticleSystem::kGravity, 1e-3f);
  // 10 t - g t² / 2, give or take the stepping.
  EXPECT_NEAR(thrown.position.y, 10 - ParticleSystem::kGravity / 2, 0.1f);

  system.clear();
  system.gravityModifier = 0;
  // Drag of 2 for one second should leave about 10 · e⁻² ≈ 1.35 m/s. The upper bound adds 10
  // percent for stepping, and the lower one says that drag slows a particle but does not turn it
  // round.
  system.drag = 2;
  system.emit(1);
  run(1, 1.0 / 64);
  EXPECT_LT(system.particles().front().velocity.y, 10 * std::exp(-2.0f) * 1.1f);
  EXPECT_GT(system.particles().front().velocity.y, 0);
}

TEST_F(ParticlesTest, LocalParticlesMoveWithTheObjectWorldOnesStayBehind) {
  ParticleSystem& local = addSystem();
  local.emissionRate = 0;
  local.simulationSpace = SimulationSpace::Local;
  ParticleSystem& world = addSystem();
  world.emissionRate = 0;
  for (ParticleSystem* system : {&local, &world}) {
    // No tick runs between the emission and the checks, so the difference comes purely from how
    // worldPosition() treats each simulation space.
    system->emit(1);
    system->gameObject().transform().setPosition({5, 0, 0});
  }
  EXPECT_TRUE(engine::nearlyEqual(local.worldPosition(local.particles().front()), {5, 0, 0}));
  EXPECT_TRUE(engine::nearlyEqual(world.worldPosition(world.particles().front()), {0, 0, 0}));
}

TEST_F(ParticlesTest, AMovingEmitterSpreadsAFramesParticlesAlongItsPath) {
  ParticleSystem& system = addSystem();
  system.emissionRate = 40;
  // This frame is spent at the origin, so the system has a known earlier position to spread from.
  // Its own ten particles are then cleared to leave only those born on the move.
  game_.tick(0.25);
  system.clear();
  system.gameObject().transform().setPosition({10, 0, 0});
  game_.tick(0.25);  // ten particles born over the ten metres moved
  ASSERT_EQ(system.particleCount(), 10);
  std::vector<float> xs;
  for (const Particle& p : system.particles()) xs.push_back(p.position.x);
  // Sorting keeps the check independent of the order in which the system stores its particles.
  std::sort(xs.begin(), xs.end());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    EXPECT_NEAR(xs[i], static_cast<float>(i + 1), 1e-3f) << "one every metre, the last here";
  }
}

TEST_F(ParticlesTest, SizeAndColourBlendFromStartToEndOverALife) {
  ParticleSystem& system = addSystem();
  system.startSize = 1;
  system.endSize = 3;
  system.startColor = {1, 0, 0, 1};
  system.endColor = {0, 0, 1, 0};
  Particle p;
  p.lifetime = 2;
  // Halfway through life the size is 1 + (3 - 1) × 0.5 = 2, and each colour channel that changes
  // is at 0.5. At age 5 the ratio would be 2.5, so it has to be held at 1.
  p.age = 1;
  EXPECT_FLOAT_EQ(system.sizeOf(p), 2);
  const engine::Color middle = system.colorOf(p);
  EXPECT_FLOAT_EQ(middle.r, 0.5f);
  EXPECT_FLOAT_EQ(middle.b, 0.5f);
  EXPECT_FLOAT_EQ(middle.a, 0.5f);
  p.age = 5;  // past its life: the end look, not beyond it
  EXPECT_FLOAT_EQ(system.sizeOf(p), 3);
  EXPECT_FLOAT_EQ(system.colorOf(p).a, 0);
}

// --- Determinism and bad settings ---

std::vector<Particle> sprayFor(std::uint64_t seed) {
  engine::EngineOptions options;
  options.seed = seed;
  Engine game(options);
  auto& system = game.createObject("Spray").addComponent<ParticleSystem>();
  // Ranges for speed and lifetime, a wide cone and an emitter radius bring many random picks into
  // the result, so that a different seed shows.
  system.emissionRate = 60;
  system.startSpeed = {1, 6};
  system.startLifetime = {0.5f, 2};
  system.spreadAngle = 60;
  system.emitterRadius = 0.5f;
  system.gravityModifier = 1;
  // This is 1.5 s of game time against lifetimes of 0.5 to 2 s, so deaths are part of the compared
  // run as well as births.
  for (int i = 0; i < 90; ++i) game.tick(1.0 / 60);
  return system.particles();
}

bool same(const std::vector<Particle>& a, const std::vector<Particle>& b) {
  // Checked first so that the indexing below stays in range. The comparison is exact and by
  // position in the list, so a changed storage order also counts as a difference.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].position == b[i].position) || !(a[i].velocity == b[i].velocity) ||
        a[i].lifetime != b[i].lifetime || a[i].age != b[i].age) {
      return false;
    }
  }
  return true;
}

TEST(ParticleDeterminism, TheSameSeedGivesTheSameParticlesAnotherSeedOthers) {
  const std::vector<Particle> first = sprayFor(7);
  // Two empty lists would compare equal and prove nothing.
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(same(first, sprayFor(7)));
  EXPECT_FALSE(same(first, sprayFor(8)));
}

struct BadSetting {
  const char* field;
  // A plain function pointer, so the lambdas in the table cannot capture; they can still use kNaN
  // because it is constexpr.
  void (*spoil)(ParticleSystem&);
  int expected;  // particles after a second at 8 a second, lifetime 100 s
};

// An unusable rate means no emission, hence 0; the other rows still expect the full 8 × 1 s = 8.
// Two rows spoil emissionRate, so each new system has to make its own report.
TEST_F(ParticlesTest, BadSettingsAreReportedOnceAndSimulatedWithSafeValues) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const std::vector<BadSetting> cases = {
      {"emissionRate", [](ParticleSystem& s) { s.emissionRate = kNaN; }, 0},
      {"emissionRate", [](ParticleSystem& s) { s.emissionRate = -5; }, 0},
      {"duration", [](ParticleSystem& s) { s.duration = 0; }, 8},  // the shortest cycle
      // The 1 s fallback: the oldest, born at 0.125 s, is still alive at 1 s.
      {"startLifetime",
       [](ParticleSystem& s) {
         s.startLifetime = {kNaN, 1};
       },
       8},
      {"startSpeed",
       [](ParticleSystem& s) {
         s.startSpeed = {-1, 1};
       },
       8},
      {"spreadAngle", [](ParticleSystem& s) { s.spreadAngle = 400; }, 8},
      {"gravityModifier",
       [](ParticleSystem& s) { s.gravityModifier = std::numeric_limits<float>::infinity(); }, 8},
  };
  for (const BadSetting& row : cases) {
    SCOPED_TRACE(row.field);
    ParticleSystem& system = addSystem();
    system.emissionRate = 8;
    system.direction = {kNaN, 0, 0};  // falls back to up, silently
    row.spoil(system);
    // Opened after the fields are spoiled and before eight frames run, so the one report must come
    // from simulating, not be repeated per frame.
    LogCapture log;
    run(1);
    EXPECT_EQ(log.count(row.field), 1);
    EXPECT_EQ(system.particleCount(), row.expected);
    // Checks that neither the spoiled field nor the NaN direction leaks into positions. The rows
    // that expect 0 particles skip this loop.
    for (const Particle& p : system.particles()) {
      EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
                  std::isfinite(p.position.z));
    }
    game_.destroy(system.gameObject());
    game_.tick(0);
  }
}

}  // namespace
