/*
 * Checks how the game manager reports lost levels and finished tasks to the level controller, and
 * how long its state lives. A fake controller registers itself with the manager on waking and
 * records the reason codes it is sent, which the tests compare with the calls they made. The
 * manager's instance goes with the current engine, so an engine has to exist before the instance
 * is used, and a new engine brings default state.
 */
#include "state/game_manager.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace game {
namespace {

class FakeController : public engine::Behaviour<FakeController>, public LevelController {
 public:
  std::vector<int> checks;
  void awake() override { GameManager::Instance().setLevelController(*this, *this); }
  void OnLevelCheck(int reasonIndex) override { checks.push_back(reasonIndex); }
};

class GameManagerTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  // Must stay below `engine`: members are initialised in declaration order and this one is made
  // from the engine. The controller has registered itself by the time a test body runs.
  FakeController& controller = engine.createObject("GameController").addComponent<FakeController>();
};

TEST_F(GameManagerTest, GameLooseTwiceReachesTheControllerOnce) {
  engine::LogCapture capture;
  GameManager& gm = GameManager::Instance();
  gm.GameLoose(2);
  // The status set by the first loss blocks this one: reason 3 is logged, not passed on, so the
  // list holds only 2.
  gm.GameLoose(3);
  EXPECT_EQ(controller.checks, std::vector<int>{2});
  EXPECT_EQ(gm.GameStatus, std::optional<std::string>("Loose"));
  EXPECT_EQ(capture.count("Game loose being called multiple times !"), 1);
}

TEST_F(GameManagerTest, ARevivedLevelCanBeLostAgain) {
  GameManager& gm = GameManager::Instance();
  gm.GameLoose(1);
  gm.GameStatus.reset();  // a revive
  gm.GameLoose(1);
  EXPECT_EQ(controller.checks, (std::vector<int>{1, 1}));
}

TEST_F(GameManagerTest, TaskCompleteCountsObjectivesDownAndAlwaysChecksWithReasonZero) {
  GameManager& gm = GameManager::Instance();
  gm.Objectives = 1;
  gm.TaskComplete();
  EXPECT_EQ(gm.Objectives, 0);
  // The count is already 0 and must not drop to -1, yet the controller is still asked to check,
  // hence two zeros.
  gm.TaskComplete();
  EXPECT_EQ(gm.Objectives, 0);
  EXPECT_EQ(controller.checks, (std::vector<int>{0, 0}));
}

TEST_F(GameManagerTest, ADestroyedControllerIsNoLongerCalled) {
  engine.destroy(controller.gameObject());
  // After this frame the controller is gone and the fixture's reference dangles, so the rest of
  // the test goes through the manager alone.
  engine.tick(0.01);
  EXPECT_EQ(GameManager::Instance().levelController(), nullptr);
  engine::LogCapture capture;
  GameManager::Instance().GameLoose(0);  // must not reach freed memory
  EXPECT_TRUE(capture.contains("no level controller", engine::LogLevel::Warning));
}

TEST_F(GameManagerTest, InstanceIsCreatedOnceWithItsDefaults) {
  GameManager& first = GameManager::Instance();
  EXPECT_EQ(&first, &GameManager::Instance());
  EXPECT_EQ(first.currentmode, CurrentMode::CarrerMode);
  EXPECT_EQ(first.CurrentLevel, 1);
  EXPECT_EQ(first.CurrentPlayer, 1);
  EXPECT_TRUE(first.IsBackButton);
  EXPECT_FALSE(first.GameStatus.has_value());
  // All four components are zero, which is not the identity rotation (that has w = 1).
  EXPECT_EQ(first.lastJeepRot, (engine::Quat{0, 0, 0, 0}));
}

TEST(GameStateOwnerTest, AFreshEngineStartsFromAFreshGameStateWithNothingToReset) {
  {
    engine::Engine first;
    GameManager::Instance().CurrentLevel = 7;
    GameManager::Instance().GameStatus = GameManager::kLoose;
    {
      engine::Engine inner;
      // While two engines are alive the newer one's state is in use; the 7 set above is hidden,
      // not lost, and shows again once the inner engine ends.
      EXPECT_EQ(GameManager::Instance().CurrentLevel, 1) << "the inner engine's own";
    }
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 7) << "the first engine's again";
  }
  engine::Engine fresh;
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
  EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
}

TEST(NamesTest, ModesAndScenesReadAsTheirValueNames) {
  EXPECT_EQ(toString(CurrentMode::CarrerMode), "CarrerMode");
  EXPECT_EQ(toString(CurrentMode::Stunt), "Stunt");
  EXPECT_EQ(toString(CurrentMode::OpenWorld), "OpenWorld");
  // The numeric values are pinned too: inserting an enumerator ahead of this one would shift it.
  EXPECT_EQ(static_cast<int>(CurrentMode::ParkingMode), 2);
  EXPECT_EQ(toString(Scenes::PlayerSelection), "PlayerSelection");
  EXPECT_EQ(static_cast<int>(Scenes::GamePlay), 4);
}

}  // namespace
}  // namespace game
