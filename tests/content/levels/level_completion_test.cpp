// Every designed level can be completed: the real gameplay scene loads the
// level, the controller spawns the vehicle, and the autopilot drives the
// level's route to the goal before the time runs out (trolley levels with
// fewer than five loads lost).

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "content/levels/level_fixture.h"
#include "engine/physics/collider.h"
#include "engine/ui.h"
#include "gameplay/game_tutorial.h"
#include "gameplay/trigger_work.h"

namespace content {
namespace {

using test::LevelCase;
using test::LevelRun;
using test::TutorialReader;

// The level's goal volumes (Finish, AttachTrolly) in the loaded level scene.
std::vector<game::TriggerWork*> goals(engine::Engine& engine) {
  std::vector<game::TriggerWork*> found;
  for (auto* trigger : engine.findObjectsOfType<game::TriggerWork>(true)) {
    if (trigger->triggerType == game::TriggerType::Finish ||
        trigger->triggerType == game::TriggerType::AttachTrolly) {
      found.push_back(trigger);
    }
  }
  return found;
}

bool goalReached(engine::Engine& engine) {
  for (auto* goal : goals(engine)) {
    if (!goal->gameObject().getComponent<engine::BoxCollider>()->enabled()) return true;
  }
  return false;
}

class LevelCompletionTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelCompletionTest, TheAutopilotCompletesTheLevelInTime) {
  const LevelCase level = GetParam();
  if (!test::drivenAtThisShare(level)) GTEST_SKIP() << "driven at a larger share of the slow tests";
  const LevelSpec& spec =
      GameplayContent::get(assetsDir()).levels().entry(level.mode, level.number).spec;
  LevelRun run;
  ASSERT_TRUE(run.start(level.mode, level.number)) << "the vehicle was not spawned";
  game::VKT_GameController& controller = *run.controller();

  // The file's weather reached the scene.
  EXPECT_EQ(controller.Rain->activeSelf(), spec.rain);
  EXPECT_EQ(controller.WindParticle->activeSelf(), spec.wind);
  EXPECT_EQ(controller.ThunderEffect->activeSelf(), spec.thunder);
  EXPECT_EQ(controller.DirectionalLight->activeSelf(), !spec.rain);

  kits::Autopilot* pilot = run.drive();
  ASSERT_NE(pilot, nullptr) << "no route";
  const double limit = controller.LevelTime;
  const double started = run.engine().clock().time();
  TutorialReader reader;
  const bool ended = run.runUntil([&] { return controller.iscompleted || run.lost(); }, limit + 30,
                                  [&] { reader.frame(run.engine()); });
  const double seconds = run.engine().clock().time() - started;
  std::cout << "[ level    ] " << spec.name << ": " << seconds << " s of "
            << spec.timeLimitSeconds() << " s, loads fallen " << controller.ObjectCount << "\n";

  ASSERT_TRUE(ended) << "neither completed nor lost after " << seconds << " s";
  EXPECT_TRUE(controller.iscompleted);
  EXPECT_FALSE(run.lost()) << "lost after " << seconds << " s";
  if (controller.isTimerEnabled) {
    EXPECT_GT(controller.LevelTime, 0) << "the time ran out";
  }
  if (spec.trolley) {
    EXPECT_LT(controller.ObjectCount, 5);
  }
  // Never put back at a spawn point on the way.
  EXPECT_EQ(controller.resetNum, 0);
  if (spec.tutorial.empty()) {
    EXPECT_TRUE(goalReached(run.engine()));
  } else {
    // The tutorial level completes with its last message; every one of
    // them was acknowledged, most by OK.
    auto* tutorial = run.engine().findObjectOfType<game::GameTutorial>();
    EXPECT_EQ(tutorial->x, static_cast<int>(spec.tutorial.size()) + 1);
    EXPECT_GT(reader.pressed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Designed, LevelCompletionTest, ::testing::ValuesIn(test::designedLevels()),
                         [](const auto& info) { return test::caseName(info.param); });

// A player who never presses OK: each message is acknowledged by its cue as
// the vehicle drives through it, and the finish completes the level.
TEST(LevelTutorialTest, TheCuesOnTheRoadAcknowledgeTheMessagesAsTheyAreDone) {
  LevelRun run;
  ASSERT_TRUE(run.start(game::CurrentMode::CarrerMode, 1));
  auto* tutorial = run.engine().findObjectOfType<game::GameTutorial>();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_TRUE(tutorial->nextMsg);
  EXPECT_EQ(tutorial->x, 1);
  EXPECT_TRUE(tutorial->Instruction[0]->activeSelf());
  ASSERT_NE(run.drive(), nullptr);
  game::VKT_GameController& controller = *run.controller();
  ASSERT_TRUE(run.runUntil([&] { return controller.iscompleted || run.lost(); }, 150));
  EXPECT_TRUE(controller.iscompleted);
  EXPECT_TRUE(goalReached(run.engine()));
  // Every message was shown and acknowledged on the way.
  EXPECT_EQ(tutorial->x, static_cast<int>(tutorial->Instruction.size()) + 1);
}

// Until the player has seen the how-to panel the level waits for it.
TEST(LevelTutorialTest, TheHowToPanelHoldsTheFirstStartUntilItIsClosed) {
  LevelRun run;
  game::GameManager& state = game::GameManager::Instance();
  state.currentmode = game::CurrentMode::CarrerMode;
  state.CurrentLevel = 1;
  run.engine().loadScene("GamePlay");
  ASSERT_TRUE(run.runUntil(
      [&] {
        auto* c = run.controller();
        return c && c->Game_Elements.TutorialPanel && c->Game_Elements.TutorialPanel->activeSelf();
      },
      10));
  EXPECT_EQ(run.engine().timeScale(), 0);
  run.controller()->TutorialComplete();
  EXPECT_EQ(run.engine().timeScale(), 1);
  EXPECT_TRUE(run.runUntil([&] { return run.ready(); }, 10));
}

}  // namespace
}  // namespace content
