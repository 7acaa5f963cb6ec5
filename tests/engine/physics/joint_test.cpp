// Ball joints: what they hold, when they let go, and what the joined bodies
// no longer see of each other.

#include <gtest/gtest.h>

#include <functional>

#include "engine/log.h"
#include "engine/physics/physics_support.h"
#include "engine/test_support.h"

namespace engine {
namespace {

using test::makeBox;
using test::makeGround;
using test::steps;

// Two 1 m boxes without gravity, 3 m apart along x, held at the point midway.
struct Pair {
  // The anchors are in each box's local space: 0 + 1.5 and 3 - 1.5 both give x = 1.5, so the joint
  // starts without any gap. The struct holds plain pointers into the engine, which must outlive
  // it.
  explicit Pair(Engine& engine, float massB = 1) {
    a = &makeBox(engine, "A", {0, 5, 0});
    b = &makeBox(engine, "B", {3, 5, 0}, Vec3::one(), massB);
    bodyA()->setUseGravity(false);
    bodyB()->setUseGravity(false);
    joint = &a->addComponent<BallJoint>();
    joint->connectedBody = bodyB();
    joint->anchor = {1.5f, 0, 0};
    joint->connectedAnchor = {-1.5f, 0, 0};
  }
  // Looked up through the object on each call, so neither accessor may be used once its object has
  // been destroyed.
  Rigidbody* bodyA() const { return a->getComponent<Rigidbody>(); }
  Rigidbody* bodyB() const { return b->getComponent<Rigidbody>(); }
  // How far apart the two anchor points are now (0 while held).
  float anchorGap() const {
    // Both anchors go through their object's full transform, so the gap stays correct when the
    // boxes turn.
    return (a->transform().transformPoint(joint->anchor) -
            b->transform().transformPoint(joint->connectedAnchor))
        .length();
  }
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  BallJoint* joint = nullptr;
};

TEST(JointTest, ABallJointKeepsItsAnchorsTogetherWhileOneBodyIsPushedAndTheOtherIsDragged) {
  struct Case {
    const char* name;
    Vec3 push;  // newtons on B, every step
    float massB;
  };
  const Case cases[] = {
      {"pulled apart", {40, 0, 0}, 1},
      {"pushed together", {-40, 0, 0}, 1},
      {"swung sideways", {0, 0, 10}, 1},
      {"heavy partner pushed up", {0, 400, 0}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    Pair pair(engine, c.massB);
    // One step lets the joint take hold before its state is checked.
    steps(engine, 1);
    ASSERT_TRUE(pair.joint->connected());
    EXPECT_EQ(engine.physics().jointCount(), 1);
    float worstGap = 0;
    for (int i = 0; i < 100; ++i) {
      // The push is applied to B alone and added anew before every step. A moves only through the
      // joint.
      pair.bodyB()->addForce(c.push);
      steps(engine, 1);
      // Measured after each step, so a joint that stretches for a moment and recovers still fails.
      worstGap = std::max(worstGap, pair.anchorGap());
    }
    EXPECT_LT(worstGap, 0.05f) << "metres between the anchors";
    // A is dragged along: the pair moved as one in the push's direction.
    const Vec3 centre = (pair.a->transform().position() + pair.b->transform().position()) * 0.5f;
    // Projects the midpoint's path from its start at (1.5, 5, 0) onto the push direction, so one
    // check serves pushes along different axes.
    EXPECT_GT(Vec3::dot(centre - Vec3{1.5f, 5, 0}, c.push.normalized()), 0.5f);
    if (c.push.x > 0) {
      EXPECT_GT(pair.bodyA()->velocity().x, 1) << "pulled along, not left behind";
    }
  }
}

TEST(JointTest, AJointWithoutAConnectedBodyHangsItsBodyFromAPointOfTheWorld) {
  Engine engine;
  // A 2 m rod held at its end, level to start with.
  GameObject& rod = makeBox(engine, "Rod", {1, 10, 0}, {2, 0.1f, 0.1f});
  // With no connected body the second anchor is read in world space. The rod's centre is at x = 1
  // and its anchor at -1, so the held end starts exactly on the pivot (0, 10, 0).
  auto& joint = rod.addComponent<BallJoint>();
  joint.anchor = {-1, 0, 0};
  joint.connectedAnchor = {0, 10, 0};  // world metres
  float lowest = 10, worst = 0;
  for (int i = 0; i < 150; ++i) {
    steps(engine, 1);
    const Vec3 at = rod.transform().position();
    lowest = std::min(lowest, at.y);
    // The middle should stay 1 m from the pivot. The lowest point it can reach is then y = 9,
    // which is why the swing is checked against 9.05.
    worst = std::max(worst, std::fabs((at - Vec3{0, 10, 0}).length() - 1));
  }
  EXPECT_LT(worst, 0.05f) << "the rod's middle keeps its 1 m from the pivot";
  EXPECT_LT(lowest, 9.05f) << "it swings down through the bottom";
}

TEST(JointTest, AJointLetsGoWhenItOrEitherBodyLeavesTheSimulationAndHoldsAgainWhenBack) {
  struct Case {
    const char* name;
    std::function<void(Pair&, bool)> set;  // false: leave, true: come back
    // A body that has left the simulation is expected to keep its place, so these flags choose
    // both who is given a velocity and which end position is right.
    bool aFree, bFree;                     // still simulated while the joint is gone
  };
  const Case cases[] = {
      {"joint disabled", [](Pair& p, bool on) { p.joint->setEnabled(on); }, true, true},
      {"own body disabled", [](Pair& p, bool on) { p.bodyA()->setEnabled(on); }, false, true},
      {"connected object deactivated", [](Pair& p, bool on) { p.b->setActive(on); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    Pair pair(engine);
    steps(engine, 1);
    ASSERT_TRUE(pair.joint->connected());
    c.set(pair, false);
    // Checked without a step in between: the joint has to let go at the moment of the change, not
    // at the next step.
    EXPECT_FALSE(pair.joint->connected());
    EXPECT_EQ(engine.physics().jointCount(), 0);
    // What is still simulated moves off on its own.
    if (c.aFree) pair.bodyA()->setVelocity({-2, 0, 0});
    if (c.bFree) pair.bodyB()->setVelocity({2, 0, 0});
    // At 2 m/s, 25 steps of 0.02 s cover 1 m, so A ends at x = -1 and B at x = 4 if free. A joint
    // still holding would pull them off these values.
    steps(engine, 25);
    EXPECT_NEAR(pair.a->transform().position().x, c.aFree ? -1 : 0, 1e-3f);
    EXPECT_NEAR(pair.b->transform().position().x, c.bFree ? 4 : 3, 1e-3f);

    // Back in the simulation the joint pulls the anchors together again.
    if (c.aFree) pair.bodyA()->setVelocity({});
    // The free bodies are stopped first, so that the joint has to close the gap left by the drift,
    // 2 m when both moved, and not fight their speed as well.
    if (c.bFree) pair.bodyB()->setVelocity({});
    c.set(pair, true);
    steps(engine, 100);
    EXPECT_TRUE(pair.joint->connected());
    EXPECT_LT(pair.anchorGap(), 0.05f);
  }
}

TEST(JointTest, DestroyingTheConnectedBodyRemovesTheJointForGood) {
  Engine engine;
  Pair pair(engine);
  steps(engine, 1);
  ASSERT_TRUE(pair.joint->connected());
  // From here on pair.b refers to a destroyed object, so the rest of the test uses only A and the
  // joint on it.
  engine.destroy(*pair.b);
  steps(engine, 2);
  EXPECT_FALSE(pair.joint->connected());
  EXPECT_EQ(engine.physics().jointCount(), 0);
  // The reference to the body must turn empty by itself when its target is destroyed; nothing here
  // resets it.
  EXPECT_FALSE(pair.joint->connectedBody);
  pair.bodyA()->setVelocity({1, 0, 0});
  steps(engine, 10);
  EXPECT_NEAR(pair.bodyA()->velocity().x, 1, 1e-3f) << "moves freely";
}

TEST(JointTest, JoinedBodiesPassThroughEachOtherUnlessCollisionIsEnabled) {
  for (bool enableCollision : {false, true}) {
    SCOPED_TRACE(enableCollision ? "collision enabled" : "collision disabled");
    Engine engine;
    makeGround(engine);
    // B sits on A; the joint holds them at A's top face.
    GameObject& a = makeBox(engine, "A", {0, 0.5f, 0}, Vec3::one(), 1, /*kinematic=*/true);
    GameObject& b = makeBox(engine, "B", {0.3f, 1.4f, 0});
    auto& recorder = b.addComponent<test::ContactRecorder>();
    auto& joint = a.addComponent<BallJoint>();
    joint.connectedBody = b.getComponent<Rigidbody>();
    joint.anchor = {0.3f, 0.5f, 0};
    joint.connectedAnchor = {0, -0.4f, 0};
    joint.enableCollision = enableCollision;
    steps(engine, 50);
    EXPECT_EQ(test::countOf(recorder.journal, "hit:A"), enableCollision ? 1 : 0)
        << "B overlaps A by 10 cm";

    // A ray down that ignores A's body sees the ground through B only when
    // the two are joined without collisions.
    RaycastQuery ray;
    ray.origin = {0.3f, 5, 0};
    ray.direction = {0, -1, 0};
    ray.ignore = a.getComponent<Rigidbody>();
    RaycastHit hit;
    // Fatal, because hit.collider is followed on the next line. The ray passes through B, A and
    // the ground in turn; ignoring A leaves two colliders, or one when B is left out too.
    ASSERT_TRUE(engine.physics().raycast(ray, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), enableCollision ? "B" : "Ground");
    EXPECT_EQ(engine.physics().raycastAll(ray).size(), enableCollision ? 2u : 1u);
  }
}

TEST(JointTest, ATemplateCopyHoldsItsOwnPartsTogether) {
  Engine engine;
  auto prefab = GameObject::createTemplate("Hitched");
  prefab->addComponent<Rigidbody>().setUseGravity(false);
  prefab->addComponent<BoxCollider>();
  GameObject& towed = prefab->createChild("Towed");
  towed.transform().setLocalPosition({0, 0, -3});
  towed.addComponent<Rigidbody>().setUseGravity(false);
  towed.addComponent<BoxCollider>();
  auto& hitch = towed.addComponent<BallJoint>();
  // This points at the template's own body. Each copy must swap it for the body of its own root,
  // or both copies would be tied to the wrong vehicle.
  hitch.connectedBody = prefab->getComponent<Rigidbody>();
  hitch.anchor = {0, 0, 1.5f};
  hitch.connectedAnchor = {0, 0, -1.5f};

  GameObject& first = engine.instantiate(*prefab, {0, 5, 0}, Quat::identity());
  GameObject& second = engine.instantiate(*prefab, {20, 5, 0}, Quat::identity());
  auto* copy = second.child(0).getComponent<BallJoint>();
  EXPECT_EQ(copy->connectedBody.get(), second.getComponent<Rigidbody>());
  steps(engine, 1);
  // Two joints for two copies: the template adds none of its own.
  EXPECT_EQ(engine.physics().jointCount(), 2);
  // Pull the second vehicle away: its towed part follows, the first one's stays.
  for (int i = 0; i < 50; ++i) {
    // 50 N on 2 kg for one second moves the pair about 12 m, which takes the towed part from z =
    // -3 well past 2. The pull is in line with the joint, so the two centres should stay 3 m
    // apart.
    second.getComponent<Rigidbody>()->addForce({0, 0, 50});
    steps(engine, 1);
  }
  EXPECT_GT(second.child(0).transform().position().z, 2);
  EXPECT_NEAR(first.child(0).transform().position().z, -3, 1e-3f);
  EXPECT_NEAR((second.transform().position() - second.child(0).transform().position()).length(), 3,
              0.05f);
}

TEST(JointTest, AJointWithoutABodyOnItsObjectIsRefusedWithAWarning) {
  // Created before the engine so that nothing logged during setup or stepping is missed.
  LogCapture log;
  Engine engine;
  GameObject& other = makeBox(engine, "Other", {0, 5, 0});
  GameObject& loose = engine.createObject("Loose");
  // The connected body is valid, so the missing body on the joint's own object is the one reason
  // left for refusing.
  loose.addComponent<BallJoint>().connectedBody = other.getComponent<Rigidbody>();
  steps(engine, 5);
  EXPECT_EQ(engine.physics().jointCount(), 0);
  EXPECT_TRUE(log.contains("joint on 'Loose': its object has no rigid body", LogLevel::Warning));
  int warnings = 0;
  // Each comparison adds 1 for a matching line, so this counts log lines over all five steps.
  for (const auto& line : log.lines()) warnings += line.text.find("joint on") != std::string::npos;
  EXPECT_EQ(warnings, 1) << "said once, not every step";
}

TEST(JointTest, TheSameJoinedRunReplaysExactly) {
  auto run = [] {
    Engine engine;
    makeGround(engine);
    Pair pair(engine);
    // Gravity makes the pair drop from 5 m onto the ground within the 150 steps, so contacts and
    // joint are both part of what has to repeat.
    pair.bodyA()->setUseGravity(true);
    pair.bodyB()->setUseGravity(true);
    for (int i = 0; i < 150; ++i) {
      pair.bodyB()->addForce({10, 0, 5});
      steps(engine, 1);
    }
    // The results are copied out as values, because the engine and its objects end with this call.
    return std::pair{pair.a->transform().position(), pair.b->transform().rotation()};
  };
  const auto first = run();
  const auto second = run();
  // Compared exactly, without a tolerance, as even a tiny difference between the runs would mean
  // that the simulation depends on something other than its input.
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

}  // namespace
}  // namespace engine
