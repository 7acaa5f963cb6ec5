// The in-scene garage of the real open world: what opening and closing
// shows and hides, leaving with the same or another vehicle, the rewarded
// try (one swap, not two), stepping round the twelve vehicles, and the
// showroom models put back on the floor.

#include <gtest/gtest.h>

#include "content/levels/level_fixture.h"
#include "content/openworld/garage_objects.h"
#include "openworld/garage_car.h"
#include "openworld/garage_handler.h"
#include "openworld/open_world_fixture.h"
#include "openworld/random_car_manager.h"

namespace game {
namespace {

using test::OpenWorldRun;

class GarageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with a
    // null garage.
    ASSERT_TRUE(run.start(/*vehicleIndex=*/1)) << "the open world did not start";
    // Has to match the vehicle the run starts with, since the garage opens on the vehicle in use
    // and the tests count their steps from 1.
    SaveData::Instance->CurrentPlayer = 1;
    // The search includes inactive objects, and exactly one handler is expected, so taking the
    // first is no arbitrary pick.
    auto handlers = run.engine().findObjectsOfType<GarageHandler>(true);
    ASSERT_EQ(handlers.size(), 1u);
    garage = handlers[0];
  }

  // An object hidden through a parent counts as not shown, and so does one that does not exist.
  bool shown(const char* path) {
    engine::GameObject* object = run.engine().findIncludingInactive(path);
    return object && object->activeInHierarchy();
  }
  // Inactive vehicles are counted as well, so an old one that was merely hidden after a swap, not
  // destroyed, would make this 2.
  int vehiclesInScene() {
    int count = 0;
    for (auto* drive : run.engine().findObjectsOfType<kits::VehicleController>(true)) {
      if (drive->gameObject().compareTag("Player")) ++count;
    }
    return count;
  }
  // 3.5 s outlasts the loading screen, which stays for 3 s after the garage is in place, so tests
  // go on with the garage ready for use.
  void openGarage() {
    garage->EnableGarage();
    run.run(3.5);
  }

  OpenWorldRun run;
  GarageHandler* garage = nullptr;
};

TEST_F(GarageTest, OpeningPutsTheGarageInPlaceOfTheDriveAndClosingWithTheSameVehicleKeepsIt) {
  const engine::Ref<engine::GameObject> vehicle = run.controller().player;
  const engine::Vec3 at = vehicle->transform().position();
  garage->EnableGarage();
  EXPECT_TRUE(GameManager::Instance().isReturnedToGarageFromGameplay);
  run.run(0.2);
  EXPECT_TRUE(shown("GarageLoading"));
  EXPECT_TRUE(shown("GarageCanvas"));
  EXPECT_FALSE(shown("Canvas/Buttons"));
  EXPECT_FALSE(vehicle->activeSelf());
  EXPECT_FALSE(run.manager().parentEnvironment->activeSelf());
  EXPECT_FALSE(run.manager().parentCanvas->activeSelf());
  run.run(3.3);
  EXPECT_FALSE(shown("GarageLoading")) << "3 s after the garage is in place";
  EXPECT_EQ(garage->selectedJeepIndex, 1) << "it opens on the vehicle in use";

  garage->DisableGarage();
  run.run(0.5);
  EXPECT_FALSE(GameManager::Instance().isReturnedToGarageFromGameplay);
  EXPECT_FALSE(shown("GarageCanvas"));
  EXPECT_FALSE(shown("GarageLoading"));
  EXPECT_TRUE(shown("Canvas/Buttons"));
  EXPECT_TRUE(run.manager().parentEnvironment->activeSelf());
  EXPECT_TRUE(run.manager().parentCanvas->activeSelf());
  ASSERT_EQ(run.controller().player.get(), vehicle.get()) << "no swap";
  EXPECT_TRUE(vehicle->activeSelf());
  // The vehicle is back under physics for up to half a second here, so a small movement is
  // allowed.
  EXPECT_LT((vehicle->transform().position() - at).length(), 0.1f) << "where it stood";
}

TEST_F(GarageTest, ClosingWithAnotherVehicleSelectedPutsItTwoMetresAboveTheOldOne) {
  const engine::Ref<engine::GameObject> old = run.controller().player;
  const engine::Vec3 at = old->transform().position();
  const engine::Quat turned = old->transform().rotation();
  openGarage();
  garage->NextJeep();
  garage->DisableGarage();
  // The swap does not finish inside DisableGarage(), so this waits for a player that is neither
  // empty nor the old vehicle. It stops on the first frame that has one, because the new vehicle
  // starts two metres up and begins to fall: after 0.1 s it would already be about 5 cm lower, the
  // whole tolerance of the next check.
  ASSERT_TRUE(run.runUntil(
      [&] {
        return run.controller().player.get() != nullptr &&
               run.controller().player.get() != old.get();
      },
      1));
  const engine::Transform& placed = run.controller().player->transform();
  EXPECT_LT((placed.position() - (at + engine::Vec3{0, 2, 0})).length(), 0.05f);
  // Comparing the forward directions avoids comparing quaternions, where two opposite values stand
  // for the same rotation.
  const engine::Vec3 forward = placed.rotation() * engine::Vec3{0, 0, 1};
  EXPECT_LT((forward - turned * engine::Vec3{0, 0, 1}).length(), 1e-3f)
      << "turned as the old one was";
  // One step from vehicle 1 selects 2, and the vehicle on the road must be a copy of that
  // template.
  EXPECT_EQ(run.vehicle().name(), run.controller().openWorldPlayers[2]->name() + "(Clone)");
  run.run(0.3);
  // The reference turns false once its object is destroyed, so it can be tested here without
  // touching the vehicle.
  EXPECT_FALSE(old) << "the old vehicle is destroyed";
  EXPECT_EQ(vehiclesInScene(), 1);
  EXPECT_EQ(garage->currentJeepRCC.get(), run.controller().player.get());
}

TEST_F(GarageTest, AVehicleThatCannotBeSwappedInLeavesTheOldOneOnTheRoad) {
  const engine::Ref<engine::GameObject> old = run.controller().player;
  // Emptied before the garage opens; the step below then selects exactly this entry. The swap
  // cannot take place, and closing has to bring back the vehicle that opening had hidden.
  run.controller().openWorldPlayers[2] = nullptr;  // a vehicle without a template
  openGarage();
  garage->NextJeep();
  garage->DisableGarage();
  run.run(0.5);
  ASSERT_EQ(run.controller().player.get(), old.get());
  EXPECT_TRUE(old->activeSelf()) << "shown again where it stood";
}

TEST_F(GarageTest, TheRewardedTrySwapsOnceAndClosesTheGarage) {
  const engine::Ref<engine::GameObject> old = run.controller().player;
  openGarage();
  garage->NextJeep();
  garage->NextJeep();
  // Called directly, without the video in front of it. Two steps from vehicle 1 have selected 3,
  // and the try makes that the current vehicle too.
  garage->TryJeep();  // what the video pays
  ASSERT_TRUE(run.runUntil([&] { return run.ready(); }, 2));
  const engine::Ref<engine::GameObject> tried = run.controller().player;
  // Closing with a selection that differs from the current vehicle would swap. The extra second
  // gives such a second swap time to show up as a player other than the one noted above.
  run.run(1);
  EXPECT_FALSE(old);
  EXPECT_EQ(run.controller().player.get(), tried.get()) << "closing swaps no second time";
  EXPECT_EQ(run.vehicle().name(), run.controller().openWorldPlayers[3]->name() + "(Clone)");
  EXPECT_EQ(garage->currentJeepIndex, 3);
  EXPECT_EQ(vehiclesInScene(), 1);
  EXPECT_FALSE(shown("GarageCanvas"));
  EXPECT_TRUE(run.manager().parentEnvironment->activeSelf());
}

TEST_F(GarageTest, WithoutAVideoTheTryDoesNothing) {
  const engine::Ref<engine::GameObject> old = run.controller().player;
  openGarage();
  // Selects another vehicle first, so that a swap, if one happened, would destroy the old one and
  // be noticed.
  garage->NextJeep();
  garage->WatchVideoToTryJeep();  // no ad network in this run
  run.run(1);
  EXPECT_TRUE(shown("GarageCanvas"));
  EXPECT_TRUE(old);
}

TEST_F(GarageTest, TheGarageButtonClearsTheDriveAwayAndLoadsTheShowroomOverIt) {
  const engine::Ref<engine::GameObject> vehicle = run.controller().player;
  const engine::Vec3 at = vehicle->transform().position();
  engine::GameObject& button = *run.controller().Game_Elements.GarageButton;
  button.setActive(true);  // as the remote IsGarageBtn has it (no remote values in this run)
  ASSERT_TRUE(button.getComponent<engine::Button>()->click());
  // Short enough to catch the loading screen and the cleared scene before the showroom has loaded.
  // The vehicle, controls, camera, environment and minimap are each checked for their own switch,
  // not for a hidden parent.
  run.run(0.1);
  EXPECT_FALSE(vehicle->activeSelf());
  EXPECT_FALSE(run.controller().Controlls->activeSelf());
  EXPECT_FALSE(run.controller().MainCamera->gameObject().activeSelf());
  EXPECT_FALSE(run.manager().parentEnvironment->activeSelf());
  EXPECT_FALSE(run.manager().minimapCanvas->activeSelf());
  EXPECT_FALSE(shown("Canvas/Buttons"));
  EXPECT_TRUE(shown("Canvas/LoadingScreen"));
  EXPECT_TRUE(GameManager::Instance().isReturnedToGarageFromGameplay);
  EXPECT_TRUE(engine::nearlyEqual(GameManager::Instance().lastJeepPos, at));
  ASSERT_TRUE(run.runUntil([&] { return run.engine().sceneByName("PlayerSelection"); }, 2));
  // The drive's scene must still be loaded beside the showroom's; a load that replaced it would
  // lose the vehicle and its surroundings.
  EXPECT_NE(run.engine().sceneByName("GamePlay"), nullptr) << "loaded on top of the drive";
}

TEST_F(GarageTest, SteppingWrapsRoundTheTwelveVehiclesAndChangesNothingElse) {
  struct Case {
    int from;
    bool next;  // NextJeep, else PreviousJeep
    int to;
  };
  // Both ends and one inner position, with indexes from 0 to 11: back from 0 gives 11 and on from
  // 11 gives 0, while 4 moves plainly to 5 or 3.
  const Case cases[] = {{0, false, 11}, {11, true, 0}, {4, true, 5}, {4, false, 3}};
  const engine::Ref<engine::GameObject> vehicle = run.controller().player;
  openGarage();
  for (const Case& c : cases) {
    garage->selectedJeepIndex = c.from;
    if (c.next) {
      garage->NextJeep();
    } else {
      garage->PreviousJeep();
    }
    EXPECT_EQ(garage->selectedJeepIndex, c.to) << "from " << c.from;
  }
  // Stepping moves only selectedJeepIndex. The current index and the vehicle on the road change
  // when the garage is closed or a try is paid.
  EXPECT_EQ(garage->currentJeepIndex, 1);
  EXPECT_EQ(run.controller().player.get(), vehicle.get());
}

TEST_F(GarageTest, TheShowroomShowsTheSelectedModelAndPutsAHiddenOneBackOnTheFloor) {
  openGarage();
  auto* showroom = garage->gameObject().getComponent<content::GarageShowroom>();
  ASSERT_NE(showroom, nullptr);
  ASSERT_EQ(showroom->models.size(), 12u);
  EXPECT_TRUE(showroom->models[1]->activeSelf());
  engine::GameObject& model = *showroom->models[1];
  // Lifts the model on show by three metres, so that its return to the floor height once it is
  // hidden cannot pass by chance.
  model.transform().setPosition(model.transform().position() + engine::Vec3{0, 3, 0});
  garage->NextJeep();
  run.run(0.1);
  EXPECT_FALSE(model.activeSelf());
  EXPECT_TRUE(showroom->models[2]->activeSelf());
  EXPECT_FLOAT_EQ(model.transform().position().y, GarageCar::kFloorHeight);
  EXPECT_EQ(showroom->nameText->text, showroom->names[2]);
}

// The handler exists in a career level too, so it is not enough that the button is hidden:
// EnableGarage() called directly must also leave the canvas, the vehicle and the return flag
// alone.
TEST(GarageOutsideTheOpenWorldTest, ACareerLevelHasNoInSceneGarage) {
  content::test::LevelRun run;
  ASSERT_TRUE(run.start(CurrentMode::CarrerMode, 1));
  auto handlers = run.engine().findObjectsOfType<GarageHandler>(true);
  ASSERT_EQ(handlers.size(), 1u);
  GarageHandler& garage = *handlers[0];
  EXPECT_FALSE(garage.openButton->activeSelf());
  const engine::Ref<engine::GameObject> vehicle = run.controller()->player;
  garage.EnableGarage();
  run.run(1);
  EXPECT_FALSE(run.engine().findIncludingInactive("GarageCanvas")->activeSelf());
  EXPECT_TRUE(vehicle->activeSelf());
  EXPECT_FALSE(GameManager::Instance().isReturnedToGarageFromGameplay);
}

TEST(RandomCarOfferInTheOpenWorldTest, ATransportChallengeSuspendsTheOfferUntilItIsOver) {
  OpenWorldRun run;
  ASSERT_TRUE(run.start());
  RandomCarManager& offer = *RandomCarManager::Instance;
  // Puts the offer up first, so the challenge has something to take away.
  offer.ShowRandomJeep();
  ASSERT_TRUE(offer.RandomCarButton->activeSelf());
  MissionHandler* transport = nullptr;
  for (MissionHandler* m : run.missions()) {
    if (m->missionType == OpenWorldMissionType::Transport_Challange) transport = m;
  }
  ASSERT_NE(transport, nullptr);
  ASSERT_TRUE(run.acceptMission(*transport));
  ASSERT_TRUE(run.runUntil([&] { return run.manager().isMissionStarted; }, 5));
  EXPECT_FALSE(offer.RandomCarButton->activeSelf());
  // Runs past the offer's own interval, so a timer that kept going during the challenge would have
  // brought the button back by now.
  run.run(offer.randomJeepTime + 5);
  EXPECT_FALSE(offer.RandomCarButton->activeSelf()) << "no offer while the load is towed";

  run.manager().Quit_Mission();
  ASSERT_TRUE(run.runUntil([&] { return !run.manager().isMissionStarted; }, 5));
  // The offer may take up to a full interval to return after the challenge ends, with two seconds
  // to spare.
  EXPECT_TRUE(
      run.runUntil([&] { return offer.RandomCarButton->activeSelf(); }, offer.randomJeepTime + 2))
      << "offered again once the challenge is over";
}

}  // namespace
}  // namespace game
