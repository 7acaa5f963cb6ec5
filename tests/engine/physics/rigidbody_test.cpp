/*
 * Runs rigid bodies through fixed steps and compares where they end up, and how fast, with results
 * worked out by hand. Each case builds a fresh Engine, so no state passes from one table row to
 * the next, then sets up the body, runs a known number of steps and reads the transform and
 * velocity. The expected numbers follow the solver's own step scheme rather than continuous
 * motion, so changing the order of drag, forces and movement, or the step length, breaks them.
 * Transform writes made between steps act as teleports for dynamic bodies and as motion for
 * kinematic ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_support.h"

namespace engine {
namespace {

using test::makeBox;
using test::makeGround;
using test::steps;

// The tests also rely on its value being 0.02 s: 50 steps are taken as one second, after which a
// falling body must move at 9.81 m/s.
constexpr float kDt = static_cast<float>(Clock::kFixedDeltaTime);

TEST(RigidbodyTest, DynamicBodiesFallKinematicAndWeightlessOnesStay) {
  struct Case {
    const char* name;
    bool kinematic;
    bool useGravity;
    bool falls;
  };
  const Case cases[] = {
      {"dynamic", false, true, true},
      {"kinematic", true, true, false},
      {"without gravity", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    GameObject& box = makeBox(engine, "Box", {0, 10, 0}, Vec3::one(), 2, c.kinematic);
    box.getComponent<Rigidbody>()->setUseGravity(c.useGravity);
    steps(engine, 50);
    // Semi-implicit Euler: after n steps the drop is g·dt²·n(n+1)/2.
    const float drop = 9.81f * kDt * kDt * 50 * 51 / 2;
    // With 50 steps the drop is 9.81 · 0.0004 · 1275 = 5.003 m. The continuous g·t²/2 would give
    // 4.905, far outside the tolerance, so this pins the integration scheme. The mass of 2 must
    // not matter.
    EXPECT_NEAR(box.transform().position().y, c.falls ? 10 - drop : 10, 1e-3f);
    EXPECT_NEAR(box.getComponent<Rigidbody>()->velocity().y, c.falls ? -9.81f : 0, 1e-3f);
  }
}

TEST(RigidbodyTest, DragDividesTheVelocityByOnePlusDragTimesStepEachStep) {
  for (float drag : {0.0f, 0.1f, 1.0f, 2.0f, 3.0f, 10.0f}) {
    SCOPED_TRACE(drag);
    Engine engine;
    GameObject& box = makeBox(engine, "Box", {0, 10, 0});
    auto& body = *box.getComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setDrag(drag);
    body.setVelocity({10, 0, 0});
    steps(engine, 1);
    // For drag 10 the divisor is 1.2, which leaves 8.33 after one step. Multiplying by 1 - drag·dt
    // instead would leave 8, so the two forms are told apart at the high drags.
    EXPECT_NEAR(body.velocity().x, 10 / (1 + drag * kDt), 1e-3f);
    steps(engine, 9);
    EXPECT_NEAR(body.velocity().x, 10 / std::pow(1 + drag * kDt, 10.0f), 2e-3f);
  }
}

TEST(RigidbodyTest, DragActsBeforeTheStepsForcesSoFallingSettlesAtTerminalVelocity) {
  Engine engine;
  GameObject& box = makeBox(engine, "Box", {0, 1000, 0});
  box.getComponent<Rigidbody>()->setDrag(2);
  // Each step divides the remaining gap to the terminal speed by 1.04, so 500 steps close it
  // fully. The result is 9.81 · 1.04 / 2 = 5.10 m/s; applying drag after gravity would settle at
  // 4.905 and fail.
  steps(engine, 500);
  // v = v / (1 + drag·dt) + g·dt settles where v = g·(1 + drag·dt) / drag.
  EXPECT_NEAR(box.getComponent<Rigidbody>()->velocity().y, -9.81f * (1 + 2 * kDt) / 2, 0.01f);
}

TEST(RigidbodyTest, ForceModesChangeTheVelocityAsTheirUnitsSay) {
  struct Case {
    ForceMode mode;
    float amount;
    // True for modes that change the velocity inside addForce itself; the others wait for the next
    // step.
    bool atOnce;
    float expected;  // m/s along x after the change (and after one step if not at once)
  };
  // On 2 kg with a 0.02 s step, the force of 100 N gives 100 / 2 · 0.02 = 1 m/s and the
  // acceleration gives 10 · 0.02 = 0.2 m/s. VelocityChange and Acceleration leave the mass out.
  const Case cases[] = {
      {ForceMode::Impulse, 10, true, 5},  // 10 N·s on 2 kg
      {ForceMode::VelocityChange, 10, true, 10},
      {ForceMode::Force, 100, false, 100.0f / 2 * kDt},
      {ForceMode::Acceleration, 10, false, 10 * kDt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Engine engine;
    GameObject& box = makeBox(engine, "Box", {0, 10, 0}, Vec3::one(), 2);
    auto& body = *box.getComponent<Rigidbody>();
    body.setUseGravity(false);
    body.addForce({c.amount, 0, 0}, c.mode);
    if (c.atOnce) {
      EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f);
    }
    steps(engine, 1);
    EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f);
    // A force that was not cleared after its step would add the same amount again here.
    steps(engine, 1);
    EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f) << "a force lasts one step";
  }
}

TEST(RigidbodyTest, FrozenRotationAboutXAndZKeepsTheBodyLevel) {
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "free");
    Engine engine;
    GameObject& box = makeBox(engine, "Box", {0, 10, 0}, {1, 0.5f, 2}, 100);
    auto& body = *box.getComponent<Rigidbody>();
    body.setUseGravity(false);
    if (frozen) {
      body.setConstraints(RigidbodyConstraints::FreezeRotationX |
                          RigidbodyConstraints::FreezeRotationZ);
    }
    // A push on the front-left corner, from below: it would pitch, roll and yaw.
    body.addForceAtPosition({200, 300, 0}, {-0.5f, 9.75f, 1}, ForceMode::Impulse);
    // From the centre at (0, 10, 0) the arm is (-0.5, -0.25, 1), and arm × impulse is (-300, 200,
    // -100). All three axes get a turn, so the frozen case must drop the x and z parts and keep
    // the y part.
    steps(engine, 25);
    const Vec3 up = box.transform().up();
    if (frozen) {
      EXPECT_NEAR(up.y, 1, 1e-4f);
      EXPECT_NEAR(body.angularVelocity().x, 0, 1e-5f);
      EXPECT_NEAR(body.angularVelocity().z, 0, 1e-5f);
      EXPECT_GT(std::fabs(body.angularVelocity().y), 0.1f) << "yaw stays free";
    } else {
      // The control case: it shows that the same push really tilts a free body, without which the
      // level check above would prove little.
      EXPECT_LT(up.y, 0.99f);
    }
  }
}

TEST(RigidbodyTest, FrozenPositionAxesStayPut) {
  struct Case {
    const char* name;
    RigidbodyConstraints constraints;
    Vec3 moves;  // 1 where the body may move
  };
  const Case cases[] = {
      {"none", RigidbodyConstraints::None, {1, 1, 1}},
      {"x", RigidbodyConstraints::FreezePositionX, {0, 1, 1}},
      {"y", RigidbodyConstraints::FreezePositionY, {1, 0, 1}},
      {"z", RigidbodyConstraints::FreezePositionZ, {1, 1, 0}},
      {"all position", RigidbodyConstraints::FreezePosition, {0, 0, 0}},
      {"all", RigidbodyConstraints::FreezeAll, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    GameObject& box = makeBox(engine, "Box", {0, 10, 0});
    auto& body = *box.getComponent<Rigidbody>();
    body.setConstraints(c.constraints);
    body.setVelocity({1, 1, 1});
    // The spin tells frozen position apart from frozen rotation: rows that hold only position must
    // still turn.
    body.addTorque({1, 1, 1}, ForceMode::VelocityChange);
    steps(engine, 10);
    const Vec3 moved = box.transform().position() - Vec3{0, 10, 0};
    EXPECT_EQ(std::fabs(moved.x) > 0.01f, c.moves.x > 0);
    // Gravity is on, so y moves by 10 · 0.02 - 9.81 · 0.0004 · 55 = 0.2 - 0.216 = -0.016 m, just
    // past the 0.01 limit. With nine steps it would be only 0.003 and the check would fail, so the
    // step count and the start velocity belong together.
    EXPECT_EQ(std::fabs(moved.y) > 0.01f, c.moves.y > 0);
    EXPECT_EQ(std::fabs(moved.z) > 0.01f, c.moves.z > 0);
    const bool turns = c.constraints != RigidbodyConstraints::FreezeAll;
    EXPECT_EQ(box.transform().rotation() == Quat::identity(), !turns);
  }
}

TEST(RigidbodyTest, ShapesComeToRestOnTheGroundAtTheirOwnHeight) {
  struct Case {
    const char* name;
    float restingHeight;  // of the object's origin
  };
  // Each height is half the shape's default height above a ground surface at y = 0, so the capsule
  // stands 2 m tall.
  const Case cases[] = {{"box", 0.5f}, {"sphere", 0.5f}, {"capsule", 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    makeGround(engine);
    GameObject& shape = engine.createObject(c.name);
    shape.transform().setPosition({0, 3, 0});
    // The body is added before its collider, so it has to take up a shape that arrives later.
    shape.addComponent<Rigidbody>();
    if (std::string(c.name) == "box") shape.addComponent<BoxCollider>();
    if (std::string(c.name) == "sphere") shape.addComponent<SphereCollider>();
    if (std::string(c.name) == "capsule") shape.addComponent<CapsuleCollider>();
    // Three seconds, while the fall itself takes less than one, which leaves time to settle.
    steps(engine, 150);
    EXPECT_NEAR(shape.transform().position().y, c.restingHeight, 0.03f);
    EXPECT_LT(shape.getComponent<Rigidbody>()->velocity().length(), 0.05f);
  }
}

TEST(RigidbodyTest, BodiesRestOnTerrainAndOnTriangleMeshes) {
  for (bool terrain : {true, false}) {
    SCOPED_TRACE(terrain ? "terrain" : "mesh");
    Engine engine;
    GameObject& ground = engine.createObject("Ground");
    // Both grounds start at their object's corner and reach 20 m along x and z, so this offset
    // centres them under the ball and puts the surface at 2 + 0.5 = 2.5.
    ground.transform().setPosition({-10, 2, -10});
    if (terrain) {
      // 21 × 21 samples 1 m apart, all at 0.5 m above the object.
      ground.addComponent<TerrainCollider>().setHeights(21, 21, 1, std::vector<float>(441, 0.5f));
    } else {
      ground.addComponent<MeshCollider>().setMesh(
          {{0, 0.5f, 0}, {20, 0.5f, 0}, {20, 0.5f, 20}, {0, 0.5f, 20}}, {0, 2, 1, 0, 3, 2});
    }
    GameObject& ball = engine.createObject("Ball");
    // Off centre, so the ball lands neither on a terrain sample nor on the mesh's diagonal.
    ball.transform().setPosition({0.3f, 6, 0.2f});
    ball.addComponent<Rigidbody>();
    ball.addComponent<SphereCollider>().setRadius(0.5f);
    steps(engine, 150);
    EXPECT_NEAR(ball.transform().position().y, 2.5f + 0.5f, 0.03f);
  }
}

TEST(RigidbodyTest, MovingADynamicBodysTransformTeleportsItAndKeepsItsVelocity) {
  Engine engine;
  GameObject& box = makeBox(engine, "Box", {0, 10, 0});
  auto& body = *box.getComponent<Rigidbody>();
  body.setUseGravity(false);
  body.setVelocity({2, 0, 0});
  steps(engine, 5);
  // The body has already moved to x = 0.2 by itself. The next step must start from the written
  // position instead and still add one step of velocity, 2 · 0.02 = 0.04.
  box.transform().setPosition({50, 3, 0});
  steps(engine, 1);
  EXPECT_NEAR(box.transform().position().x, 50 + 2 * kDt, 1e-4f);
  EXPECT_NEAR(box.transform().position().y, 3, 1e-4f);
  EXPECT_NEAR(body.velocity().x, 2, 1e-4f);
}

TEST(RigidbodyTest, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
  Engine engine;
  makeGround(engine);
  GameObject& pusher = makeBox(engine, "Pusher", {-3, 0.5f, 0}, Vec3::one(), 1, true);
  GameObject& crate = makeBox(engine, "Crate", {0, 0.5f, 0});
  steps(engine, 10);
  for (int i = 0; i < 50; ++i) {
    // One small move per step makes a steady push of 0.05 / 0.02 = 2.5 m/s; a single 2.5 m jump
    // would not test pushing.
    pusher.transform().translate({0.05f, 0, 0});
    steps(engine, 1);
  }
  EXPECT_NEAR(pusher.transform().position().x, -0.5f, 1e-4f);
  EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-4f)
      << "kinematic: no gravity, no push back";
  // The pusher ends at x = -0.5 with its front face at 0. The crate is half a metre deep on that
  // side, so it has to be near 0.5 or beyond; 0.4 leaves room for a little overlap.
  EXPECT_GT(crate.transform().position().x, 0.4f) << "the crate was pushed";
}

TEST(RigidbodyTest, MakingABodyDynamicAgainStartsItAtRestAndItFalls) {
  Engine engine;
  GameObject& box = makeBox(engine, "Box", {0, 10, 0}, Vec3::one(), 1, true);
  auto& body = *box.getComponent<Rigidbody>();
  steps(engine, 10);
  EXPECT_FLOAT_EQ(box.transform().position().y, 10);
  body.setKinematic(false);
  EXPECT_EQ(body.velocity(), Vec3{});
  steps(engine, 10);
  // Ten steps of free fall drop it by 9.81 · 0.0004 · 55 = 0.22 m, to about 9.78.
  EXPECT_LT(box.transform().position().y, 9.9f);
}

TEST(RigidbodyTest, TheCentreOfMassDecidesWhetherAForceTurnsTheBody) {
  for (float offset : {0.0f, 0.5f}) {
    SCOPED_TRACE(offset);
    Engine engine;
    GameObject& box = makeBox(engine, "Box", {0, 10, 0}, {1, 1, 1});
    auto& body = *box.getComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setCenterOfMass({0, offset, 0});
    // The world position follows the setter at once, without a step in between.
    EXPECT_TRUE(nearlyEqual(body.worldCenterOfMass(), {0, 10 + offset, 0}));
    // A sideways push through the object's origin.
    body.addForceAtPosition({0, 0, 10}, {0, 10, 0}, ForceMode::Impulse);
    // The arm from the centre of mass to the push is (0, -offset, 0). For 0.5 the turn is -0.5 ·
    // 10 = -5 about x; for 0 the push goes through the centre and only moves the body.
    steps(engine, 5);
    EXPECT_EQ(std::fabs(body.angularVelocity().x) > 0.1f, offset != 0);
  }
}

TEST(RigidbodyTest, ARunReplaysExactly) {
  auto run = [] {
    Engine engine;
    makeGround(engine);
    std::vector<Vec3> positions;
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 8; ++i) {
      // The boxes start 0.2 m apart in height and shifted sideways, so they collide and tumble.
      // That makes the result depend on contact order, where a difference between runs would show.
      boxes.push_back(
          &makeBox(engine, "Box", {0.3f * static_cast<float>(i % 3), 1.0f + 1.2f * i, 0.1f * i}));
    }
    steps(engine, 200);
    // Positions are copied out because the boxes go away with the engine at the end of the run.
    for (GameObject* box : boxes) positions.push_back(box->transform().position());
    return positions;
  };
  EXPECT_EQ(run(), run());
}

TEST(RigidbodyTest, TemplateCopiesTakeTheSettingsAndSimulateOnTheirOwn) {
  Engine engine;
  auto prefab = GameObject::createTemplate("Crate");
  auto& body = prefab->addComponent<Rigidbody>();
  body.setMass(40);
  body.setDrag(0.5f);
  body.setUseGravity(false);
  body.setVelocity({0, 0, 3});
  prefab->addComponent<BoxCollider>();
  EXPECT_FALSE(body.simulated()) << "templates stay out of the simulation";

  GameObject& a = engine.instantiate(*prefab, {0, 5, 0}, Quat::identity());
  GameObject& b = engine.instantiate(*prefab, {10, 5, 0}, Quat::identity());
  auto* bodyA = a.getComponent<Rigidbody>();
  ASSERT_TRUE(bodyA->simulated());
  EXPECT_FLOAT_EQ(bodyA->mass(), 40);
  EXPECT_FLOAT_EQ(bodyA->drag(), 0.5f);
  // Only the two copies count; the template's own body is not in the world.
  EXPECT_EQ(engine.physics().bodyCount(), 2);
  steps(engine, 10);
  // With drag 0.5 the 3 m/s start covers about 0.57 m in ten steps, so the margin over 0.5 is
  // small.
  EXPECT_GT(a.transform().position().z, 0.5f) << "the template's velocity is the copies' start";
  EXPECT_NEAR(a.transform().position().y, 5, 1e-4f);
  EXPECT_NEAR(b.transform().position().z, a.transform().position().z, 1e-5f);
}

TEST(RigidbodyTest, DeactivatingAnObjectTakesItsBodyOutOfTheSimulation) {
  Engine engine;
  GameObject& box = makeBox(engine, "Box", {0, 10, 0});
  steps(engine, 5);
  EXPECT_EQ(engine.physics().bodyCount(), 1);
  EXPECT_EQ(engine.physics().colliderCount(), 1);
  box.setActive(false);
  // Both counts drop inside setActive, before another step runs.
  EXPECT_EQ(engine.physics().bodyCount(), 0);
  EXPECT_EQ(engine.physics().colliderCount(), 0);
  const float y = box.transform().position().y;
  steps(engine, 5);
  EXPECT_FLOAT_EQ(box.transform().position().y, y);
  box.setActive(true);
  steps(engine, 5);
  // Reactivating puts the body back at the height where it stopped, and gravity takes hold again.
  EXPECT_LT(box.transform().position().y, y);
  engine.destroy(box);
  steps(engine, 1);
  EXPECT_EQ(engine.physics().bodyCount(), 0);
}

}  // namespace
}  // namespace engine
