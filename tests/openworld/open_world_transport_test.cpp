// A transport challenge lost by its load: the fifth piece off the trolley
// fails it, and a retry starts it again with the count at zero, the loading
// panel for a second, the mission's crates where they stood at the start and
// the load back on the trolley, and the second run delivers.

#include <gtest/gtest.h>

#include "gameplay/trolly.h"
#include "openworld/open_world_fixture.h"

namespace game {
namespace {

using test::OpenWorldRun;

TEST(OpenWorldTransportTest, DroppingTheLoadFailsItAndARetryPutsEverythingBack) {
  OpenWorldRun run;
  ASSERT_TRUE(run.start());
  MissionHandler* mission = nullptr;
  for (MissionHandler* m : run.missions()) {
    if (m->gameObject().name() == "Crate Delivery") mission = m;
  }
  ASSERT_NE(mission, nullptr);
  ASSERT_FALSE(mission->levelProps.empty());
  ASSERT_TRUE(run.acceptMission(*mission));
  kits::Autopilot* pilot = run.driveRoute(*mission);
  ASSERT_NE(pilot, nullptr);
  OpenWorld_GameplayManager& manager = run.manager();
  VKT_GameController& controller = run.controller();
  auto* load = run.vehicle().getComponentInChildren<TrollyPropsHandler>(true);
  ASSERT_NE(load, nullptr);
  ASSERT_TRUE(load->gameObject().activeInHierarchy()) << "the trolley is hitched";
  engine::GameObject* group = load->group(PropsType::WoodBox);
  ASSERT_TRUE(group && group->activeInHierarchy()) << "it carries the mission's crates";
  std::vector<engine::Vec3> loadPlaces;
  for (int i = 0; i < group->childCount(); ++i) {
    loadPlaces.push_back(group->child(i).transform().localPosition());
  }
  const engine::Vec3 cratePlace = mission->levelProps[0]->transform().position();

  run.run(5);  // under way, the lid gone
  // The load goes over the side piece by piece, and a crate by the road is knocked away.
  for (int i = 0; i < group->childCount(); ++i) {
    engine::Transform& piece = group->child(i).transform();
    piece.setPosition(piece.position() + engine::Vec3{3.5f, 0, 0});
    run.run(0.3);
  }
  mission->levelProps[0]->getComponent<engine::Rigidbody>()->setVelocity({0, 4, 12});
  ASSERT_TRUE(run.runUntil([&] { return manager.missionFailedPanel->activeSelf(); }, 15))
      << "fallen: " << controller.ObjectCount;
  EXPECT_GE(controller.ObjectCount, 5);
  EXPECT_GT((mission->levelProps[0]->transform().position() - cratePlace).length(), 1)
      << "the crate was moved";

  pilot->setEnabled(false);  // the driver lets go to press Retry
  ASSERT_TRUE(manager.missionFailedPanel->findChild("Window/Retry")
                  ->getComponent<engine::Button>()
                  ->click());
  ASSERT_TRUE(run.runUntil([&] { return manager.loadingPanel->activeSelf(); }, 2));
  EXPECT_EQ(controller.ObjectCount, 0);
  run.run(0.9);
  EXPECT_TRUE(manager.loadingPanel->activeSelf()) << "for a second";
  run.run(0.3);
  EXPECT_FALSE(manager.loadingPanel->activeSelf());
  ASSERT_TRUE(run.runUntil([&] { return run.atStart(*mission); }, 3));
  run.run(2.5);
  EXPECT_LT((mission->levelProps[0]->transform().position() - cratePlace).length(), 0.2)
      << "the crate stands where it stood at the fresh start";
  for (int i = 0; i < group->childCount(); ++i) {
    engine::GameObject& piece = group->child(i);
    EXPECT_TRUE(piece.activeSelf()) << piece.name();
    EXPECT_EQ(piece.parent(), group);
    EXPECT_LT((piece.transform().localPosition() - loadPlaces[i]).length(), 0.3) << piece.name();
    EXPECT_FALSE(piece.getComponent<TrollyProps>()->once) << piece.name();
  }
  EXPECT_FALSE(manager.missionFailedPanel->activeSelf());
  EXPECT_TRUE(manager.isMissionStarted);
  EXPECT_FALSE(manager.isMissionOver);
  EXPECT_TRUE(mission->gameObject().activeSelf());

  // And this time the load arrives.
  const int before = run.coins();
  mission->gameObject().getComponent<content::MissionRoute>()->drive(run.vehicle());
  pilot->setEnabled(true);
  EXPECT_TRUE(run.runUntil([&] { return manager.missionCompletedPanel->activeSelf(); }, 60));
  EXPECT_EQ(run.coins() - before, manager.rewardPerLevel);
}

}  // namespace
}  // namespace game
