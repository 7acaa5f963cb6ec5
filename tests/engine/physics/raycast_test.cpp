/*
 * Fires rays into the physics world and checks what comes back, through raycast for the nearest
 * hit and raycastAll for the sorted list. Each test builds its own Engine, puts shapes under a ray
 * along y and compares point, distance, normal, collider and rigidbody with values worked out from
 * the shapes' sizes. The first three tests cast right after setup without calling a step. The last
 * one moves objects, so it steps before each cast and expects the hit where that step left them.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_support.h"

namespace engine {
namespace {

using test::makeBox;
using test::makeTrigger;
using test::steps;

TEST(RaycastTest, RaysHitEachShapeAtItsSurface) {
  struct Case {
    const char* name;
    float surfaceY;  // where a ray straight down from y = 20 above x = z = 0 lands
  };
  const Case cases[] = {
      {"box", 1.5f}, {"sphere", 2.0f}, {"capsule", 3.0f}, {"mesh", 0.5f}, {"terrain", 0.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    GameObject& thing = engine.createObject(c.name);
    const std::string kind = c.name;
    if (kind == "box") {
      thing.transform().setPosition({0, 1, 0});
      thing.addComponent<BoxCollider>();  // top at 1.5
    } else if (kind == "sphere") {
      thing.transform().setPosition({0, 1, 0});
      thing.addComponent<SphereCollider>().setRadius(1);  // top at 2
    } else if (kind == "capsule") {
      thing.transform().setPosition({0, 1, 0});
      // The height includes the rounded ends: centre 1 plus half of 4 gives 3.
      thing.addComponent<CapsuleCollider>().setHeight(4);  // top at 3
    } else if (kind == "mesh") {
      // The index order makes both triangles face up, since for 0, 2, 1 the product (v2 - v0) ×
      // (v1 - v0) points along +y. The ray at x = z = 0 lands on the diagonal the two triangles
      // share, so a gap at that edge would show as a miss.
      thing.addComponent<MeshCollider>().setMesh(
          {{-5, 0.5f, -5}, {5, 0.5f, -5}, {5, 0.5f, 5}, {-5, 0.5f, 5}}, {0, 2, 1, 0, 3, 2});
    } else {
      // A slope rising 0.5 m per metre along x, sampled from x = -1 to 1.
      thing.transform().setPosition({-1, 0, -1});
      // Heights run along x first, one row of three per z. The object stands at (-1, 0, -1), so
      // the ray at x = z = 0 meets the middle sample, 0.75. A rise of 0.5 per metre along x gives
      // the unscaled normal (-0.5, 1, 0).
      thing.addComponent<TerrainCollider>().setHeights(
          3, 3, 1, {0.25f, 0.75f, 1.25f, 0.25f, 0.75f, 1.25f, 0.25f, 0.75f, 1.25f});
    }
    RaycastHit hit;
    ASSERT_TRUE(engine.physics().raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, c.surfaceY, 1e-3f);
    EXPECT_NEAR(hit.distance, 20 - c.surfaceY, 1e-3f);
    EXPECT_EQ(hit.collider->gameObject().name(), c.name);
    EXPECT_EQ(hit.rigidbody, nullptr);
    if (kind == "terrain") {
      EXPECT_TRUE(nearlyEqual(hit.normal, Vec3{-0.5f, 1, 0}.normalized(), 1e-3f));
    } else {
      EXPECT_TRUE(nearlyEqual(hit.normal, Vec3::up(), 1e-3f));
    }
  }
}

TEST(RaycastTest, MasksTriggersAndIgnoredBodiesDecideWhatARaySees) {
  Engine engine;
  // From above the ray meets the roof's top at 8.5, then the car's at 5.5, then the ground's at
  // 0.5. Each row below therefore names the first of these that its filters let through.
  makeTrigger(engine, "Roof", {0, 8, 0}, {4, 1, 4});
  GameObject& car = makeBox(engine, "Car", {0, 5, 0}, {2, 1, 2}, 1, true);
  car.setLayer(8);
  GameObject& ground = engine.createObject("Ground");
  ground.addComponent<BoxCollider>().setSize({10, 1, 10});
  const auto* carBody = car.getComponent<Rigidbody>();

  struct Case {
    const char* name;
    int layerMask;
    QueryTriggers triggers;
    bool ignoreCar;
    const char* expected;
  };
  const Case cases[] = {
      {"default", kAllLayers, QueryTriggers::Ignore, false, "Car"},
      {"with triggers", kAllLayers, QueryTriggers::Collide, false, "Roof"},
      {"without layer 8", ~(1 << 8), QueryTriggers::Ignore, false, "Ground"},
      {"only layer 8", 1 << 8, QueryTriggers::Ignore, false, "Car"},
      {"ignoring the car", kAllLayers, QueryTriggers::Ignore, true, "Ground"},
      {"nothing", 0, QueryTriggers::Collide, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastQuery query;
    query.origin = {0, 20, 0};
    query.direction = {0, -3, 0};  // not unit length
    query.layerMask = c.layerMask;
    query.triggers = c.triggers;
    // Ignoring goes by body, not by collider, and a null pointer leaves nothing out.
    query.ignore = c.ignoreCar ? carBody : nullptr;
    RaycastHit hit;
    const bool found = engine.physics().raycast(query, hit);
    ASSERT_EQ(found, c.expected != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    // Only the car has a Rigidbody; the roof and the ground must report null.
    EXPECT_EQ(hit.rigidbody, std::string(c.expected) == "Car" ? carBody : nullptr);
  }
}

TEST(RaycastTest, AllHitsComeNearestFirstAndShortOrEmptyRaysFindLess) {
  Engine engine;
  for (int i = 0; i < 3; ++i) {
    GameObject& slab = engine.createObject("Slab" + std::to_string(i));
    // The slab tops lie at 0.25, 2.25 and 4.25, so from y = 10 the distances are 9.75, 7.75 and
    // 5.75. Creation order is the reverse of hit order, which shows that the list is sorted.
    slab.transform().setPosition({0, 2.0f * static_cast<float>(i), 0});
    slab.addComponent<BoxCollider>().setSize({4, 0.5f, 4});
  }
  RaycastQuery query;
  query.origin = {0, 10, 0};
  query.direction = {0, -1, 0};
  std::vector<RaycastHit> hits = engine.physics().raycastAll(query);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider->gameObject().name(), "Slab2");
  EXPECT_EQ(hits[2].collider->gameObject().name(), "Slab0");
  EXPECT_LT(hits[0].distance, hits[1].distance);

  // The ray ends at 10 - 6 = 4, past the top slab's surface at 4.25 but well short of the next at
  // 2.25.
  query.maxDistance = 6;  // reaches y = 4.25 only
  EXPECT_EQ(engine.physics().raycastAll(query).size(), 1u);
  // A zero direction cannot be normalized, so it has to count as a miss.
  query.direction = {};
  RaycastHit hit;
  EXPECT_FALSE(engine.physics().raycast(query, hit));
  EXPECT_FALSE(engine.physics().raycast({0, 10, 0}, {0, 1, 0}, hit)) << "nothing above";
}

TEST(RaycastTest, RaysSeeBodiesWhereTheLastStepLeftThem) {
  Engine engine;
  GameObject& crate = makeBox(engine, "Crate", {0, 10, 0});
  crate.getComponent<Rigidbody>()->setUseGravity(false);
  crate.getComponent<Rigidbody>()->setVelocity({0, -5, 0});
  GameObject& post = engine.createObject("Post");
  post.transform().setPosition({5, 0, 0});
  post.addComponent<BoxCollider>();
  steps(engine, 10);  // the crate moved down 1 m
  RaycastHit hit;
  ASSERT_TRUE(engine.physics().raycast({0, 20, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 9.5f, 1e-3f);
  post.transform().setPosition({5, 3, 0});  // a static collider moved by its transform
  steps(engine, 1);
  ASSERT_TRUE(engine.physics().raycast({5, 20, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
}

}  // namespace
}  // namespace engine
