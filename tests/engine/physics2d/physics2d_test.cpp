/*
 * Checks the 2D physics through whole scenes: kinds of body, frozen time, trigger and collision
 * reports, layers and queries, wheel joints, edge and polygon shapes, and continuous collision.
 * Each test creates an Engine, builds objects from 2D components, and ticks it by fixed steps
 * before reading positions, journals or query results. The expected numbers come from the
 * geometry, for example a crate of height 1 resting on ground at y = 0 has its centre at 0.5.
 * Bodies are given time to settle before such a height is compared, and the tolerances leave room
 * for the solver.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics2d/physics2d.h"

namespace engine {
namespace {

// Each tick is as long as one fixed step, so count is also the number of physics steps.
void steps(Engine& engine, int count) {
  for (int i = 0; i < count; ++i) engine.tick(Clock::kFixedDeltaTime);
}

// A static slab whose top is at y = 0.
GameObject& makeGround(Engine& engine, float width = 100) {
  GameObject& ground = engine.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<BoxCollider2D>().setSize({width, 1});
  return ground;
}

// The body keeps its default type, which falls under gravity. Tests that need another kind change
// it afterwards.
GameObject& makeCrate(Engine& engine, std::string name, Vec2 at) {
  GameObject& crate = engine.createObject(std::move(name));
  crate.transform().setPosition({at.x, at.y, 0});
  crate.addComponent<Rigidbody2D>();
  crate.addComponent<BoxCollider2D>().setSize({1, 1});
  return crate;
}

// Writes what the physics reports to it.
class Reports : public Behaviour<Reports> {
 public:
  std::vector<std::string> journal;
  // True until a trigger report stores the real state, so a report that never came cannot look
  // like an unlocked world.
  bool lockedDuringReport = true;
  std::function<void(Collider2D&)> onEnter;
  void onTriggerEnter2D(Collider2D& other) override {
    journal.push_back("trigger:" + other.gameObject().name());
    lockedDuringReport = engine().physics2d().locked();
    if (onEnter) onEnter(other);
  }
  void onCollisionEnter2D(Collider2D& other) override {
    journal.push_back("hit:" + other.gameObject().name());
  }
};

// Three equal crates start at y = 3 and differ only in body type, so a difference in height after
// the fall comes from the type alone.
TEST(Physics2DTest, BodiesOfEachKindMoveAsTheirKindDoes) {
  Engine engine;
  makeGround(engine);
  GameObject& crate = makeCrate(engine, "Crate", {0, 3});
  GameObject& platform = makeCrate(engine, "Platform", {5, 3});
  platform.getComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
  GameObject& post = makeCrate(engine, "Post", {-5, 3});
  post.getComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Static);
  steps(engine, 150);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f) << "landed on the slab";
  EXPECT_NEAR(crate.transform().position().x, 0, 1e-3f);
  EXPECT_FLOAT_EQ(post.transform().position().y, 3) << "static bodies stay";
  EXPECT_FLOAT_EQ(platform.transform().position().y, 3) << "kinematic bodies ignore gravity";

  // A kinematic body follows its transform and carries what rests on it.
  GameObject& rider = makeCrate(engine, "Rider", {5, 4.2f});
  // The platform's top is at 3.5 and the rider's underside at 3.7, so it first drops 0.2 m and
  // settles before the platform moves.
  steps(engine, 50);
  for (int i = 0; i < 50; ++i) {
    // 0.02 m in each of 50 steps makes 1 m in all. The body must derive a speed of 1 from these
    // moves, since friction can carry the rider only if the platform has a velocity.
    platform.transform().translate({0.02f, 0, 0});
    steps(engine, 1);
  }
  EXPECT_NEAR(platform.getComponent<Rigidbody2D>()->velocity().x, 1, 1e-3f);
  EXPECT_GT(rider.transform().position().x, 5.7f) << "friction took the rider along";

  // Made dynamic, the platform falls.
  platform.getComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Dynamic);
  steps(engine, 5);
  EXPECT_LT(platform.transform().position().y, 3);
}

// Frames go on ticking at scale 0 but the crate must not move at all, and after the scale is
// restored it falls on from the same height.
TEST(Physics2DTest, ATimeScaleOfZeroFreezesTheWorld) {
  Engine engine;
  GameObject& crate = makeCrate(engine, "Crate", {0, 10});
  steps(engine, 10);
  const float y = crate.transform().position().y;
  engine.setTimeScale(0);
  steps(engine, 50);
  EXPECT_FLOAT_EQ(crate.transform().position().y, y);
  engine.setTimeScale(1);
  steps(engine, 5);
  EXPECT_LT(crate.transform().position().y, y);
}

// A crate falls through a zone between y 1.5 and 2.5 and lands on the ground. Both sides report
// the trigger once, and the zone's reaction changes the world from inside its own callback.
TEST(Physics2DTest, TriggersReportEachEnterOnceAfterTheStepWhenTheWorldMayChange) {
  Engine engine;
  GameObject& zone = engine.createObject("Zone");
  zone.transform().setPosition({0, 2, 0});
  auto& box = zone.addComponent<BoxCollider2D>();
  box.setSize({4, 1});
  box.setTrigger(true);
  auto& zoneReports = zone.addComponent<Reports>();
  GameObject& crate = makeCrate(engine, "Crate", {0, 4});
  auto& crateReports = crate.addComponent<Reports>();
  makeGround(engine);
  // The zone's reaction edits the world: a new body and a disabled collider.
  zoneReports.onEnter = [&](Collider2D&) {
    // Placed at x = 10, outside the zone, so the new crate adds no second entry to the zone's
    // journal.
    makeCrate(engine, "Spawned", {10, 3});
    box.setEnabled(false);
  };
  steps(engine, 120);
  EXPECT_EQ(zoneReports.journal, (std::vector<std::string>{"trigger:Crate"}));
  EXPECT_EQ(crateReports.journal, (std::vector<std::string>{"trigger:Zone", "hit:Ground"}));
  EXPECT_FALSE(zoneReports.lockedDuringReport);
  GameObject* spawned = engine.find("Spawned");
  ASSERT_NE(spawned, nullptr);
  EXPECT_NEAR(spawned->transform().position().y, 0.5f, 0.03f) << "the new body fell and landed";
}

// Layers matter twice: the matrix decides which bodies touch, and a query's bit mask decides which
// colliders it can see.
TEST(Physics2DTest, LayersDecideContactsAndWhatQueriesSee) {
  Engine engine;
  makeGround(engine);
  GameObject& ghost = makeCrate(engine, "Ghost", {0, 2});
  ghost.setLayer(5);
  engine.physics2d().setLayersCollide(5, 0, false);
  GameObject& crate = makeCrate(engine, "Crate", {3, 2});
  steps(engine, 100);
  EXPECT_LT(ghost.transform().position().y, -5) << "layer 5 passes through layer 0";
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);

  RaycastHit2D hit;
  ASSERT_TRUE(engine.physics2d().raycast({3, 5}, {0, -1}, 100, 1 << 0, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Crate");
  // The ray starts at y = 5 and the resting crate's top is at 1, so 4 remains.
  EXPECT_NEAR(hit.distance, 4, 0.02f);
  EXPECT_EQ(hit.rigidbody, crate.getComponent<Rigidbody2D>());
  RaycastQuery2D past;
  past.origin = {3, 5};
  past.direction = {0, -1};
  // Same ray, but the crate's body is skipped, so the ground below it becomes the nearest hit.
  past.ignore = crate.getComponent<Rigidbody2D>();
  ASSERT_TRUE(engine.physics2d().raycast(past, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
  EXPECT_FALSE(engine.physics2d().raycast({3, 5}, {0, -1}, 100, 1 << 7, hit));
  // The mask -1 has every bit set, so the layers cannot be the reason for the miss.
  EXPECT_FALSE(engine.physics2d().raycast({3, 5}, {0, 0}, 100, -1, hit)) << "no direction";

  // The circle reaches down to y = 0.4 and stays clear of the ground, which shares layer 0, so the
  // crate is the single result.
  EXPECT_EQ(engine.physics2d().overlapCircle({3, 0.5f}, 0.1f, 1 << 0).size(), 1u);
  EXPECT_TRUE(engine.physics2d().overlapCircle({3, 2}, 0.1f).empty());
  EXPECT_TRUE(engine.physics2d().overlapCircle({3, 0.5f}, 0.1f, 1 << 5).empty());
}

// A body on two sprung wheels must first stand, then drive when one wheel gets a motor. The
// anchors lie 0.7 below the body's centre, at 1.2 - 0.7 = 0.5, which is where the wheels of radius
// 0.5 touch the ground.
TEST(Physics2DTest, AWheelJointMotorDrivesACarAndItsSpringHoldsTheWheels) {
  Engine engine;
  makeGround(engine, 400);
  GameObject& car = engine.createObject("Car");
  car.transform().setPosition({0, 1.2f, 0});
  car.addComponent<Rigidbody2D>().setMass(10);
  car.addComponent<BoxCollider2D>().setSize({2.4f, 0.5f});
  std::vector<WheelJoint2D*> joints;
  for (float x : {-0.8f, 0.8f}) {
    GameObject& wheel = engine.createObject("Wheel");
    wheel.transform().setPosition({x, 0.5f, 0});
    auto& body = wheel.addComponent<Rigidbody2D>();
    body.setMass(1);
    auto& tyre = wheel.addComponent<CircleCollider2D>();
    tyre.setRadius(0.5f);
    tyre.setFriction(1);
    auto& joint = car.addComponent<WheelJoint2D>();
    // Assigned after the component has been added, so the joint has to pick up its wheel later, by
    // the first step at the latest.
    joint.connectedBody = body;
    joint.anchor = {x, -0.7f};
    joints.push_back(&joint);
  }
  steps(engine, 1);
  EXPECT_EQ(engine.physics2d().jointCount(), 2) << "both joined, wheels named after enabling";
  steps(engine, 49);
  EXPECT_NEAR(car.transform().position().y, 1.2f, 0.25f) << "the springs hold the body up";
  joints[0]->setMotor({-720, 200});  // clockwise: to the right
  steps(engine, 150);
  EXPECT_GT(car.transform().position().x, 5);
  EXPECT_NEAR(joints[0]->jointSpeed(), -720, 30);
  // 720 degrees a second are 2 turns, and a wheel of radius 0.5 rolls 2 * pi * 0.5 = 3.14 m per
  // turn, so the car should reach about 6.28.
  EXPECT_NEAR(car.getComponent<Rigidbody2D>()->velocity().x, 2 * 3.14159f * 0.5f * 2, 0.5f);

  // Both joints sit on the car, so index 1 is the second wheel's. The count must drop at once,
  // without a step.
  joints[0]->gameObject().getComponents<WheelJoint2D>()[1]->setEnabled(false);
  EXPECT_EQ(engine.physics2d().jointCount(), 1);
}

// The chain dips to -0.5 in the middle. Lying level there, the crate's corners rest on the slopes
// and its centre stays near 0.18, so a height below 0 means it fell through.
TEST(Physics2DTest, AnEdgeWithARadiusIsSolidAndRebuildsWhenItsPointsChange) {
  Engine engine;
  GameObject& line = engine.createObject("Line");
  auto& edge = line.addComponent<EdgeCollider2D>();
  edge.setEdgeRadius(0.1f);
  edge.setPoints({{-3, 0}, {0, -0.5f}, {3, 0}});
  GameObject& crate = makeCrate(engine, "Crate", {2, 2});
  steps(engine, 100);
  EXPECT_GT(crate.transform().position().y, 0) << "rests on the chain, not through it";
  // The old chain must vanish from under the crate. On the new one it rests at the line plus edge
  // radius plus half its height, which is -4.4.
  edge.setPoints({{-3, -5}, {3, -5}});
  steps(engine, 100);
  EXPECT_NEAR(crate.transform().position().y, -5 + 0.1f + 0.5f, 0.05f);
  edge.setPoints({{0, 0}});
  EXPECT_EQ(engine.physics2d().overlapCircle({0, 0}, 0.05f).size(), 1u) << "a lone rounded point";
}

// The first outline bends inwards at (1, 0.2) and the second has all its points on one line, so it
// has no area. Both colliders stay registered but have no shape to hit.
TEST(Physics2DTest, BadShapesTouchNothingAndSayWhy) {
  Engine engine;
  GameObject& bad = engine.createObject("Bad");
  bad.addComponent<PolygonCollider2D>().setPoints({{0, 0}, {2, 0}, {1, 1}, {1, 0.2f}});
  GameObject& flat = engine.createObject("Flat");
  flat.addComponent<PolygonCollider2D>().setPoints({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_TRUE(engine.physics2d().overlapCircle({1, 0.1f}, 0.3f).empty());
  EXPECT_EQ(engine.physics2d().colliderCount(), 2) << "kept, but shapeless";
  // Without the inward point the outline is a plain triangle, and the same query now finds it, so
  // a refused collider recovers when it gets good points.
  bad.getComponent<PolygonCollider2D>()->setPoints({{0, 0}, {2, 0}, {1, 1}});
  EXPECT_EQ(engine.physics2d().overlapCircle({1, 0.1f}, 0.3f).size(), 1u);
}


// A pellet fired at a thin wall stops at it with continuous collision and,
// without, may pass it between two steps.
TEST(Physics2DTest, ContinuousCollisionKeepsFastBodiesFromPassingThinWalls) {
  for (bool continuous : {true, false}) {
    Engine engine;
    // Without gravity the pellet stays on the line y = 0 and meets the wall at its middle.
    engine.physics2d().setGravity({0, 0});
    engine.physics2d().setContinuousCollision(continuous);
    EXPECT_EQ(engine.physics2d().continuousCollision(), continuous);
    GameObject& wall = engine.createObject("Wall");
    wall.addComponent<BoxCollider2D>().setSize({0.05f, 4});
    GameObject& pellet = engine.createObject("Pellet");
    pellet.transform().setPosition({-1.5f, 0, 0});
    auto& body = pellet.addComponent<Rigidbody2D>();
    pellet.addComponent<CircleCollider2D>().setRadius(0.05f);
    // 150 m/s over a step of 0.02 s asks for 3 m, from -1.5 to 1.5, while the wall is 0.05 thick.
    // No step ends near it, so only a sweep along the path can notice it.
    body.setVelocity({150, 0});
    steps(engine, 5);
    EXPECT_EQ(pellet.transform().position().x < 0, continuous) << continuous;
  }
}

}  // namespace
}  // namespace engine
