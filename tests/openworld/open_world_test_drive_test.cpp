// The open world's test drive: a test-drive car's panel, its watch button
// without a video, and the reward that puts the player in the offered
// vehicle at the car's point, once (the offering car goes), until the scene
// is left: the next visit starts in the player's own vehicle.

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "openworld/open_world_fixture.h"

namespace game {
namespace {

using test::OpenWorldRun;

class OpenWorldTestDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.start(/*vehicleIndex=*/1)) << "the open world did not start";
    car = run.place(OpenWorldMissionType::RewardedCar);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->testDriveVehicleIndex, 1) << "the map's first test-drive car offers another";
    run.enter(*car);
    ASSERT_TRUE(run.runUntil([&] { return panel().activeSelf(); }, 2));
  }

  engine::GameObject& panel() { return *run.controller().Game_Elements.testDriveByADPanel; }
  std::string templateName(int index) {
    return run.controller().openWorldPlayers[static_cast<std::size_t>(index)]->name();
  }
  void press(const char* button) {
    ASSERT_TRUE(panel().findChild(button)->getComponent<engine::Button>()->click());
  }

  OpenWorldRun run;
  OpenWorldMissionsTrigger* car = nullptr;
};

TEST_F(OpenWorldTestDrive, WithoutAVideoTheNoVideoBoxShowsAndThePanelStays) {
  const engine::Ref<engine::GameObject> before = run.controller().player;
  press("Try");
  EXPECT_TRUE(run.controller().Game_Elements.NoNetBox->activeSelf());
  run.run(2.2);
  EXPECT_FALSE(run.controller().Game_Elements.NoNetBox->activeSelf()) << "for 2 s";
  EXPECT_TRUE(panel().activeSelf());
  EXPECT_EQ(run.controller().player.get(), before.get()) << "no test drive without the video";
}

TEST_F(OpenWorldTestDrive, TheRewardPutsThePlayerInTheOfferedVehicleAtTheCarsPointOnce) {
  const engine::Ref<engine::GameObject> old = run.controller().player;
  const engine::Ref<engine::GameObject> offering(car->gameObject());
  const engine::Transform& point = run.manager().testCarPos->transform();
  const engine::Vec3 at = point.position();
  const int offered = car->testDriveVehicleIndex;
  run.controller().Game_Elements.fuelWarningPanel->setActive(true);

  run.manager().RewardTestDrive();  // what the video pays
  EXPECT_FALSE(panel().activeSelf());
  ASSERT_TRUE(run.runUntil([&] { return run.ready(); }, 3)) << "the new vehicle is not released";
  run.run(0.1);  // the old vehicle goes a step after the new one is handed over
  EXPECT_FALSE(old) << "the old vehicle is destroyed";
  EXPECT_FALSE(offering) << "the test-drive car is taken once";
  EXPECT_EQ(run.vehicle().name(), templateName(offered) + "(Clone)");
  EXPECT_EQ(PlayerManager::Instance->currentPlayerCar.get(), &run.vehicle());
  EXPECT_LT((run.vehicle().transform().position() - at).length(), 1.5f);
  EXPECT_FALSE(run.controller().Game_Elements.fuelWarningPanel->activeSelf());

  // The test vehicle stays for the rest of the visit.
  const engine::Ref<engine::GameObject> testVehicle = run.controller().player;
  run.run(5);
  EXPECT_EQ(run.controller().player.get(), testVehicle.get());

  // The next visit starts in the player's own vehicle, with the car offering again.
  run.engine().loadScene(toString(Scenes::GamePlay));
  ASSERT_TRUE(run.runUntil([&] { return !testVehicle && run.ready(); }, 20));
  EXPECT_EQ(run.vehicle().name(), templateName(1) + "(Clone)");
  EXPECT_NE(run.place(OpenWorldMissionType::RewardedCar), nullptr);
}

TEST_F(OpenWorldTestDrive, NoPanelButtonOrRewardStartsASecondSwapWhileOneIsUnderWay) {
  const engine::Ref<engine::GameObject> old = run.controller().player;
  run.manager().RewardTestDrive();
  run.manager().RewardTestDrive();  // a second reward before the first vehicle stands
  run.run(1);
  EXPECT_FALSE(old);
  int vehicles = 0;
  for (auto* drive : run.engine().findObjectsOfType<kits::VehicleController>(false)) {
    if (drive->gameObject().compareTag("Player")) ++vehicles;
  }
  EXPECT_EQ(vehicles, 1) << "one vehicle in play, none left over";
}

}  // namespace
}  // namespace game
