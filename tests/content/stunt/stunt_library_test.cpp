// The stunt pieces: their names, where their driving surfaces lie (probed
// with the physics the vehicles ride on), and the finish and coin triggers.

#include "content/stunt/stunt_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/render.h"
#include "gameplay/player_magnet.h"
#include "gameplay/trigger_work.h"
#include "state/game_manager.h"

namespace content {
namespace {

using engine::Quat;
using engine::Vec3;
using P = stunt::PieceSizes;

// Multiply to turn degrees into radians; the lean test divides by it to get degrees back.
constexpr float kDegToRad = std::numbers::pi_v<float> / 180;

// Compares the full list of names, so adding or renaming a piece means changing the list here too.
TEST(StuntLibraryTest, HoldsEveryPieceTheLevelFilesNameAndNothingElse) {
  const StuntLibrary& library = StuntLibrary::instance();
  std::vector<std::string> expected = {
      "Barrel",   "BankedCurveLeft", "BankedCurveRight", "Cone",     "FinishMarker",
      "JumpRamp", "KickerRamp",      "LandingRamp",      "Loop",     "Pillar",
      "Plank",    "RoadStraight",    "StartMarker",      "StuntCoin"};
  // The library's list is expected in sorted order; sorting here lets the names above be written
  // in whatever order reads best.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(library.names(), expected);
  for (const std::string& name : expected) {
    const engine::GameObject* piece = library.find(name);
    ASSERT_NE(piece, nullptr) << name;
    EXPECT_EQ(piece->name(), name);
    EXPECT_TRUE(piece->isTemplate()) << name;
  }
  // "Ramp" is the tail of three real names, so this shows that a lookup needs the whole name and
  // that an unknown one gives null.
  EXPECT_EQ(library.find("Ramp"), nullptr);
  EXPECT_EQ(&library, &StuntLibrary::instance()) << "one library for the process";
}

// A point of a piece's driving surface, in the piece's own frame: where to
// look (x, z), from what height down, and the height expected there; or,
// with `none`, that the piece has no surface there.
struct Probe {
  // Both are relative to the piece's origin before it is placed; the test turns and shifts them
  // into the world.
  float x, z;
  float expectedHeight;
  // Height above the origin at which the ray starts. It has to be below an upper surface when a
  // lower one is meant, as on the loop.
  float from = 30;
  // When set, expectedHeight is ignored and a hit is the failure.
  bool none = false;
};

struct SurfaceCase {
  std::string_view piece;
  std::vector<Probe> probes;
};

// A parabola that starts level, so a vehicle meets no edge at the foot: halfway along it has
// reached a quarter of the height, and at the full length all of it.
float kickerAt(float z) {
  return P::kKickerHeight * (z / P::kKickerLength) * (z / P::kKickerLength);
}

std::vector<SurfaceCase> surfaceCases() {
  // Pieces are centred on x 0, so half the width reaches either edge.
  const float road = P::kRoadWidth / 2, plank = P::kPlankWidth / 2;
  const Vec3 exit = stunt::loopExit();
  // Probes sit a little inside or outside an edge to pin it down: a road is found at z 0.2 and
  // absent at z -0.3, so it starts near its origin. On the loop, two probes share one spot; from
  // height 2 the ray finds the way in at 0, and from 30 it meets the way out at kLoopRise first.
  return {
      {stunt::kRoadStraight,
       {{0, 0.2f, 0},
        {road - 0.1f, P::kRoadLength - 0.2f, 0},
        {-road + 0.1f, 5, 0},
        {0, -0.3f, 0, 30, true},
        {road + 0.2f, 5, 0, 30, true}}},
      {stunt::kPlank,
       {{0, 5, 0},
        {plank - 0.1f, 9.8f, 0},
        {plank + 0.2f, 5, 0, 30, true},
        {-plank - 0.2f, 5, 0, 30, true}}},
      {stunt::kKickerRamp,
       {{0, 0.3f, kickerAt(0.3f)}, {2, 3, kickerAt(3)}, {0, 5.9f, kickerAt(5.9f)}}},
      {stunt::kJumpRamp, {{0, 0.3f, 0}, {0, P::kJumpLength - 0.1f, P::kJumpHeight}}},
      {stunt::kLandingRamp,
       {{0, 0.1f, P::kLandingHeight},
        {0, P::kLandingLength - 0.1f, 0},
        {0, 4, P::kLandingHeight - 4 * P::kRampSlope}}},
      // Entry and exit are level, at the turn's ends.
      {stunt::kBankedCurveRight,
       {{0, 0.3f, 0},
        {P::kCurveRadius - 0.3f, P::kCurveRadius, 0},
        {P::kCurveRadius, P::kCurveRadius + P::kCurveWidth / 2 + 0.5f, 0, 30, true}}},
      {stunt::kBankedCurveLeft, {{0, 0.3f, 0}, {-P::kCurveRadius + 0.3f, P::kCurveRadius, 0}}},
      // The way in lies under the way out: looked at from above, the way out.
      {stunt::kLoop,
       {{0, 1, 0, 2},
        {0, P::kLoopLeadLength + 1, 0, 2},
        {0, P::kLoopLeadLength + 1, P::kLoopRise},
        {exit.x, exit.z - 0.3f, exit.y},
        {2 * P::kLoopRadius, P::kLoopLeadLength, P::kLoopRise / 2, P::kLoopRise / 2 + 2}}},
      {stunt::kStartMarker,
       {{0, 0, 0},
        {0, -P::kStartPadBack + 0.2f, 0},
        {P::kStartPadWidth / 2 - 0.2f, P::kStartPadLength - P::kStartPadBack - 0.2f, 0}}},
      {stunt::kFinishMarker,
       {{0, -P::kFinishPadBack + 0.2f, 0},
        {P::kFinishPadWidth / 2 - 0.2f, P::kFinishPadLength - P::kFinishPadBack - 0.2f, 0}}},
  };
}

// Every driving surface is where its sizes say, tagged "Road", and measured
// from the piece's origin at the edge a vehicle comes from, however the piece
// is placed.
TEST(StuntLibraryTest, DrivingSurfacesLieWhereTheSizesSayAndAreTaggedRoad) {
  // A place away from the origin and a quarter turn, so that a surface which ignores the
  // instance's position or rotation is missed.
  const Vec3 placedAt{40, 7, -25};
  const Quat turned = Quat::euler(0, 90, 0);
  for (const SurfaceCase& row : surfaceCases()) {
    SCOPED_TRACE(std::string(row.piece));
    // A new engine for each piece, so a ray cannot hit the piece of an earlier row.
    engine::Engine engine;
    engine.instantiate(*StuntLibrary::instance().find(row.piece), placedAt, turned);
    engine.tick(0.02);
    for (const Probe& probe : row.probes) {
      SCOPED_TRACE("at x " + std::to_string(probe.x) + ", z " + std::to_string(probe.z));
      // The quarter turn sends the piece's +Z to world +X and its +X to world -Z. A probe at x 0,
      // z 0.2 from height 30 starts at (40.2, 37, -25).
      const Vec3 above = placedAt + turned * Vec3{probe.x, probe.from, probe.z};
      engine::RaycastHit hit;
      // From the usual height of 30 the ray reaches 30 m below the piece's origin, so a miss means
      // the column there is empty well beneath the surface too.
      const bool found = engine.physics().raycast(above, {0, -1, 0}, hit, 60);
      if (probe.none) {
        EXPECT_FALSE(found) << "surface at " << hit.point.y - placedAt.y;
        continue;
      }
      ASSERT_TRUE(found);
      // The tolerance also covers probes set back from an edge: 0.1 m before the jump ramp's lip
      // the surface is about 0.04 m below the full height that is expected.
      EXPECT_NEAR(hit.point.y - placedAt.y, probe.expectedHeight, 0.05f);
      EXPECT_EQ(hit.collider->tag(), "Road");
    }
  }
}

// Slope of the surface under a point: the rise per metre along +Z of the piece.
float slopeAt(engine::Engine& engine, Vec3 point) {
  engine::RaycastHit hit;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns a float.
  EXPECT_TRUE(engine.physics().raycast(point + Vec3{0, 20, 0}, {0, -1, 0}, hit, 40));
  // A surface rising along +Z has a normal leaning towards -Z, hence the minus: a normal along (0,
  // 1, -0.38) gives a slope of 0.38. The world's z is used, so this holds for pieces placed
  // without a turn.
  return -hit.normal.z / hit.normal.y;
}

TEST(StuntLibraryTest, TheLandingRampMeetsAJumpAtTheSlopeItLeftTheLipAt) {
  engine::Engine engine;
  const StuntLibrary& library = StuntLibrary::instance();
  engine.instantiate(*library.find(stunt::kJumpRamp), Vec3{}, Quat::identity());
  // Set 100 m away so that the two ramps do not overlap; the probes on it add the same 100.
  engine.instantiate(*library.find(stunt::kLandingRamp), {0, 0, 100}, Quat::identity());
  engine.tick(0.02);
  const float lip = slopeAt(engine, {0, 0, P::kJumpLength - 0.3f});
  EXPECT_NEAR(lip, P::kRampSlope, 0.03f);
  EXPECT_NEAR(P::kRampSlope, std::tan(20.6f * kDegToRad), 0.005f) << "about 20 degrees";
  // Down at the same slope over its first third, then easing out to level.
  for (float z : {0.5f, P::kLandingLength / 3 - 0.5f}) {
    // The landing ramp falls along +Z, so its slope is the lip's with the sign reversed.
    EXPECT_NEAR(slopeAt(engine, {0, 0, 100 + z}), -lip, 0.03f) << "z " << z;
  }
  EXPECT_NEAR(slopeAt(engine, {0, 0, 100 + P::kLandingLength - 0.3f}), 0, 0.03f);
  EXPECT_LT(slopeAt(engine, {0, 0, 0.3f}), 0.05f) << "the jump ramp starts level";
}

TEST(StuntLibraryTest, BankedCurvesLeanIntoTheTurnMostInTheMiddle) {
  for (float turn : {1.0f, -1.0f}) {
    SCOPED_TRACE(turn > 0 ? "right" : "left");
    engine::Engine engine;
    const StuntLibrary& library = StuntLibrary::instance();
    engine.instantiate(*library.find(turn > 0 ? stunt::kBankedCurveRight : stunt::kBankedCurveLeft),
                       Vec3{}, Quat::identity());
    engine.tick(0.02);
    // Sine and cosine of 45 degrees, the middle of the quarter turn.
    const float half = std::sqrt(0.5f);
    // At angle a the centre line is at x = R(1 - cos a), z = R sin a, so the middle is at about
    // 0.293 R and 0.707 R. A left curve mirrors x through the sign of turn.
    const Vec3 middle{turn * P::kCurveRadius * (1 - half), 0, P::kCurveRadius * half};
    // Points to the centre of the turn, which lies one radius to the side of the entry.
    const Vec3 inward = Vec3{turn * P::kCurveRadius, 0, 0} - middle;
    engine::RaycastHit hit;
    ASSERT_TRUE(engine.physics().raycast(middle + Vec3{0, 10, 0}, {0, -1, 0}, hit, 20));
    // Angle between the surface normal and straight up, measured towards the centre: 0 on flat
    // ground, positive when the inner side is lower, and negative if the bank leaned outwards.
    const float lean = std::atan2(Vec3::dot(hit.normal, inward.normalized()), hit.normal.y);
    EXPECT_NEAR(lean / kDegToRad, P::kCurveBankDegrees, 0.5f);
    ASSERT_TRUE(engine.physics().raycast({0, 10, 0.3f}, {0, -1, 0}, hit, 20));
    // A normal this close to vertical allows a tilt of about 2.6 degrees at most.
    EXPECT_GT(hit.normal.y, 0.999f) << "level where a straight road meets it";
  }
}

// A body tagged "Player" (as a vehicle's is) that slides along +Z.
engine::GameObject& makeDriver(engine::Engine& engine, Vec3 from) {
  engine::GameObject& driver = engine.createObject("Driver");
  driver.setTag("Player");
  driver.transform().setPosition(from);
  // Kinematic, so the body goes where the test moves it and does not fall on the way to the
  // trigger.
  driver.addComponent<engine::Rigidbody>().setKinematic(true);
  driver.addComponent<engine::BoxCollider>().setSize({1.8f, 1.2f, 4});
  return driver;
}

// Moves half a metre per tick, well under the body's 4 m length, so it cannot jump over a trigger
// between two ticks. 20 m makes 40 steps; a remainder below half a metre is cut off.
void slide(engine::Engine& engine, engine::GameObject& driver, float metres) {
  for (int i = 0; i < static_cast<int>(metres * 2); ++i) {
    driver.transform().translate({0, 0, 0.5f});
    engine.tick(0.02);
  }
}

class Referee : public engine::Behaviour<Referee>, public game::LevelController {
 public:
  int completions = 0;
  // Counts each call without a guard of its own, so a finish that fires twice shows up as 2.
  void OnLevelCheck(int) override { ++completions; }
};

TEST(StuntTriggerTest, DrivingThroughTheFinishCompletesTheLevelOnceAndShowsTheConfetti) {
  engine::Engine engine;
  // The turn makes the marker's +Z point along world +X, so the test would fail if the trigger
  // ignored its rotation.
  engine::GameObject& finish = engine.instantiate(StuntLibrary::instance().finishMarker(),
                                                  {10, 0, 50}, Quat::euler(0, 90, 0));
  auto& referee = engine.createObject("Referee").addComponent<Referee>();
  // Registered before the driver moves, so that the completion has a receiver. The same object
  // serves as both arguments, being a behaviour and a level controller at once.
  game::GameManager::Instance().setLevelController(referee, referee);
  engine::GameObject* confetti = finish.findChild("FinishParticles");
  ASSERT_NE(confetti, nullptr);
  EXPECT_FALSE(confetti->activeSelf());
  EXPECT_EQ(finish.child(0).name(), "Visual") << "the first child is the look";
  EXPECT_NE(finish.getComponent<engine::AudioSource>(), nullptr);

  // Along the finish marker's own +Z, which is world +X here.
  engine::GameObject& driver = makeDriver(engine, {0, 1, 50});
  driver.transform().setRotation(Quat::euler(0, 90, 0));
  // 40 steps of 0.5 m take the driver from x 0 to x 20, right through the finish at x 10.
  for (int i = 0; i < 40; ++i) {
    driver.transform().translate({0.5f, 0, 0});
    engine.tick(0.02);
  }
  EXPECT_EQ(referee.completions, 1);
  EXPECT_TRUE(game::GameManager::Instance().dragIncrease) << "the vehicle brakes to a stop";
  EXPECT_TRUE(confetti->activeSelf());
  // Back through it: the finish has fired for good.
  for (int i = 0; i < 40; ++i) {
    driver.transform().translate({-0.5f, 0, 0});
    engine.tick(0.02);
  }
  // The way back leads through the same volume from the far side, and the count has to stay at 1.
  EXPECT_EQ(referee.completions, 1);
}

TEST(StuntTriggerTest, ACoinIsPickedUpOnceItsVolumeAndLookGoAndTheSparkleShows) {
  engine::Engine engine;
  engine::GameObject& coin = engine.instantiate(*StuntLibrary::instance().find(stunt::kStuntCoin),
                                                {0, 0, 10}, Quat::identity());
  auto* pickup = coin.getComponent<game::TriggerWork>();
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pickup->triggerType, game::TriggerType::CoinsStunt);
  ASSERT_NE(coin.getComponent<game::CheckMagnet>(), nullptr);
  engine::GameObject* sparkle = coin.findChild("CoinsPickParticles");
  ASSERT_NE(sparkle, nullptr);
  EXPECT_FALSE(sparkle->activeSelf());

  engine::GameObject& driver = makeDriver(engine, {0, 1, 0});
  // From z 0 to z 20, past the coin at z 10.
  slide(engine, driver, 20);
  // The drive test tells collected coins by this switched-off collider, so a pickup that leaves it
  // enabled would count as missed there.
  EXPECT_FALSE(coin.getComponent<engine::BoxCollider>()->enabled());
  EXPECT_FALSE(coin.getComponent<engine::MeshRenderer>()->enabled());
  EXPECT_FALSE(coin.getComponent<game::CheckMagnet>()->enabled());
  EXPECT_TRUE(sparkle->activeSelf());
  // The pickup disables components and keeps the object, so a collected coin can still be found
  // and counted after the run.
  EXPECT_TRUE(coin.alive()) << "stunt coins stay in the level";
}

}  // namespace
}  // namespace content
