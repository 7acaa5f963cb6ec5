// Every mission of the map can be done: from the accepted offer, the
// autopilot drives the mission's route to its end, the reward is credited,
// and the vehicle is put back where the challenge began.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/openworld/open_world_file.h"
#include "openworld/car_cam_change_angle.h"
#include "openworld/open_world_fixture.h"

namespace game {
namespace {

using test::OpenWorldRun;

struct MissionCase {
  std::string name;
  OpenWorldMissionType kind;
  bool jumps;  // it has jump ramps
};
// gtest finds this by argument type and prints the mission's name on a failure, not the struct's
// bytes.
void PrintTo(const MissionCase& c, std::ostream* os) { *os << c.name; }

// Read when the tests are listed, in every test process: only the map's file,
// not the whole of the game's content.
std::vector<MissionCase> mapMissions() {
  const content::OpenWorldSpec world =
      content::loadOpenWorldFile(content::openWorldFile(content::assetsDir()));
  std::vector<MissionCase> cases;
  for (const auto& m : world.missions) {
    // One prop with its jump flag set is enough, and a mission without props counts as having no
    // jumps.
    const bool jumps = std::any_of(m.content.props.begin(), m.content.props.end(),
                                   [](const content::PropSpec& prop) { return prop.jump; });
    // Racing challenges are left out because they end in the racing kit's results phase and not on
    // the completed panel this test waits for.
    if (m.kind != OpenWorldMissionType::Racing_Challange) cases.push_back({m.name, m.kind, jumps});
  }
  return cases;
}

class OpenWorldMissionTest : public ::testing::TestWithParam<MissionCase> {};

TEST_P(OpenWorldMissionTest, TheAutopilotFinishesItFromTheOfferToTheReward) {
  const MissionCase& c = GetParam();
  OpenWorldRun run;
  ASSERT_TRUE(run.start()) << "the open world did not start";
  MissionHandler* mission = nullptr;
  for (MissionHandler* m : run.missions()) {
    // The map file's mission name is matched to the scene object's name, so a mission missing from
    // the scene stays null and fails the assert below.
    if (m->gameObject().name() == c.name) mission = m;
  }
  ASSERT_NE(mission, nullptr);
  const int before = run.coins();
  ASSERT_TRUE(run.acceptMission(*mission));
  kits::Autopilot* pilot = run.driveRoute(*mission);
  ASSERT_NE(pilot, nullptr) << "the vehicle was not put at the mission's start";
  OpenWorld_GameplayManager& manager = run.manager();
  // Negative means not recorded yet: the watcher below stores the time once, when the mission is
  // first seen over.
  float timeLeftAtEnd = -1;
  auto* minimap = manager.minimapCanvas->getComponent<engine::Canvas>();
  bool minimapShown = false;
  bool filmedAJump = false;
  const bool rewarded = run.runUntil(
      [&] { return manager.missionCompletedPanel->activeSelf(); }, 120, [&] {
        // The flag has to be caught during the run, since it must be down again by the end.
        if (auto* view = run.vehicle().getComponent<CarCamChangeAngle>(); view && view->JumpFlag) {
          filmedAJump = true;
        }
        if (manager.isMissionOver && timeLeftAtEnd < 0) timeLeftAtEnd = manager.timeRemaining;
        // Only the time between start and end counts, as the map is expected to be on again after
        // the mission whatever hideMinimap says.
        if (manager.isMissionStarted && !manager.isMissionOver) {
          minimapShown = minimapShown || minimap->enabled();
        }
        // A fatal assertion inside a lambda leaves only the lambda, so the test is marked failed
        // but the run itself is not stopped here.
        ASSERT_FALSE(manager.missionFailedPanel->activeSelf()) << "the mission failed";
      });
  ASSERT_TRUE(rewarded) << "no reward; the autopilot stopped at waypoint " << pilot->currentIndex
                        << " of " << pilot->route.size();
  EXPECT_GE(run.coins(), before + manager.rewardPerLevel);
  EXPECT_EQ(manager.lvlearnedcoins->text, std::to_string(manager.rewardPerLevel));
  if (mission->missionType == OpenWorldMissionType::TimeTrial_Challange) {
    EXPECT_GT(timeLeftAtEnd, 0) << "the time trial ended after its time";
  }
  // Checked both ways: a mission that hides the map must not show it once, any other must show it
  // at least once.
  EXPECT_EQ(minimapShown, !mission->hideMinimap) << "the corner map during the mission";
  EXPECT_EQ(filmedAJump, c.jumps) << "the jump view over the mission's ramps";
  EXPECT_FALSE(run.vehicle().getComponent<CarCamChangeAngle>()->JumpFlag) << "every jump ended";
  EXPECT_DOUBLE_EQ(run.engine().timeScale(), 1);
  // Back where the challenge began, the mission over, the map back.
  ASSERT_TRUE(run.runUntil([&] { return manager.reActivateTriggerNow; }, 15));
  EXPECT_TRUE(minimap->enabled());
  EXPECT_FALSE(manager.isMissionStarted);
  EXPECT_FALSE(mission->gameObject().activeSelf());
  const engine::Vec3 back = run.vehicle().transform().position() -
                            manager.currentSpawnPos->transform().position();
  EXPECT_LT(back.length(), 3);
}

INSTANTIATE_TEST_SUITE_P(Map, OpenWorldMissionTest, ::testing::ValuesIn(mapMissions()),
                         [](const auto& info) {
                           // gtest allows no spaces in a test name, so "Crate Delivery" becomes
                           // "CrateDelivery". Two missions whose names differ only in spaces would
                           // clash.
                           std::string name = info.param.name;
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace game
