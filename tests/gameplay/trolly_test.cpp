// The cargo trolley: the vehicle template's trolley and hitch, the load
// groups and lid, and the pieces that fall off.

#include "gameplay/trolly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render.h"
#include "gameplay/brake_light_enable_disable.h"
#include "gameplay/player_magnet.h"
#include "gameplay/vehicle_extras.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_appearance.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "kits/vehicle/vehicle_templates.h"
#include "state/game_manager.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// Listed in the order of PropsType, whose kinds 1 to 6 match indices 0 to 5: kind k is kGroups[k -
// 1]. The groups are also the trolley's children 3 to 8 in this order, so a new kind has to go
// into the same place in each.
constexpr const char* kGroups[] = {"Stone",   "WoodBox",         "WoodLogs",
                                   "Barrels", "chemicalBarrels", "MixtureBox"};

class TrollyTest : public ::testing::Test {
 protected:
  // The level controller the trolley asks: on an inactive object, so that
  // none of its own callbacks run; 30 levels in each table.
  VKT_GameController& makeController(CurrentMode mode, int level) {
    GameManager::Instance().currentmode = mode;
    // Levels count from 1 while the tables are indexed from 0, so the settings of level 24 are in
    // entry 23. Tests fill in that entry after this call, before they spawn the vehicle.
    GameManager::Instance().CurrentLevel = level;
    GameObject& holder = engine.createObject("GameController");
    holder.setActive(false);
    auto& controller = holder.addComponent<VKT_GameController>();
    controller.Levels.resize(30);
    controller.CargoLevels.resize(30);
    controller.ParkingLevels.resize(30);
    controller.currentLevel = level;
    // The instance is shared by the whole program. Each call points it at the newest controller,
    // which lets a loop over cases give every case its own counters and level tables.
    VKT_GameController::instance = &controller;
    return controller;
  }

  // A 4 km slab tagged "Road" whose top is at y = 0.
  GameObject& makeRoad() {
    GameObject& road = engine.createObject("Road");
    road.setTag("Road");
    road.transform().setPosition({0, -0.5f, 0});
    road.addComponent<engine::BoxCollider>().setSize({4000, 1, 4000});
    return road;
  }

  std::unique_ptr<GameObject> makeTemplate(
      const kits::VehicleDefinition& definition = kits::VehicleDefinition{}) {
    auto prefab = kits::createVehicleTemplate(definition);
    addGameplayParts(*prefab);
    return prefab;
  }

  // A vehicle with its gameplay parts at `at`, facing +z.
  GameObject& spawn(Vec3 at = {0, 1, 0},
                    const kits::VehicleDefinition& definition = kits::VehicleDefinition{}) {
    // The template is stored first and stays alive for the rest of the test. The vector holds
    // pointers, so it can grow without moving a template that is already in use.
    templates.push_back(makeTemplate(definition));
    return engine.instantiate(*templates.back(), at, Quat::identity());
  }

  void run(double seconds, const std::function<void()>& everyStep = {}) {
    // Rounds to whole fixed steps of 0.02 s: 1.5 s gives 75. Rounding to the nearest, not down,
    // keeps a quotient such as 4.9999 from losing a step.
    const int steps = static_cast<int>(std::lround(seconds / engine::Clock::kFixedDeltaTime));
    for (int i = 0; i < steps; ++i) {
      // Called before the tick, so input set here acts in the same step, while values measured
      // here are those left by the step before.
      if (everyStep) everyStep();
      engine.tick(engine::Clock::kFixedDeltaTime);
    }
  }

  // Found by index, not by name, so the trolley has to stay at kTrolleyChild in the template and
  // in every vehicle made from it.
  static GameObject& trolleyOf(GameObject& vehicle) { return vehicle.child(kTrolleyChild); }
  static engine::Rigidbody& trolleyBody(GameObject& vehicle) {
    return *trolleyOf(vehicle).getComponent<engine::Rigidbody>();
  }
  static TrollyPropsHandler& handlerOf(GameObject& vehicle) {
    return *trolleyOf(vehicle).getComponent<TrollyPropsHandler>();
  }
  static GameObject& group(GameObject& vehicle, const char* name) {
    return *trolleyOf(vehicle).findChild(name);
  }
  // Metres between the tow ball on the vehicle and the trolley's coupling.
  static float hitchGap(GameObject& vehicle) {
    // Each anchor is in the frame of its own object, so both are taken to world space before they
    // are compared. A joint that holds perfectly gives 0.
    const auto& joint = *trolleyOf(vehicle).getComponent<engine::BallJoint>();
    return Vec3::distance(trolleyOf(vehicle).transform().transformPoint(joint.anchor),
                          vehicle.transform().transformPoint(joint.connectedAnchor));
  }
  // The load pieces still on the trolley's bed: above its floor and inside
  // its walls, in the trolley's frame.
  static int piecesOnBed(GameObject& vehicle, const char* groupName) {
    GameObject& trolley = trolleyOf(vehicle);
    int count = 0;
    // The search starts at the load group, so a piece that was detached when it fell is no longer
    // found here.
    for (auto* props : group(vehicle, groupName).getComponentsInChildren<TrollyProps>()) {
      // Taken into the trolley's frame, so that the bounds also hold while the trolley turns,
      // tilts or drives.
      const Vec3 at = trolley.transform().inverseTransformPoint(props->transform().position());
      // Adds 1 for a piece that passes every test. The piece's centre is what counts, with 5 cm of
      // slack below the floor; once rules out a piece that has already fallen but still belongs to
      // the group.
      count += !props->once && at.y > -0.05f && at.y < kLidHeight &&
               std::fabs(at.x) < kBedWidth * 0.5f && std::fabs(at.z) < kBedLength * 0.5f;
    }
    return count;
  }

  // Declared before the templates, so it is destroyed after them: members go in reverse order.
  engine::Engine engine;
  std::vector<std::unique_ptr<GameObject>> templates;
};

// Counts the collisions of its object with objects tagged "Road".
class RoadHits : public engine::Behaviour<RoadHits> {
 public:
  int hits = 0;
  void onCollisionEnter(const engine::Collision& collision) override {
    // Adds 1 for each new contact with the road, so a piece that bounces raises the count again at
    // every landing.
    hits += collision.other->compareTag("Road");
  }
};

// Holds a speed with throttle and brake and steers as told.
struct Driver {
  // A reference, so the const call operator below can still write the vehicle's input.
  kits::VehicleController& car;
  float targetKmh = 0;
  float steer = 0;
  void operator()() const {
    // In km/h, as car.speed is. From a standstill with a target of 40 the throttle is 6 clamped to
    // 1; at 37 it is 0.45. At 45 the gap is -5, giving no throttle and a brake of 0.5. The two are
    // never pressed together.
    const float gap = targetKmh - car.speed;
    car.input.throttle = std::clamp(gap * 0.15f, 0.0f, 1.0f);
    car.input.brake = std::clamp(-gap * 0.1f, 0.0f, 1.0f);
    car.input.steer = steer;
  }
};

// Degrees the trolley is turned from the vehicle about the vertical.
float hitchAngle(GameObject& car) {
  const Vec3 a = car.child(kTrolleyChild).transform().forward();
  const Vec3 b = car.transform().forward();
  // The difference of two headings can pass half a turn, and the lines below bring it back into
  // -180 to 180. Headings of 170 and -170 differ by 340, which becomes -20.
  float d = (std::atan2(a.x, a.z) - std::atan2(b.x, b.z)) * 57.2958f;
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

class TrollyTiltTest : public TrollyTest {
 protected:
  // Holds the vehicle still and heaves the trolley's left side up until it
  // rolls over onto its right side about the hitch; returns the most it
  // rolled (degrees) in the three seconds after.
  float tipOver(GameObject& car) {
    // A kinematic vehicle does not give way, so the hitch stays put as a fixed point and the heave
    // goes into rolling the trolley.
    car.getComponent<engine::Rigidbody>()->setKinematic(true);
    GameObject& trolley = trolleyOf(car);
    engine::Rigidbody& body = trolleyBody(car);
    // Taken from the mass the axle carries, so that one factor suits light and heavy loads alike.
    const float weight = trolley.getComponent<TrollyAxle>()->carriedMass() * 9.81f;
    float rolled = 0;
    int step = 0;
    run(3.5, [&] {
      // The push lasts for the first 30 steps. At 1.6 times the weight on the left edge it lifts
      // that side, and the trolley then falls over by itself during the remaining time.
      if (step++ < 30) {  // 0.6 s
        body.addForceAtPosition(Vec3{0, 1.6f * weight, 0},
                                trolley.transform().transformPoint({-kBedWidth * 0.5f, 0, 0}));
      }
      // The angle between the trolley's up axis and the vertical: up.y of 1 is 0 degrees and 0 is
      // 90. The clamp matters because rounding can push up.y just past 1, where acos gives NaN.
      rolled = std::max(rolled,
                        std::acos(std::clamp(trolley.transform().up().y, -1.0f, 1.0f)) * 57.2958f);
    });
    return rolled;
  }
};

// --- The template --------------------------------------------------------------------

TEST_F(TrollyTest, TheTemplateGetsATrolleyAsChildEightWithItsLoadGroupsLidAndHitch) {
  auto prefab = makeTemplate();
  // Checked with ASSERT because the next line takes the child at that index.
  ASSERT_EQ(prefab->childCount(), kTrolleyChild + 1);
  GameObject& trolley = prefab->child(kTrolleyChild);
  EXPECT_EQ(trolley.name(), "Trolley");
  EXPECT_FALSE(trolley.activeSelf()) << "hidden until a level shows it";
  EXPECT_EQ(prefab->getComponent<Trolly>()->_Trolly.get(), &trolley);

  const char* order[] = {"Bed",      "Wheels",  "roofCollider",    "Stone",     "WoodBox",
                         "WoodLogs", "Barrels", "chemicalBarrels", "MixtureBox"};
  ASSERT_EQ(trolley.childCount(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(trolley.child(i).name(), order[i]) << i;

  auto& handler = *trolley.getComponent<TrollyPropsHandler>();
  const GameObject* fields[] = {handler.Stone.get(),           handler.WoodBox.get(),
                                handler.WoodLogs.get(),        handler.Barrels.get(),
                                handler.chemicalBarrels.get(), handler.MixtureBox.get()};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(kGroups[k]);
    // The first three children are the bed, the wheels and the lid, so load group k is child 3 +
    // k.
    const GameObject& load = trolley.child(3 + k);
    EXPECT_EQ(fields[k], &load);
    EXPECT_FALSE(load.activeSelf());
    ASSERT_GE(load.childCount(), 4);
    EXPECT_LE(load.childCount(), 8);
    for (int i = 0; i < load.childCount(); ++i) {
      const GameObject& piece = load.child(i);
      const auto* body = piece.getComponent<engine::Rigidbody>();
      ASSERT_NE(body, nullptr) << piece.name();
      EXPECT_FALSE(body->isKinematic());
      EXPECT_GE(body->mass(), 5);
      EXPECT_LE(body->mass(), 100);
      const auto* box = piece.getComponent<engine::BoxCollider>();
      ASSERT_NE(box, nullptr);
      EXPECT_FALSE(box->isTrigger());
      EXPECT_NE(piece.getComponent<engine::MeshRenderer>(), nullptr);
      EXPECT_NE(piece.getComponent<TrollyProps>(), nullptr);
      // Every corner of its box inside the walls, on the floor, under the lid.
      const engine::Transform& t = piece.transform();
      const Vec3 half = box->size() * 0.5f;
      // The three bits of corner choose the sign on each axis. Corner 5 is binary 101: +x, -y, +z.
      for (int corner = 0; corner < 8; ++corner) {
        // The rotation is applied to the corner, so a piece that is laid on its side is measured
        // as it lies. The result is in the load group's frame and is compared directly with the
        // bed's dimensions.
        const Vec3 at = t.localPosition() + t.localRotation() * Vec3{corner & 1 ? half.x : -half.x,
                                                                     corner & 2 ? half.y : -half.y,
                                                                     corner & 4 ? half.z : -half.z};
        EXPECT_LE(std::fabs(at.x), kBedWidth * 0.5f) << piece.name();
        EXPECT_LE(std::fabs(at.z), kBedLength * 0.5f) << piece.name();
        EXPECT_GE(at.y, 0) << piece.name();
        EXPECT_LE(at.y, kLidHeight) << piece.name();
      }
    }
  }

  EXPECT_EQ(handler.roofCollider.get(), &trolley.child(2));
  EXPECT_FALSE(trolley.child(2).activeSelf());
  // The lid is inactive in the template, so the search has to include inactive objects to find its
  // colliders.
  EXPECT_FALSE(trolley.child(2).getComponentsInChildren<engine::BoxCollider>(true).empty());

  const auto& hitch = *trolley.getComponent<engine::BallJoint>();
  EXPECT_EQ(hitch.connectedBody.get(), prefab->getComponent<engine::Rigidbody>());
  EXPECT_FALSE(hitch.enableCollision);
  EXPECT_NE(trolley.getComponent<TrollyAxle>(), nullptr);
  EXPECT_NE(prefab->getComponent<PlayerMagnetInstance>(), nullptr);
  EXPECT_NE(prefab->findChild("BrakeLights")->getComponent<BrakeLightEnableDisable>(), nullptr);
}

TEST_F(TrollyTest, EveryShippedVehicleGetsAHitchWhoseAnchorsMeetBehindItsBody) {
  const auto vehicles = kits::loadVehicleDefinitions(std::filesystem::path(OFFROAD_SOURCE_DIR) /
                                                     "assets" / "vehicles" / "vehicles.json");
  for (const kits::VehicleDefinition& definition : vehicles) {
    SCOPED_TRACE(definition.name);
    auto prefab = makeTemplate(definition);
    GameObject& trolley = prefab->child(kTrolleyChild);
    const auto& hitch = *trolley.getComponent<engine::BallJoint>();
    // Adding the anchor to the position is enough because the trolley is neither turned nor scaled
    // in the template. The sum is in the vehicle's frame, like connectedAnchor.
    const Vec3 coupling = trolley.transform().localPosition() + hitch.anchor;
    EXPECT_LT(Vec3::distance(coupling, hitch.connectedAnchor), 1e-4f);
    // Half the body's length back from the centre, then kHitchBehind further: a 4 m body puts the
    // ball at -2 - kHitchBehind.
    EXPECT_NEAR(hitch.connectedAnchor.z, -definition.bodySize.z * 0.5f - kHitchBehind, 1e-4f);
    // Low on the vehicle's rear: under its middle, at most half a metre under its floor.
    EXPECT_LT(hitch.connectedAnchor.y, 0);
    // Half the body's height reaches its floor, so a body 1.6 m high allows the ball down to -1.3.
    EXPECT_GT(hitch.connectedAnchor.y, -definition.bodySize.y * 0.5f - 0.5f);
    // Nothing solid of the trolley reaches forward of the tow ball.
    for (const auto* box : trolley.getComponentsInChildren<engine::BoxCollider>(true)) {
      const GameObject& part = box->gameObject();
      if (part.getComponent<TrollyProps>()) continue;  // the load, checked above
      // The foremost point of the box in the frame of the part's parent. Plain sums suffice for
      // parts that are not turned.
      const Vec3 front =
          part.transform().localPosition() + box->center() + Vec3{0, 0, box->size().z * 0.5f};
      // A part sits either directly on the trolley or one level deeper, as the wheels group
      // allows; in the second case the parent's offset is added. Deeper nesting would need more
      // terms here.
      const Vec3 inTrolley =
          part.parent() == &trolley ? front : part.parent()->transform().localPosition() + front;
      EXPECT_LT(inTrolley.z, hitch.anchor.z) << part.name();
    }
    // The paint looks parts up by material name: the trolley has none of the vehicle's.
    auto& look = *prefab->getComponent<kits::VehicleAppearance>();
    for (const auto* renderer : trolley.getComponentsInChildren<engine::MeshRenderer>(true)) {
      // No paint slot may answer to a trolley material, or choosing a colour for the vehicle would
      // recolour the trolley too.
      EXPECT_EQ(look.slot(renderer->material.name), nullptr) << renderer->material.name;
      EXPECT_NE(renderer->material.name, "Body");
      EXPECT_NE(renderer->material.name, "Tyre");
    }
  }
}

TEST_F(TrollyTest, ATemplateThatCannotTakeTheTrolleyIsLoggedAndLeftWithoutOne) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> prepare;
    const char* warning;
    int trolleys;
  };
  // trolleys is both the expected count and the choice of prefab: 1 takes the kit's vehicle, 0 a
  // bare cart. In the first row prepare adds the parts once, and the common call below is then the
  // second time.
  const Case cases[] = {
      {"parts added twice", [](GameObject& v) { addGameplayParts(v); }, "already has", 1},
      {"no rigid body", [](GameObject&) {}, "no rigid body", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    // The kit's vehicle, or a cart of our own without a rigid body.
    std::unique_ptr<GameObject> prefab =
        c.trolleys ? kits::createVehicleTemplate({}) : GameObject::createTemplate("Cart");
    // The cart gets this child by hand because the checks at the end look for the brake light
    // component on it.
    if (!c.trolleys) prefab->createChild("BrakeLights");
    c.prepare(*prefab);
    addGameplayParts(*prefab);
    int trolleys = 0;
    for (int i = 0; i < prefab->childCount(); ++i) trolleys += prefab->child(i).name() == "Trolley";
    EXPECT_EQ(trolleys, c.trolleys);
    EXPECT_EQ(prefab->getComponents<Trolly>().size(), static_cast<std::size_t>(c.trolleys));
    EXPECT_TRUE(log.contains(c.warning, engine::LogLevel::Warning));
    // Refusing the trolley must not cost the template its other parts, and adding them twice must
    // not double them.
    EXPECT_EQ(prefab->getComponents<PlayerMagnetInstance>().size(), 1u);
    EXPECT_EQ(prefab->findChild("BrakeLights")->getComponents<BrakeLightEnableDisable>().size(),
              1u);
  }
}

// --- Towing ----------------------------------------------------------------------------

TEST_F(TrollyTest, TheTrolleyFollowsEveryShippedVehicleStraightAndThroughATurnWithItsLoadOn) {
  const auto vehicles = kits::loadVehicleDefinitions(std::filesystem::path(OFFROAD_SOURCE_DIR) /
                                                     "assets" / "vehicles" / "vehicles.json");
  makeRoad();
  // Every vehicle with one of the loads in turn, and the lightest one with
  // the 1500 kg trolley of level 24.
  std::size_t lightest = 0;
  // Finds the index of the smallest mass; on a tie the earlier vehicle is kept.
  for (std::size_t i = 0; i < vehicles.size(); ++i) {
    if (vehicles[i].mass < vehicles[lightest].mass) lightest = i;
  }
  // One pass more than there are vehicles. In the extra pass i equals the size, which selects the
  // lightest vehicle again, this time on level 24.
  for (std::size_t i = 0; i <= vehicles.size(); ++i) {
    const bool heavy = i == vehicles.size();
    const kits::VehicleDefinition& definition = vehicles[heavy ? lightest : i];
    // Kinds run from 1 to 6 because 0 is no load. i = 0 gives Stone and i = 6 comes round to Stone
    // again, in step with kGroups[i % 6].
    const PropsType kind = static_cast<PropsType>(1 + i % 6);
    SCOPED_TRACE(definition.name + " with " + kGroups[i % 6] + (heavy ? " on level 24" : ""));
    const int level = heavy ? 24 : 2;
    VKT_GameController& controller = makeController(CurrentMode::CargoMode, level);
    controller.CargoLevels[static_cast<std::size_t>(level - 1)].isTrollyLevel = true;
    controller.CargoLevels[static_cast<std::size_t>(level - 1)]._TrollyPropsType = kind;
    GameObject& car = spawn({0, 1, 0}, definition);
    run(1.5);
    const int pieces = group(car, kGroups[i % 6]).childCount();
    // The count after settling has to be complete, otherwise the same check after the drive could
    // blame the driving for a piece lost at the start.
    ASSERT_EQ(piecesOnBed(car, kGroups[i % 6]), pieces) << "settled on the bed";

    auto& driving = *car.getComponent<kits::VehicleController>();
    Driver driver{driving, 40, 0};
    // Each extreme starts at its best possible value, so that any worse step replaces it. lowestUp
    // starts at 1, an upright trolley.
    float worstGap = 0, lowestUp = 1, widestAngle = 0, driven = 0;
    Vec3 last = car.transform().position();
    for (int second = 0; second < 20; ++second) {
      // Straight for six seconds, eight seconds of a gentle turn, then six straight again.
      driver.steer = second >= 6 && second < 14 ? 0.15f : 0;  // about a third of g
      run(1, [&] {
        driver();
        worstGap = std::max(worstGap, hitchGap(car));
        lowestUp = std::min(lowestUp, trolleyOf(car).transform().up().y);
        widestAngle = std::max(widestAngle, std::fabs(hitchAngle(car)));
        // Sums the path step by step, since after a turn the straight distance from the start
        // would come out too short.
        driven += Vec3::distance(last, car.transform().position());
        last = car.transform().position();
      });
    }
    EXPECT_LT(worstGap, 0.05f) << "metres between ball and coupling";
    EXPECT_GT(lowestUp, 0.95f) << "the trolley stays on its wheels";
    // Without a lower bound, a vehicle that did not turn at all would pass the limit on the angle
    // below.
    EXPECT_GT(widestAngle, 3) << "it turned behind the vehicle";
    EXPECT_LT(widestAngle, 25) << "degrees between trolley and vehicle";
    // 40 km/h is 11.1 m/s, or 222 m in 20 s. The limit of 180 leaves room for getting up to speed.
    EXPECT_GT(driven, 180) << "metres driven";
    EXPECT_EQ(piecesOnBed(car, kGroups[i % 6]), pieces);
    EXPECT_EQ(controller.ObjectCount, 0);
    engine.destroy(car);
    run(0.02);
  }
}

TEST_F(TrollyTest, TheHitchHoldsWithoutJitterOnRoughGroundAtSixtyKmh) {
  // Bumps up to 15 cm every few metres along a 40 m wide strip.
  const int columns = 41, rows = 451;
  std::vector<float> heights(static_cast<std::size_t>(columns * rows));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Stored row by row: rows run along z and columns along x, so the point in column c of row r
      // is at r * 41 + c. The waves in the two directions have different lengths, which keeps left
      // and right wheels from rising together.
      heights[static_cast<std::size_t>(r * columns + c)] =
          0.08f * (std::sin(c * 1.7f) * std::cos(r * 1.3f) + 0.5f * std::sin(r * 0.9f + c * 0.4f));
    }
  }
  GameObject& ground = engine.createObject("Rough");
  ground.setTag("Road");
  // Centres the strip on x = 0 and lets it run from z = -20 to 430. The drive starts at 0 and
  // covers at most about 333 m, 20 s at 16.7 m/s, so it stays on the strip.
  ground.transform().setPosition({-20, 0, -20});
  ground.addComponent<engine::TerrainCollider>().setHeights(columns, rows, 1, heights);
  VKT_GameController& controller = makeController(CurrentMode::CarrerMode, 4);
  controller.Levels[3].isTrollyLevel = true;
  controller.Levels[3]._TrollyPropsType = PropsType::WoodBox;
  GameObject& car = spawn({0, 1.2f, 0});
  run(1.5);
  Driver driver{*car.getComponent<kits::VehicleController>(), 60, 0};
  float worstGap = 0, fastestTurn = 0, lowestUp = 1;
  run(20, [&] {
    driver();
    worstGap = std::max(worstGap, hitchGap(car));
    // Jitter in the joint can show as rapid spinning while the gap stays small, so the turning
    // rate is watched as well as the gap.
    fastestTurn = std::max(fastestTurn, trolleyBody(car).angularVelocity().length());
    lowestUp = std::min(lowestUp, trolleyOf(car).transform().up().y);
  });
  EXPECT_GT(car.transform().position().z, 250) << "it drove on";
  EXPECT_LT(worstGap, 0.05f);
  EXPECT_LT(fastestTurn, 4) << "rad/s: the trolley rocks, it never flails";
  EXPECT_GT(lowestUp, 0.9f);
  EXPECT_EQ(piecesOnBed(car, "WoodBox"), 6);
}

TEST_F(TrollyTest, TheVehiclesWheelRaysLookThroughItsOwnTrolley) {
  makeRoad();
  VKT_GameController& controller = makeController(CurrentMode::CarrerMode, 1);
  controller.Levels[0].isTrollyLevel = true;
  GameObject& car = spawn();
  run(1);
  engine::RaycastQuery ray;
  // Starts 2 m above the trolley and points straight down, so the trolley lies between the ray and
  // the road.
  ray.origin = trolleyOf(car).transform().position() + Vec3{0, 2, 0};
  ray.direction = {0, -1, 0};
  engine::RaycastHit hit;
  ASSERT_TRUE(engine.physics().raycast(ray, hit));
  EXPECT_EQ(hit.rigidbody, &trolleyBody(car)) << "anything else sees the trolley";
  // Names the vehicle's body alone, although the trolley has a body of its own. Reaching the road
  // shows that ignoring a vehicle also covers the trolley hitched to it. Otherwise the wheels
  // could take the trolley for ground.
  ray.ignore = car.getComponent<engine::Rigidbody>();
  ASSERT_TRUE(engine.physics().raycast(ray, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Road");
}

TEST_F(TrollyTest, BackingUpTheTrolleyStraightensBehindTheVehicleInsteadOfFolding) {
  struct Case {
    const char* name;
    float turnSteer;     // the turn that leaves the trolley at an angle
    bool autoBack;       // the delivery's reversing, or the player's brake held
    float reverseSteer;  // the player's steering while backing up
    float widest;        // degrees the hitch may turn while backing up
  };
  const Case cases[] = {
      {"delivery after a bend", 0.3f, true, 0, 15},
      {"delivery after a sharp bend", 0.6f, true, 0, 15},
      {"player backs up straight", -0.4f, false, 0, 15},
      // Round a tight circle in reverse: turned, never folded.
      {"player backs up steering", 0, false, 0.5f, 45},
  };
  makeRoad();
  float x = 0;
  // Each case drives its own vehicle 80 m further along x, clear of where the one before it ran.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VKT_GameController& controller = makeController(CurrentMode::CargoMode, 2);
    controller.CargoLevels[1].isTrollyLevel = true;
    controller.CargoLevels[1]._TrollyPropsType = PropsType::WoodBox;
    GameObject& car = spawn({x += 80, 1, 0});
    run(1.5);
    auto& driving = *car.getComponent<kits::VehicleController>();
    Driver driver{driving, 30, 0};
    run(3, [&] { driver(); });
    driver.steer = c.turnSteer;
    // The bend is short and is followed by braking to a stop, so the trolley is left standing at
    // an angle. That angle is the starting point for backing up.
    run(1.2, [&] { driver(); });
    driver.targetKmh = 0;
    driver.steer = 0;
    run(3, [&] { driver(); });
    const float before = std::fabs(hitchAngle(car));

    // The driver is not called from here on, so its last brake and steering would otherwise stay
    // in the input.
    driving.input = {};
    if (c.autoBack) {
      driving.conditions.AutoBack = true;  // the delivery's reversing
    } else {
      driving.input.brake = 1;  // held at a standstill: reverse
      driving.input.steer = c.reverseSteer;
    }
    float widest = 0;
    run(4, [&] { widest = std::max(widest, std::fabs(hitchAngle(car))); });
    EXPECT_LT(driving.forwardSpeed(), -2) << "it did back up";
    // The angle may start above the case's limit, and then it must not grow. A start of 20 degrees
    // with a limit of 15 allows 20; a start of 8 allows 15.
    EXPECT_LT(widest, std::max(before, c.widest)) << "degrees: it never folds";
    // With the wheels held turned, the trolley settles at an angle on its circle, so coming back
    // to straight is asked only of the cases without steering.
    if (c.reverseSteer == 0) {
      EXPECT_LT(std::fabs(hitchAngle(car)), 3) << "straight behind after " << before << " degrees";
    }
    EXPECT_LT(hitchGap(car), 0.05f);
    engine.destroy(car);
    run(0.02);
  }
}

// --- Showing the trolley ------------------------------------------------------------

TEST_F(TrollyTest, TheTrolleyIsShownByTheLevelsFlagInCareerAndCargoAndKeptInParkingAndStunt) {
  struct Case {
    const char* name;
    CurrentMode mode;
    bool controller;
    bool careerFlag, cargoFlag;
    bool templateShows;
    bool shown;
  };
  // In the career and cargo rows the other mode's flag has the opposite value, so reading the
  // wrong table gives the wrong answer. The template's own state is also the opposite of the
  // expected one there, which shows that the level overrides it. Parking and stunt must keep that
  // state.
  const Case cases[] = {
      {"career trolley level", CurrentMode::CarrerMode, true, true, false, false, true},
      {"career level without", CurrentMode::CarrerMode, true, false, true, true, false},
      {"cargo trolley level", CurrentMode::CargoMode, true, false, true, false, true},
      {"cargo level without", CurrentMode::CargoMode, true, true, false, true, false},
      {"parking, template hides", CurrentMode::ParkingMode, true, true, true, false, false},
      {"parking, template shows", CurrentMode::ParkingMode, true, false, false, true, true},
      {"stunt, template shows", CurrentMode::Stunt, true, false, false, true, true},
      {"open world", CurrentMode::OpenWorld, true, true, true, true, false},
      {"no level controller", CurrentMode::CarrerMode, false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set here as well as in makeController, because the last case does not create a controller.
    GameManager::Instance().currentmode = c.mode;
    GameObject* holder = nullptr;
    if (c.controller) {
      VKT_GameController& controller = makeController(c.mode, 7);
      controller.Levels[6].isTrollyLevel = c.careerFlag;
      controller.CargoLevels[6].isTrollyLevel = c.cargoFlag;
      holder = &controller.gameObject();
    }
    templates.push_back(makeTemplate());
    // Changes the template before the vehicle is made, so the vehicle starts with this state and
    // what follows is the work of its own callbacks.
    templates.back()->child(kTrolleyChild).setActive(c.templateShows);
    GameObject& car = engine.instantiate(*templates.back(), {0, 1, 0}, Quat::identity());
    run(0.1);
    EXPECT_EQ(trolleyOf(car).activeSelf(), c.shown);
    // Being hidden has to take the trolley out of the physics too; a body still simulated or a
    // joint still connected would drag on the vehicle unseen.
    EXPECT_EQ(trolleyBody(car).simulated(), c.shown);
    EXPECT_EQ(trolleyOf(car).getComponent<engine::BallJoint>()->connected(), c.shown);
    engine.destroy(car);
    if (holder) engine.destroy(*holder);  // the next case starts without a level controller
    run(0.02);
  }
}

TEST_F(TrollyTest, LevelsTwentyFourAndTwentyFiveTowAFifteenHundredKilogramTrolley) {
  struct Case {
    CurrentMode mode;
    int level;
    bool trollyLevel;
    float mass;
  };
  // Levels 23 and 26 bracket the heavy ones. The second row has no trolley to show and still
  // expects 1500, so the mass follows the level number and not the flag. The open world ignores
  // the number.
  const Case cases[] = {
      {CurrentMode::CarrerMode, 24, true, 1500}, {CurrentMode::CarrerMode, 24, false, 1500},
      {CurrentMode::CargoMode, 25, true, 1500},  {CurrentMode::ParkingMode, 25, false, 1500},
      {CurrentMode::CarrerMode, 23, true, 400},  {CurrentMode::CargoMode, 26, true, 400},
      {CurrentMode::OpenWorld, 24, true, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(toString(c.mode)) + " level " + std::to_string(c.level));
    VKT_GameController& controller = makeController(c.mode, c.level);
    controller.Levels[static_cast<std::size_t>(c.level - 1)].isTrollyLevel = c.trollyLevel;
    controller.CargoLevels[static_cast<std::size_t>(c.level - 1)].isTrollyLevel = c.trollyLevel;
    GameObject& car = spawn();
    run(0.1);
    EXPECT_FLOAT_EQ(trolleyBody(car).mass(), c.mass);
    engine.destroy(car);
    run(0.02);
  }
}

TEST_F(TrollyTest, AVehicleEnabledWithAKinematicBodyHoldsItsTrolleyForAFifthOfASecondOfGameTime) {
  makeRoad();
  VKT_GameController& controller = makeController(CurrentMode::CarrerMode, 1);
  controller.Levels[0].isTrollyLevel = true;
  templates.push_back(makeTemplate());
  templates.back()->getComponent<engine::Rigidbody>()->setKinematic(true);
  engine.setTimeScale(0.5);  // game time runs at half the real time
  GameObject& car = engine.instantiate(*templates.back(), {0, 1, 0}, Quat::identity());
  auto& body = *car.getComponent<engine::Rigidbody>();
  // Read before the first tick, so the hold has to begin as the vehicle is enabled and not one
  // step later.
  EXPECT_TRUE(trolleyBody(car).isKinematic()) << "held as the vehicle appears";
  run(0.36);  // 0.18 s of game time
  EXPECT_TRUE(trolleyBody(car).isKinematic());
  // 0.44 s of real time in all is 0.22 s of game time, just past the 0.2 s hold. A hold in real
  // time would have ended before the check above.
  run(0.08);
  EXPECT_FALSE(trolleyBody(car).isKinematic()) << "free after 0.2 s of game time";

  // Put back: deactivated, made kinematic and shown again.
  car.setActive(false);
  // The vehicle's own body is still kinematic from the template, so showing it again starts a new
  // hold.
  car.setActive(true);
  EXPECT_TRUE(trolleyBody(car).isKinematic());
  // Hidden halfway through the hold: never left held.
  run(0.2);
  // Only 0.1 s of game time has gone by, so the hold is cut short here. Hiding has to release the
  // body itself, as the wait cannot finish on a hidden vehicle.
  car.setActive(false);
  EXPECT_FALSE(trolleyBody(car).isKinematic());
  body.setKinematic(false);
  car.setActive(true);
  EXPECT_FALSE(trolleyBody(car).isKinematic()) << "a dynamic vehicle does not hold it";
  // Half a second of game time, longer than a whole hold, so a wait left over from before would
  // have shown itself by now.
  run(1);
  EXPECT_FALSE(trolleyBody(car).isKinematic());
  EXPECT_LT(hitchGap(car), 0.05f);
}

// --- The load -------------------------------------------------------------------------

TEST_F(TrollyTest, TheTrolleyShowsTheLoadGroupOfTheLevelsKindAndHidesAllWhenItIsHidden) {
  struct Case {
    const char* name;
    CurrentMode mode;
    PropsType careerKind, cargoKind, openWorldKind, previousKind;
    int shown;  // 1..6 the group of that kind, 0 none
    bool lid;
  };
  // The kinds that a row should not use mostly differ from the expected one, so a wrong source
  // shows a wrong group. Parking is the case that keeps the handler's earlier kind: WoodLogs,
  // shown as 3.
  const Case cases[] = {
      {"career none", CurrentMode::CarrerMode, PropsType::None, PropsType::Stone, PropsType::Stone,
       PropsType::Stone, 0, false},
      {"career stone", CurrentMode::CarrerMode, PropsType::Stone, PropsType::WoodBox,
       PropsType::None, PropsType::None, 1, false},
      {"career crates", CurrentMode::CarrerMode, PropsType::WoodBox, PropsType::None,
       PropsType::None, PropsType::None, 2, false},
      {"career logs", CurrentMode::CarrerMode, PropsType::WoodLogs, PropsType::None,
       PropsType::None, PropsType::None, 3, false},
      {"career barrels", CurrentMode::CarrerMode, PropsType::Barrels, PropsType::None,
       PropsType::None, PropsType::None, 4, false},
      {"cargo chemicals", CurrentMode::CargoMode, PropsType::Stone, PropsType::chemicalBarrels,
       PropsType::None, PropsType::None, 5, false},
      {"cargo mixed", CurrentMode::CargoMode, PropsType::Stone, PropsType::MixtureBox,
       PropsType::None, PropsType::None, 6, false},
      {"parking keeps its kind", CurrentMode::ParkingMode, PropsType::Stone, PropsType::Stone,
       PropsType::Stone, PropsType::WoodLogs, 3, false},
      {"open world mission", CurrentMode::OpenWorld, PropsType::Stone, PropsType::Stone,
       PropsType::Barrels, PropsType::None, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VKT_GameController& controller = makeController(c.mode, 5);
    controller.Levels[4]._TrollyPropsType = c.careerKind;
    controller.CargoLevels[4]._TrollyPropsType = c.cargoKind;
    TrollyPropsHandler::openWorldPropsType = c.openWorldKind;
    GameObject& car = spawn();
    auto& handler = handlerOf(car);
    // Stands for what an earlier level left behind. It has to be set before the trolley is shown,
    // because showing it is what picks the kind.
    handler.propstype = c.previousKind;
    car.getComponent<Trolly>()->HandleTrollyState(true);  // as a level or a mission does
    for (int k = 0; k < 6; ++k) {
      // k counts from 0 and shown from 1, so a value of 0 matches no group and all six have to be
      // hidden.
      EXPECT_EQ(group(car, kGroups[k]).activeSelf(), k + 1 == c.shown) << kGroups[k];
    }
    EXPECT_EQ(static_cast<int>(handler.propstype), c.shown);
    // Checked while the trolley is shown: of these rows, the open world mission alone raises the
    // lid.
    EXPECT_EQ(handler.roofCollider->activeSelf(), c.lid);

    car.getComponent<Trolly>()->HandleTrollyState(false);
    for (const char* name : kGroups) EXPECT_FALSE(group(car, name).activeSelf()) << name;
    engine.destroy(car);
    run(0.02);
  }
}

TEST_F(TrollyTest, ALoadKindOutsideTheListShowsNoLoadAndIsLogged) {
  engine::LogCapture log;
  VKT_GameController& controller = makeController(CurrentMode::CarrerMode, 1);
  controller.Levels[0].isTrollyLevel = true;
  // No enumerator has this value, as the load kinds end at 6. It stands for a level table with a
  // bad entry.
  controller.Levels[0]._TrollyPropsType = static_cast<PropsType>(9);
  GameObject& car = spawn();
  run(0.1);
  // The trolley itself has to be visible; otherwise the groups would be hidden for that reason and
  // the check would prove nothing.
  ASSERT_TRUE(trolleyOf(car).activeSelf());
  for (const char* name : kGroups) EXPECT_FALSE(group(car, name).activeSelf()) << name;
  EXPECT_TRUE(log.contains("load kind 9", engine::LogLevel::Warning));
}

TEST_F(TrollyTest, TheLidStaysUpForItsWaitInGameTimeAndALaterCallStartsTheWaitAgain) {
  makeController(CurrentMode::CarrerMode, 1).Levels[0].isTrollyLevel = true;
  GameObject& car = spawn();
  auto& handler = handlerOf(car);
  car.getComponent<Trolly>()->HandleTrollyState(true);
  GameObject& lid = *handler.roofCollider;
  // At t = 0 this would lower the lid at t = 3. The second call comes at t = 2 and moves the end
  // to 4.
  handler.HandleRoofCollider(3);
  EXPECT_TRUE(lid.activeSelf());
  run(2);
  handler.HandleRoofCollider(2);  // now up until t = 4
  // Now at t = 3.5, past the end of the first wait and before the end of the second.
  run(1.5);
  EXPECT_TRUE(lid.activeSelf()) << "the first wait no longer counts";
  // The clock stays at 3.5 through two real seconds. The last two runs then take it to 3.9, with
  // the lid still up, and to 4.1, with it down.
  engine.setTimeScale(0);
  run(2);  // real time only
  EXPECT_TRUE(lid.activeSelf()) << "game time stood still";
  engine.setTimeScale(1);
  run(0.4);
  EXPECT_TRUE(lid.activeSelf());
  run(0.2);
  EXPECT_FALSE(lid.activeSelf());
}

TEST_F(TrollyTiltTest, TippingTheTrolleyThrowsItsLoadOffUnlessTheLidIsUp) {
  struct Case {
    PropsType kind;
    bool lid;
  };
  const Case cases[] = {{PropsType::Stone, false},           {PropsType::WoodBox, false},
                        {PropsType::WoodLogs, false},        {PropsType::Barrels, false},
                        {PropsType::chemicalBarrels, false}, {PropsType::MixtureBox, false},
                        {PropsType::Barrels, true}};
  makeRoad();
  float x = 0;
  for (const Case& c : cases) {
    // Kinds start at 1 with Stone, so one is taken off to index the names.
    const char* name = kGroups[static_cast<int>(c.kind) - 1];
    SCOPED_TRACE(std::string(name) + (c.lid ? " under the lid" : ""));
    VKT_GameController& controller = makeController(CurrentMode::CarrerMode, 2);
    controller.Levels[1].isTrollyLevel = true;
    controller.Levels[1]._TrollyPropsType = c.kind;
    GameObject& car = spawn({x += 30, 1, 0});
    run(1.5);
    // Ten seconds outlast the 3.5 s of tipping, so the lid does not drop halfway through.
    if (c.lid) handlerOf(car).HandleRoofCollider(10);
    const int pieces = group(car, name).childCount();
    // Collected before the tipping, since a piece that falls leaves its group and a later search
    // there would miss it.
    std::vector<TrollyProps*> load = group(car, name).getComponentsInChildren<TrollyProps>();
    // Guards the rest of the case: a trolley that did not go over would make the lid look
    // effective.
    EXPECT_GT(tipOver(car), 80) << "degrees: it lay on its side";

    int fallen = 0;
    for (TrollyProps* piece : load) {
      fallen += piece->once;
      // A fallen piece lies on the road, off the trolley.
      if (piece->once) {
        EXPECT_EQ(piece->gameObject().parent(), nullptr);
      }
    }
    // The controller's total has to equal the number of pieces marked as fallen, so neither a
    // missed nor a repeated count slips through.
    EXPECT_EQ(controller.ObjectCount, fallen) << "each counted once";
    if (c.lid) {
      EXPECT_EQ(fallen, 0);
    } else {
      // Whole-number division, so a group of 5 needs at least 2 on the road. The other pieces may
      // stay caught in the bed.
      EXPECT_GE(fallen, pieces / 2);
    }
    engine.destroy(car);
    run(0.02);
  }
}

TEST_F(TrollyTest, APieceCountsOnceWhenItFirstTouchesTheRoadHoweverOftenItBounces) {
  struct Case {
    const char* name;
    const char* surfaceTag;
    float bounciness;
    int counted;
  };
  const Case cases[] = {
      {"falls on the road", "Road", 0, 1},
      {"bounces on the road", "Road", 0.8f, 1},
      {"falls on a rock", "Untagged", 0.8f, 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ground of its own under the vehicle and where the piece lands.
    GameObject& surface = engine.createObject("Surface");
    surface.setTag(c.surfaceTag);
    // 100 m between cases and slabs 60 m wide keep the surfaces apart. The piece is put down 10 m
    // from the centre, well inside the 30 m to the edge.
    surface.transform().setPosition({x += 100, -0.5f, 0});
    auto& slab = surface.addComponent<engine::BoxCollider>();
    slab.setSize({60, 1, 60});
    slab.setBounciness(c.bounciness);
    VKT_GameController& controller = makeController(CurrentMode::CarrerMode, 1);
    controller.Levels[0].isTrollyLevel = true;
    controller.Levels[0]._TrollyPropsType = PropsType::WoodBox;
    GameObject& car = spawn({x, 1, 0});
    run(1);
    GameObject& piece = group(car, "WoodBox").child(0);
    // Piece and ground get the same value, so the bounce does not hang on a default of either one.
    piece.getComponent<engine::BoxCollider>()->setBounciness(c.bounciness);
    // A second count that is independent of the piece's own, used below to show that the road was
    // touched more than once.
    auto& hits = piece.addComponent<RoadHits>();
    piece.transform().setPosition({x + 10, 2, 0});  // thrown off beside the vehicle
    run(3);
    EXPECT_EQ(controller.ObjectCount, c.counted);
    EXPECT_EQ(piece.getComponent<TrollyProps>()->once, c.counted == 1);
    if (c.bounciness > 0 && c.counted) {
      // Without a second landing, the case would pass without having tested that later contacts
      // are not counted.
      EXPECT_GE(hits.hits, 2) << "it did bounce";
    }
  }
}

TEST_F(TrollyTest, AFallenPieceIsHiddenFourSecondsOfRealTimeLaterAndKeptForTheOpenWorld) {
  makeRoad();
  float x = 0;
  for (CurrentMode mode : {CurrentMode::CargoMode, CurrentMode::OpenWorld}) {
    SCOPED_TRACE(toString(mode));
    VKT_GameController& controller = makeController(mode, 1);
    controller.CargoLevels[0].isTrollyLevel = true;
    controller.CargoLevels[0]._TrollyPropsType = PropsType::Stone;
    // The open world takes its kind from this static and not from the level tables, so both
    // sources are set to Stone.
    TrollyPropsHandler::openWorldPropsType = PropsType::Stone;
    GameObject& car = spawn({x += 50, 1, 0});
    run(0.1);
    car.getComponent<Trolly>()->HandleTrollyState(true);  // the mission shows it in the open world
    run(1);
    GameObject& stones = group(car, "Stone");
    GameObject& piece = stones.child(0);
    // Moved 8 m to the side and just above the road, where it lands within the half second that
    // follows.
    piece.transform().setPosition({x + 8, 0.6f, 0});
    run(0.5);
    ASSERT_TRUE(piece.getComponent<TrollyProps>()->once);
    const bool openWorld = mode == CurrentMode::OpenWorld;
    EXPECT_EQ(piece.parent(), openWorld ? &stones : nullptr)
        << "left behind outside the open world";

    engine.setTimeScale(0);  // the 4 s run in real time, also while paused
    // The piece landed during the half second before, so the time since then is still under 4 s
    // here; the next half second takes it past 4 s in any case.
    run(3.5);
    EXPECT_TRUE(piece.activeSelf());
    run(0.5);
    EXPECT_FALSE(piece.activeSelf());
    auto& body = *piece.getComponent<engine::Rigidbody>();
    // An open world piece stays in its group for the next mission, so it is brought to rest:
    // kinematic, without gravity or speed. A piece left behind elsewhere is hidden with its
    // physics settings unchanged.
    EXPECT_EQ(body.isKinematic(), openWorld);
    EXPECT_EQ(body.useGravity(), !openWorld);
    if (openWorld) {
      EXPECT_EQ(body.velocity(), Vec3{});
    }
    // The next case needs game time again, or its vehicle would not settle and its piece would not
    // fall.
    engine.setTimeScale(1);
  }
}

TEST_F(TrollyTest, TheSecondFallenPieceWarnsAndTheFifthLosesTheLevel) {
  makeRoad();
  VKT_GameController& controller = makeController(CurrentMode::CarrerMode, 3);
  controller.Levels[2].isTrollyLevel = true;
  controller.Levels[2]._TrollyPropsType = PropsType::MixtureBox;
  GameObject& warning = engine.createObject("ObjectFallingWarning");
  warning.setActive(false);
  controller.Game_Elements.ObjectFallingWarning = warning;
  GameObject& car = spawn();
  run(1);
  // Gathered up front because each fallen piece is taken out of the group, which would shift the
  // positions of those that remain.
  std::vector<TrollyProps*> load = group(car, "MixtureBox").getComponentsInChildren<TrollyProps>();
  ASSERT_GE(load.size(), 5u);
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    // Puts the pieces at 6, 12, 18, 24 and 30 m to the side, so each one meets the road and not a
    // piece that fell before it.
    load[static_cast<std::size_t>(n - 1)]->transform().setPosition({6.0f * n, 0.5f, 0});
    run(0.5);
    EXPECT_EQ(controller.ObjectCount, n);
    // The warning also has to be gone again by the third piece, 2.5 s after the check that saw it.
    EXPECT_EQ(warning.activeSelf(), n == 2) << "warned after the second only";
    // Four pieces leave the level undecided, so the status is first set on the fifth.
    EXPECT_EQ(GameManager::Instance().GameStatus.has_value(), n == 5);
    run(2);
  }
  EXPECT_EQ(GameManager::Instance().GameStatus.value_or(""), GameManager::kLoose);
}

}  // namespace
}  // namespace game
