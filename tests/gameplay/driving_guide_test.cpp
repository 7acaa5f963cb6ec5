// The level HUD's speedometer and way-finder.

#include "gameplay/driving_guide.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/ui.h"
#include "gameplay/trigger_work.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_controller.h"
#include "state/game_manager.h"

namespace game {
namespace {

TEST(DrivingGuide, BearingsAreSignedDegreesOnTheGroundPlane) {
  struct Case {
    const char* name;
    engine::Vec3 heading, to;
    float degrees;
  };
  // Zero is straight along the heading and positive is to the right. The first row's height of 30
  // makes no difference. In the last row the vehicle faces +x, so a goal along +z is at -90: the
  // angle is relative to the heading, not to the world.
  const Case cases[] = {
      {"AheadAndAbove", {0, 0, 1}, {0, 30, 50}, 0},
      {"Right", {0, 0, 1}, {50, 0, 0}, 90},
      {"Left", {0, 0, 1}, {-50, 0, 0}, -90},
      {"HalfRight", {0, 0, 1}, {10, 0, 10}, 45},
      {"FacingRightGoalAhead", {1, 0, 0}, {0, 0, 10}, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(DrivingGuide::bearingTo({0, 0, 0}, c.heading, c.to), c.degrees, 1e-3f);
  }
  // Straight behind is 180 or -180, the same direction, so the sign is left open.
  EXPECT_NEAR(std::fabs(DrivingGuide::bearingTo({0, 0, 0}, {0, 0, 1}, {0, 0, -10})), 180, 1e-3f);
}

class DrivingGuideHud : public ::testing::Test {
 protected:
  DrivingGuideHud() {
    engine::GameObject& controllerObject = e.createObject("GameController");
    // The controller's object stays inactive and its instance is set by hand; the guide gets its
    // vehicle through that instance.
    controllerObject.setActive(false);
    auto& controller = controllerObject.addComponent<VKT_GameController>();
    VKT_GameController::instance = controller;
    vehicle = &e.createObject("Vehicle");
    car = &vehicle->addComponent<kits::VehicleController>();
    controller.player = vehicle;

    engine::GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    guide = &canvas.addComponent<DrivingGuide>();
    guide->speedText = &canvas.createChild("Speed").addComponent<engine::Text>();
    guide->distanceText = &canvas.createChild("Distance").addComponent<engine::Text>();
    guide->marker = &canvas.createChild("Marker").addComponent<engine::RectTransform>();
    guide->stripHalfWidth = 200;
  }
  // A goal is a trigger collider with a TriggerWork of type Finish. Other types let a test place
  // something the guide must ignore.
  engine::GameObject& addGoal(engine::Vec3 at, TriggerType type = TriggerType::Finish) {
    engine::GameObject& goal = e.createObject("Goal");
    goal.transform().setPosition(at);
    goal.addComponent<engine::BoxCollider>().setTrigger(true);
    goal.addComponent<TriggerWork>().triggerType = type;
    return goal;
  }

  engine::Engine e;
  // These point to objects that belong to the engine above and are not owned here.
  engine::GameObject* vehicle = nullptr;
  kits::VehicleController* car = nullptr;
  DrivingGuide* guide = nullptr;
};

TEST_F(DrivingGuideHud, ShowsTheSpeedAndPointsTheWayToTheGoal) {
  struct Case {
    const char* name;
    engine::Vec3 goal;
    float markerX;
    const char* distance;
  };
  // The vehicle is at the origin facing +z. The marker moves 200 units per 90 degrees, so 45
  // degrees gives 100. The last goal is about 175 degrees to the right and is held at the strip's
  // end, 200. Its distance, the root of 25 + 3600, is about 60.2 and shows as 60.
  const Case cases[] = {{"Ahead", {0, 0, 120}, 0, "120 m"},
                        {"HalfRight", {30, 0, 30}, 100, "42 m"},
                        {"Left", {-80, 0, 0}, -200, "80 m"},
                        {"BehindOnTheRight", {5, 0, -60}, 200, "60 m"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject& goal = addGoal(c.goal);
    e.tick(DrivingGuide::kGoalSearchSeconds + 0.1);  // a new goal is found within a second
    // Set after the tick and followed by a direct update, so the guide reads exactly this speed.
    car->speed = 72.4f;
    guide->update();
    EXPECT_EQ(guide->speedText->text, "72 km/h");
    EXPECT_EQ(guide->distanceText->text, c.distance);
    EXPECT_NEAR(guide->marker->anchoredPosition.x, c.markerX, 0.5f);
    // The old goal has to be gone before the next case adds its own, or the guide could go on
    // pointing to it.
    e.destroy(goal);
    e.runFrames(1);
  }
}

TEST_F(DrivingGuideHud, WithoutAGoalOrAVehicleItSaysNothingAndCentres) {
  engine::GameObject& spawn = addGoal({50, 0, 0}, TriggerType::CheckPoint);  // not a goal
  e.runFrames(2);
  EXPECT_EQ(guide->distanceText->text, "-- m");
  EXPECT_EQ(guide->marker->anchoredPosition.x, 0);
  e.destroy(spawn);
  // Clearing the reference takes the vehicle from the guide while the object itself remains; speed
  // and distance then both fall back to dashes.
  VKT_GameController::instance->player.reset();
  e.runFrames(1);
  EXPECT_EQ(guide->speedText->text, "-- km/h");
  EXPECT_EQ(guide->distanceText->text, "-- m");
}

}  // namespace
}  // namespace game
