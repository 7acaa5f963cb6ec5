#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_support.h"
#include "engine/test_support.h"

namespace engine {
namespace {

using test::ContactRecorder;
using test::countOf;
using test::makeBox;
using test::makeGround;
using test::steps;

// The crate is 1 m tall, so from a centre height of 5.5 m its underside falls 5 m. One journal
// entry after 200 steps shows that resting on the ground adds no further hits.
TEST(CollisionTest, ALandingIsReportedOnceToBothSidesWithItsImpactSpeed) {
  Engine engine;
  GameObject& ground = makeGround(engine);
  auto& groundSide = ground.addComponent<ContactRecorder>();
  GameObject& crate = makeBox(engine, "Crate", {0, 5.5f, 0});
  auto& crateSide = crate.addComponent<ContactRecorder>();
  steps(engine, 200);  // falls 5 m, lands, comes to rest

  // Fatal checks, because hits[0] is read below and must exist.
  ASSERT_EQ(crateSide.journal, (std::vector<std::string>{"hit:Ground"}));
  ASSERT_EQ(groundSide.journal, (std::vector<std::string>{"hit:Crate"}));
  const float impact = std::sqrt(2 * 9.81f * 5);  // ≈ 9.9 m/s
  EXPECT_NEAR(crateSide.hits[0].relativeSpeed, impact, 0.6f);
  EXPECT_NEAR(groundSide.hits[0].relativeSpeed, crateSide.hits[0].relativeSpeed, 1e-5f);
  EXPECT_TRUE(nearlyEqual(crateSide.hits[0].normal, Vec3::up(), 1e-3f)) << "from the ground up";
  EXPECT_TRUE(nearlyEqual(groundSide.hits[0].normal, -Vec3::up(), 1e-3f));
  EXPECT_NEAR(crateSide.hits[0].point.y, 0, 0.05f);
  EXPECT_FALSE(crateSide.hits[0].otherHasBody);
  EXPECT_TRUE(groundSide.hits[0].otherHasBody);
}

TEST(CollisionTest, BouncingOffAndLandingAgainIsASecondContact) {
  Engine engine;
  GameObject& ground = makeGround(engine);
  ground.getComponent<BoxCollider>()->setBounciness(1);
  GameObject& ball = engine.createObject("Ball");
  ball.transform().setPosition({0, 3, 0});
  ball.addComponent<Rigidbody>();
  ball.addComponent<SphereCollider>().setBounciness(0.8f);
  auto& side = ball.addComponent<ContactRecorder>();
  steps(engine, 150);
  EXPECT_GE(countOf(side.journal, "hit:Ground"), 2);
  // Starts at 1 so that hits[i - 1] exists; the loop compares nothing when there are fewer than
  // two hits.
  for (std::size_t i = 1; i < side.hits.size(); ++i) {
    EXPECT_LT(side.hits[i].relativeSpeed, side.hits[i - 1].relativeSpeed) << "each bounce lower";
  }
}

TEST(CollisionTest, HeadOnTheRelativeSpeedIsBothSpeedsTogether) {
  Engine engine;
  GameObject& left = makeBox(engine, "Left", {-3, 10, 0});
  GameObject& right = makeBox(engine, "Right", {3, 10, 0});
  for (GameObject* box : {&left, &right}) box->getComponent<Rigidbody>()->setUseGravity(false);
  left.getComponent<Rigidbody>()->setVelocity({4, 0, 0});
  right.getComponent<Rigidbody>()->setVelocity({-2, 0, 0});
  auto& side = left.addComponent<ContactRecorder>();
  // The faces are 5 m apart and close at 4 + 2 = 6 m/s, so they meet well within 60 steps. The
  // normal on the left box's side points away from the right box, along -x.
  steps(engine, 60);
  ASSERT_EQ(side.journal, (std::vector<std::string>{"hit:Right"}));
  EXPECT_NEAR(side.hits[0].relativeSpeed, 6, 0.01f);
  EXPECT_TRUE(nearlyEqual(side.hits[0].normal, {-1, 0, 0}, 1e-3f));
}

TEST(CollisionTest, KinematicBodiesAndStaticCollidersReportNothingToEachOther) {
  Engine engine;
  GameObject& wall = engine.createObject("Wall");
  wall.addComponent<BoxCollider>().setSize({1, 4, 4});
  auto& wallSide = wall.addComponent<ContactRecorder>();
  GameObject& lift = makeBox(engine, "Lift", {-3, 0, 0}, Vec3::one(), 1, true);
  // The lift moves 40 × 0.1 m, from x = -3 to x = 1, and so travels right into the wall at the
  // origin. An empty journal therefore means silence during a real overlap.
  for (int i = 0; i < 40; ++i) {
    lift.transform().translate({0.1f, 0, 0});
    steps(engine, 1);
  }
  EXPECT_TRUE(wallSide.journal.empty());
}

// A body with one collider of its own takes that collider's shape as its own;
// with more, or with one further down, it takes a compound of them. Contacts
// and rays name the collider that was met whichever it is, and the body
// keeps resting at the height of what it has now.
TEST(CollisionTest, ContactsAndRaysNameTheColliderMetAsABodysCollidersComeAndGo) {
  Engine engine;
  GameObject& ground = makeGround(engine);
  auto& groundSide = ground.addComponent<ContactRecorder>();
  GameObject& crate = makeBox(engine, "Crate", {0, 0.6f, 0});
  auto& own = *crate.getComponent<BoxCollider>();
  GameObject& foot = crate.createChild("Foot");
  foot.transform().setLocalPosition({0, -1, 0});
  auto& footBox = foot.addComponent<BoxCollider>();
  footBox.setEnabled(false);
  // What a ray straight down meets first, and the height of its top.
  const auto expectBelow = [&](const std::string& name, float top) {
    RaycastHit hit;
    ASSERT_TRUE(engine.physics().raycast({0, 10, 0}, -Vec3::up(), hit, 20));
    EXPECT_EQ(hit.collider->gameObject().name(), name);
    EXPECT_NEAR(hit.point.y, top, 0.01f);
  };
  const auto expectRestingAt = [&](float height) {
    steps(engine, 90);
    EXPECT_NEAR(crate.transform().position().y, height, 0.05f);
  };

  expectRestingAt(0.5f);  // its own box alone
  EXPECT_EQ(groundSide.journal, (std::vector<std::string>{"hit:Crate"}));
  expectBelow("Crate", 1);

  crate.transform().setPosition({0, 2, 0});
  footBox.setEnabled(true);  // both boxes, the foot a metre below
  expectRestingAt(1.5f);
  EXPECT_EQ(groundSide.journal, (std::vector<std::string>{"hit:Crate", "hit:Foot"}));
  expectBelow("Crate", 2);

  own.setEnabled(false);  // the foot alone, a child's box
  expectRestingAt(1.5f);
  expectBelow("Foot", 1);

  footBox.setEnabled(false);
  own.setEnabled(true);  // its own box alone again: it drops a metre
  expectRestingAt(0.5f);
  EXPECT_EQ(groundSide.journal.back(), "hit:Crate");
  expectBelow("Crate", 1);
}

}  // namespace
}  // namespace engine
