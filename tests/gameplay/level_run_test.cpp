// A level's run as a phase: what moves it on, that a run has one outcome
// whatever arrives after it, that the failure panel says why, and that a
// pause is refused once the outcome sequence holds the time.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/physics.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/hurdle.h"
#include "gameplay/level_run.h"
#include "gameplay/trigger_work.h"

namespace game::test {
namespace {

using ads::test::PrintTo;

// ---------------------------------------------------------------------------
// The phase on its own

TEST(LevelRunPhase, MovesOnlyForwardAndARevivedRunDrivesAgain) {
  // A new run starts in Loading and may skip phases: it goes straight to Driving here, after which
  // the earlier Briefing is refused and the phase stays put.
  LevelRun run;
  EXPECT_EQ(run.phase(), RunPhase::Loading);
  EXPECT_TRUE(run.advance(RunPhase::Driving));
  EXPECT_FALSE(run.advance(RunPhase::Briefing)) << "no way back";
  EXPECT_TRUE(run.clockRuns());
  EXPECT_TRUE(run.pause());
  EXPECT_FALSE(run.clockRuns());
  run.resume();
  EXPECT_EQ(run.phase(), RunPhase::Driving);

  // Reviving needs a decided loss, so a run that is still driving returns false and goes on
  // unchanged.
  EXPECT_FALSE(run.revive()) << "only a lost run revives";
  // The first decision wins. The Completed that follows returns false and leaves the outcome at
  // Failed, and in the Outcome phase the clock stands and a pause is refused.
  EXPECT_TRUE(run.decide(RunOutcome::Failed, LossCause::Crashed));
  EXPECT_FALSE(run.decide(RunOutcome::Completed));
  EXPECT_EQ(run.outcome(), RunOutcome::Failed);
  EXPECT_EQ(run.phase(), RunPhase::Outcome);
  EXPECT_FALSE(run.clockRuns());
  EXPECT_FALSE(run.pause());
  EXPECT_TRUE(run.openResult());
  EXPECT_FALSE(run.openResult()) << "the panel opens once";

  // A revival wipes the loss cause and re-arms both one-time steps: the run can be decided again,
  // and openResult, which had just returned false, returns true once more.
  EXPECT_TRUE(run.revive());
  EXPECT_EQ(run.phase(), RunPhase::Driving);
  EXPECT_EQ(run.lossCause(), LossCause::Unknown);
  EXPECT_TRUE(run.decide(RunOutcome::Failed, LossCause::TimeOut));
  EXPECT_TRUE(run.openResult()) << "a new outcome opens its panel again";
}

// ---------------------------------------------------------------------------
// One outcome per run

class LevelRunOutcome : public GameplayTest {
 protected:
  // Each start-up step is wrapped because a fatal gtest failure inside a helper leaves only that
  // helper. Without the wrapper the next step would run on a half-built level, and for the same
  // reason the tests wrap their call to startCareer.
  void startCareer() {
    Flags flags = gameplayFlags();
    flags[AD_Placeholders::IsRewardedInterstitial] = false;
    ASSERT_NO_FATAL_FAILURE(startServices(flags));
    ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
    ASSERT_EQ(controller().levelRun().phase(), RunPhase::Driving);
  }
};

// One order of the two events; finishFirst also decides every expectation, since whichever event
// comes first must win.
struct OneOutcomeCase {
  const char* name;
  bool finishFirst;
  double gap;  // seconds of game time between the two
};

class LevelRunOneOutcome : public LevelRunOutcome,
                           public ::testing::WithParamInterface<OneOutcomeCase> {};

// Fires both events in the chosen order and then checks panels, analytics and run outcome
// together. For a loss followed by a finish that means one "fail" event, no "complete" event and
// only the failure panel.
TEST_P(LevelRunOneOutcome, AFinishAndALossCloseTogetherEndTheRunOnce) {
  const OneOutcomeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startCareer());
  GameManager& state = GameManager::Instance();
  // Both are std::function because two lambdas have different closure types, and the conditional
  // expressions below need one common type to choose from.
  const std::function<void()> finish = [&] { state.TaskComplete(); };
  const std::function<void()> loss = [&] { controller().LoseLevel(LossCause::Crashed); };
  (c.finishFirst ? finish : loss)();
  runFor(c.gap);
  (c.finishFirst ? loss : finish)();
  // Long enough for either panel to appear, and for a wrongly accepted second event to show itself
  // before the counts are read.
  runFor(8);

  EXPECT_EQ(active(hud().LevelComplete), c.finishFirst);
  EXPECT_EQ(active(hud().LevelFailed), !c.finishFirst);
  EXPECT_EQ(progressionEvents("complete"), c.finishFirst ? 1 : 0);
  EXPECT_EQ(progressionEvents("fail"), c.finishFirst ? 0 : 1);
  EXPECT_EQ(controller().levelRun().outcome(),
            c.finishFirst ? RunOutcome::Completed : RunOutcome::Failed);
  if (c.finishFirst) {
    EXPECT_FALSE(state.GameStatus.has_value()) << "a loss after the finish does not count";
  }
}

// The gaps place the second event at different points after the first: no game time between them,
// 0.3 s later while the outcome is still fresh, and 3 s later.
INSTANTIATE_TEST_SUITE_P(Orders, LevelRunOneOutcome,
                         ::testing::Values(OneOutcomeCase{"FinishThenLossAtOnce", true, 0},
                                           OneOutcomeCase{"FinishThenLossLater", true, 0.3},
                                           OneOutcomeCase{"FinishThenLossAtThePanel", true, 3},
                                           OneOutcomeCase{"LossThenFinish", false, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelRunOutcome, TheCompletionPanelOpensOnceWhateverIsPressed) {
  ASSERT_NO_FATAL_FAILURE(startCareer());
  GameManager::Instance().TaskComplete();
  ASSERT_TRUE(runUntil([this] { return active(hud().LevelComplete); }, 5));
  // The double-reward popup's buttons, pressed late or twice, start nothing more.
  controller().CloseSuccessPanel();
  controller().ContinueRegular();
  controller().SkipDoubleReward();
  // Gives a second completion time to be reported, so the exact counts of 1 below would catch a
  // repeat and not just a missing event.
  runFor(3);
  EXPECT_EQ(progressionEvents("complete"), 1);
  EXPECT_EQ(levelEvents("CarrerMode_level_1complete", "complete"), 1);
}

TEST_F(LevelRunOutcome, APauseIsRefusedOnceTheRunHasItsOutcome) {
  ASSERT_NO_FATAL_FAILURE(startCareer());
  GameManager::Instance().TaskComplete();
  // Half a second in, the outcome is decided but the panel has yet to open, which is the stretch
  // where a pause must be refused.
  runFor(0.5);
  controller().PauseGame();
  EXPECT_FALSE(active(hud().PauseMenu));
  EXPECT_EQ(engine->timeScale(), 1) << "the outcome sequence runs on";
  // Resuming after the refused pause must not disturb the sequence either: the completion panel
  // still has to open within 5 s, and only then does the time scale drop to 0.
  controller().ResumeGame();
  ASSERT_TRUE(runUntil([this] { return active(hud().LevelComplete); }, 5));
  EXPECT_EQ(engine->timeScale(), 0) << "the completion panel holds the game";
}

// ---------------------------------------------------------------------------
// The failure panel says why

struct LossCauseCase {
  // One way to lose and the exact text the panel must show for it; an empty line means that no
  // reason is given.
  const char* name;
  std::function<void(LevelRunOutcome&, VKT_GameController&)> lose;
  const char* line;
};

class LevelRunLossCause : public LevelRunOutcome,
                          public ::testing::WithParamInterface<LossCauseCase> {};

// A box around the vehicle: a water trigger, or a hurdle it touches.
engine::GameObject& boxAtVehicle(VKT_GameController& c, const char* name, bool trigger) {
  engine::GameObject& box = c.engine().createObject(name);
  // Placed where the vehicle already stands, so the overlap comes about without driving. The
  // caller adds the component that gives the box its meaning.
  box.transform().setPosition(c.player->transform().position());
  auto& collider = box.addComponent<engine::BoxCollider>();
  collider.setSize({8, 8, 8});
  collider.setTrigger(trigger);
  return box;
}

TEST_P(LevelRunLossCause, TheFailurePanelNamesTheCause) {
  const LossCauseCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startCareer());
  // The action only sets the loss going. Some causes need game time or a physics step before they
  // take effect, hence the wait of up to 8 s for the panel.
  c.lose(*this, controller());
  ASSERT_TRUE(runUntil([this] { return active(hud().LevelFailed); }, 8));
  EXPECT_EQ(controller().FailReasonText->text, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LevelRunLossCause,
    ::testing::Values(
        LossCauseCase{"TimeOut",
                      [](LevelRunOutcome&, VKT_GameController& c) {
                        // Leaves almost nothing on the level clock, so that the timer runs out
                        // well within the wait.
                        c.LevelTime = 1;
                        c.GameTimer();
                      },
                      "Time's up!"},
        LossCauseCase{"LoadLost",
                      [](LevelRunOutcome&, VKT_GameController& c) {
                        // One fallen piece is not what this case is about: five calls are made so
                        // that the load counts as lost.
                        for (int i = 0; i < 5; ++i) c.TrollyObjectFalling();
                      },
                      "Your load fell off!"},
        LossCauseCase{"FellOff",
                      [](LevelRunOutcome&, VKT_GameController& c) {
                        boxAtVehicle(c, "Water", true).addComponent<TriggerWork>().triggerType =
                            TriggerType::Water;
                      },
                      "You fell off the road!"},
        LossCauseCase{"Crashed",
                      [](LevelRunOutcome&, VKT_GameController& c) {
                        // A solid box, not a trigger, so the hurdle is reached through a
                        // collision.
                        boxAtVehicle(c, "Hurdle", false).addComponent<Hurdle>();
                      },
                      "You crashed!"},
        LossCauseCase{"WithoutACause",
                      [](LevelRunOutcome&, VKT_GameController&) {
                        // Loses the level through the game state directly, where no cause is
                        // named, so the panel's reason must be empty and not a leftover or default
                        // text.
                        GameManager::Instance().GameLoose(0);
                      },
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
