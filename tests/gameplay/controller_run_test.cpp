// The running level: the timer, nitrous, fallen trolley loads, repositioning
// the vehicle, pausing, the HUD's ways out of the level, and the buttons that
// follow the vehicle's state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "gameplay/gameplay_fixture.h"

namespace game::test {
namespace {

using ads::test::PrintTo;

// Takes the level's outcome calls instead of the controller, to see their reason.
class OutcomeSpy : public engine::Behaviour<OutcomeSpy>, public LevelController {
 public:
  // One entry for each call, in order, so a comparison with {0} checks the reason and also that
  // the call came exactly once.
  std::vector<int> reasons;
  void OnLevelCheck(int reasonIndex) override { reasons.push_back(reasonIndex); }
};

class ControllerRun : public GameplayTest {
 protected:
  // From here on the outcome calls end in the spy's list instead of the controller's own handling.
  // Callers install it once the level has started and keep the reference, as the engine owns the
  // object.
  OutcomeSpy& spyOnOutcome() {
    auto& spy = engine->createObject("OutcomeSpy").addComponent<OutcomeSpy>();
    GameManager::Instance().setLevelController(spy, spy);
    return spy;
  }
  // The exact comparison works because the time left passes through whole seconds. A value that is
  // skipped or already past makes this run to the limit and return false.
  bool runUntilTimeLeft(float seconds, double limit = 100) {
    return runUntil([&] { return controller().LevelTime == seconds; }, limit);
  }
  const engine::Text& timerText() { return *hud().Timer_txt; }
  static constexpr engine::Color kRed{1, 0, 0, 1};
};

// ---------------------------------------------------------------------------
// Timer

TEST_F(ControllerRun, TheTimerShowsMinutesAndSecondsTurnsRedAndLosesAtZero) {
  // 1 min 16 s gives 76 s, one step above the first value checked. Entry 0 is level 1, and it is
  // filled in before the level starts.
  careerLevels[0].Minutes = 1;
  careerLevels[0].Seconds = 16;
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  OutcomeSpy& spy = spyOnOutcome();

  ASSERT_TRUE(runUntilTimeLeft(75, 3));
  // 75 s is one full minute and 15 s over, both padded to two digits.
  EXPECT_EQ(timerText().text, "01:15");
  EXPECT_NE(timerText().color, kRed);
  // 16 is the last value in the normal colour; the next step, 15, turns the text red and starts
  // the countdown sound.
  ASSERT_TRUE(runUntilTimeLeft(16));
  EXPECT_EQ(timerText().text, "00:16");
  EXPECT_NE(timerText().color, kRed);
  EXPECT_FALSE(active(controller().SFX_Elements.CountDown));
  // One step of the timer takes a second, and the quarter second on top is the margin.
  ASSERT_TRUE(runUntilTimeLeft(15, 1.25));
  EXPECT_EQ(timerText().text, "00:15");
  EXPECT_EQ(timerText().color, kRed);
  EXPECT_TRUE(active(controller().SFX_Elements.CountDown));
  ASSERT_TRUE(runUntilTimeLeft(1));
  EXPECT_TRUE(active(controller().Controlls));
  EXPECT_TRUE(spy.reasons.empty());

  // Reaching zero does everything at once: the sound stops, the controls go away, the status
  // becomes lost and the outcome is called with reason 0.
  ASSERT_TRUE(runUntilTimeLeft(0, 1.25));
  EXPECT_EQ(timerText().text, "00:00");
  EXPECT_FALSE(active(controller().SFX_Elements.CountDown));
  EXPECT_FALSE(active(controller().Controlls));
  EXPECT_EQ(GameManager::Instance().GameStatus, GameManager::kLoose);
  EXPECT_EQ(spy.reasons, std::vector<int>{0});
  // Waits on after the loss, to see that the time does not fall below zero and the outcome is not
  // called a second time.
  runFor(3);
  EXPECT_EQ(controller().LevelTime, 0) << "a lost level's timer stands";
  EXPECT_EQ(spy.reasons, std::vector<int>{0});
}

// Follows the level through its stages: loading, where the time is still 0, then the briefing,
// where the limit is set but stands, then driving, where it counts down.
TEST_F(ControllerRun, BeforeThePlayerCanDriveTheTimerStands) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  // The last argument makes startLevel return while the level is still loading; otherwise the
  // stages checked below would already be over.
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1, 1, false));
  runFor(2);
  EXPECT_EQ(controller().LevelTime, 0) << "nothing counts while the level loads";
  EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
  ASSERT_TRUE(runUntil([this] { return ready(); }, 5));
  EXPECT_TRUE(active(hud().Objective));
  EXPECT_FALSE(active(hud().LoadingScreen));
  ASSERT_TRUE(runUntil([this] { return controller().levelRun().phase() == RunPhase::Briefing; }, 1));
  const float limit = controller().LevelTime;
  // The level's full limit, 3 min, is in place before the player can drive.
  EXPECT_EQ(limit, 180);
  runFor(5);
  EXPECT_EQ(controller().LevelTime, limit) << "the objective is still up";
  ASSERT_NO_FATAL_FAILURE(putBriefingAway());
  EXPECT_EQ(controller().levelRun().phase(), RunPhase::Driving);
  runFor(3);
  EXPECT_LT(controller().LevelTime, limit);
}

// ---------------------------------------------------------------------------
// Nitrous

struct NitrousCase {
  const char* name;
  float speed;  // m/s, sideways, when the boost is held
  bool pushed;  // the velocity becomes velocityPushFloat along the vehicle's forward
};

class ControllerNitrous : public ControllerRun,
                          public ::testing::WithParamInterface<NitrousCase> {};

// Holds the boost on a vehicle sliding sideways. At 30 m/s the velocity is replaced by a push
// along the vehicle's forward, at 41 m/s it stays; the limit lies somewhere between the two. The
// view widens in both cases.
TEST_P(ControllerNitrous, TheBoostPushesSlowVehiclesAndWidensTheView) {
  const NitrousCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::Stunt, 1));
  runFor(1);
  controller().NOSDown();
  EXPECT_TRUE(controller().isNos);
  EXPECT_TRUE(controller().NosSfx->isPlaying());
  EXPECT_TRUE(active(controller().playerNosParticles));

  engine::Rigidbody& body = *controller().rb;
  // Sideways, so that a push shows in the direction of the velocity as well as in its size.
  const engine::Vec3 sideways = vehicle().transform().right() * c.speed;
  body.setVelocity(sideways);
  const float fovBefore = controller().MainCamera->fieldOfView;
  engine->tick(0.001);  // a frame without a physics step: only the boost moves the body
  // Makes sure that the frame was short enough: a physics step would change the velocity too, and
  // the comparison below would no longer be about the boost.
  ASSERT_EQ(engine->clock().frame().fixedSteps, 0);

  const engine::Vec3 expected =
      c.pushed ? vehicle().transform().forward() * controller().velocityPushFloat : sideways;
  EXPECT_TRUE(engine::nearlyEqual(body.velocity(), expected, 1e-3f));
  // 120 degrees are approached by twice the frame time a frame.
  EXPECT_GT(controller().MainCamera->fieldOfView - fovBefore, (120 - fovBefore) * 0.0015f);

  controller().NOSUp();
  EXPECT_FALSE(controller().NosSfx->isPlaying());
  EXPECT_FALSE(active(controller().playerNosParticles));
  controller().StuntFinish();
  controller().NOSDown();
  EXPECT_FALSE(controller().isNos) << "no boost after the finish";
}

INSTANTIATE_TEST_SUITE_P(Speeds, ControllerNitrous,
                         ::testing::Values(NitrousCase{"At30", 30, true},
                                           NitrousCase{"At41", 41, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Fallen trolley loads

TEST_F(ControllerRun, TheSecondFallenLoadWarnsAndTheFifthLosesTheLevel) {
  careerLevels[0].isTrollyLevel = true;
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  OutcomeSpy& spy = spyOnOutcome();
  // The expected warnings for the first to the fourth fallen load; the fifth is handled after the
  // loop.
  const bool warned[] = {false, true, false, false};
  for (bool warning : warned) {
    controller().TrollyObjectFalling();
    EXPECT_EQ(active(hud().ObjectFallingWarning), warning) << controller().ObjectCount;
    runFor(1);
    EXPECT_EQ(active(hud().ObjectFallingWarning), warning) << "shown for 2 s";
    // 2.25 s since the load fell, so the warning is gone, and it cannot be mistaken for one from
    // the next load.
    runFor(1.25);
    EXPECT_FALSE(active(hud().ObjectFallingWarning));
  }
  EXPECT_TRUE(spy.reasons.empty());
  EXPECT_TRUE(active(controller().Controlls));
  // The fifth load loses the level within the call itself, so the checks need no frame in between.
  controller().TrollyObjectFalling();
  EXPECT_EQ(controller().ObjectCount, 5);
  EXPECT_FALSE(active(controller().Controlls));
  EXPECT_EQ(spy.reasons, std::vector<int>{0});
}

// ---------------------------------------------------------------------------
// Reposition

struct ResetCase {
  const char* name;
  CurrentMode mode;
  bool video;  // a rewarded video is available
  // Per press: the vehicle is put back, the button shows the ad sprite after it.
  std::vector<bool> moved;
  // Has to be as long as `moved`, since both are read with the same index. It is the state after
  // the press and so tells what the next one costs: after the second free reposition the button
  // already shows the ad.
  std::vector<bool> adSprite;
  bool noVideoBox;  // the third press shows the no-video box
};

class ControllerReset : public ControllerRun, public ::testing::WithParamInterface<ResetCase> {};

// Presses the button once for each entry of `moved`, carrying the vehicle away before each press.
// The third press outside stunt mode is no longer free: it opens the no-video box, or a video
// whose reward then brings the vehicle back.
TEST_P(ControllerReset, TwoFreeRepositionsThenAPaidOne) {
  const ResetCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startServices());
  setFlag(AD_Placeholders::canShowRewarded, c.video);
  ASSERT_NO_FATAL_FAILURE(startLevel(c.mode, 1));
  const engine::Vec3 away{15, 1, 25};
  for (std::size_t press = 0; press < c.moved.size(); ++press) {
    SCOPED_TRACE("press " + std::to_string(press + 1));
    vehicle().transform().setPosition(away);
    controller().ResetPosition();
    // Read with no frame in between: a free reposition happens within the call, while a paid one
    // leaves the vehicle where it is until the reward.
    const engine::Vec3 at = vehicle().transform().position();
    EXPECT_TRUE(engine::nearlyEqual(at, c.moved[press] ? kSpawnPosition : away));
    EXPECT_EQ(hud().resetBtnImg->sprite, c.adSprite[press] ? kResetAdSprite : kResetSprite);
    EXPECT_TRUE(active(controller().player));
    frames(1);
  }
  EXPECT_EQ(active(hud().NoNetBox), c.noVideoBox);
  if (c.noVideoBox) {
    runFor(1.5);  // 1.75 s since the press
    EXPECT_TRUE(active(hud().NoNetBox));
    // 2.25 s since the press; the box is up for about 2 s.
    runFor(0.5);
    EXPECT_FALSE(active(hud().NoNetBox));
  }
  if (c.video) {
    ASSERT_TRUE(mediationNet().fullScreenShowing());
    // Marks the running video as one for a reposition; it has to be cleared once the reward is
    // used, as checked below.
    EXPECT_TRUE(controller().isRepByAd);
    vehicle().transform().setPosition(away);
    runFor(mediationNet().settings().fullScreenSeconds);  // watched to the end
    ASSERT_TRUE(mediation().closeShownAd());
    ASSERT_TRUE(runUntil([this] { return active(hud().RepositionedBox); }, 2));
    const engine::Vec3 at = vehicle().transform().position();
    // Time has passed since the vehicle was put back and physics has moved it a little, so the
    // place is compared loosely and the height is left out.
    EXPECT_NEAR(at.x, kSpawnPosition.x, 0.1f);
    EXPECT_NEAR(at.z, kSpawnPosition.z, 0.1f);
    EXPECT_FALSE(controller().isRepByAd);
    runFor(2.25);
    EXPECT_FALSE(active(hud().RepositionedBox));
  }
}

// Stunt mode gets four presses, two more than are free elsewhere, to show that its repositions do
// not run out.
INSTANTIATE_TEST_SUITE_P(Modes, ControllerReset,
                         ::testing::Values(ResetCase{"CareerWithoutVideo",
                                                     CurrentMode::CarrerMode,
                                                     false,
                                                     {true, true, false},
                                                     {false, true, true},
                                                     true},
                                           ResetCase{"CargoWithVideo",
                                                     CurrentMode::CargoMode,
                                                     true,
                                                     {true, true, false},
                                                     {false, true, true},
                                                     false},
                                           ResetCase{"StuntAlwaysFree",
                                                     CurrentMode::Stunt,
                                                     false,
                                                     {true, true, true, true},
                                                     {false, false, false, false},
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerRun, ARepositionAfterACheckpointGoesToTheCheckpoint) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  engine::GameObject& checkpoint = engine->createObject("Checkpoint");
  checkpoint.transform().setPosition({40, 1.5f, 60});
  // A quarter turn about the vertical axis takes forward from (0, 0, 1) to (1, 0, 0), so the check
  // below shows that the rotation is taken over too.
  checkpoint.transform().setRotation(engine::Quat::euler(0, 90, 0));
  controller().lastSpawnPoint = checkpoint;
  // The vehicle is moving when it is put back; keeping this velocity would send it straight off
  // the checkpoint.
  controller().rb->setVelocity({0, 0, 12});

  controller().ResetPosition();
  EXPECT_TRUE(engine::nearlyEqual(vehicle().transform().position(), {40, 1.5f, 60}));
  EXPECT_TRUE(engine::nearlyEqual(vehicle().transform().forward(), {1, 0, 0}));
  EXPECT_TRUE(engine::nearlyEqual(controller().rb->velocity(), engine::Vec3::zero()));
  EXPECT_FALSE(active(hud().RepositionedBox)) << "only a paid reposition says so";
}

TEST_F(ControllerRun, TheLandslideWarningShowsForTwoSeconds) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  controller().LandSlidingIndicator();
  EXPECT_TRUE(controller().LandSlidingImage->gameObject().activeSelf());
  // Seen at 1.75 s and again at 2.25 s, on both sides of the 2 s.
  runFor(1.75);
  EXPECT_TRUE(controller().LandSlidingImage->gameObject().activeSelf());
  runFor(0.5);
  EXPECT_FALSE(controller().LandSlidingImage->gameObject().activeSelf());
}

// ---------------------------------------------------------------------------
// Pause, and leaving the level

TEST_F(ControllerRun, PauseStopsTimeAndSoundAndAsksForItsInterstitial) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  controller().PauseGame();
  EXPECT_EQ(engine->timeScale(), 0);
  EXPECT_TRUE(engine->audio().paused());
  EXPECT_TRUE(active(hud().PauseMenu));
  // Frames still run at time scale 0, and the interstitial needs one to come up.
  frames(1);
  EXPECT_TRUE(interstitialShowing());
  const float left = controller().LevelTime;
  // Closing the ad does not end the pause: the timer still has to stand for the 3 s that follow,
  // until ResumeGame is called.
  ASSERT_TRUE(mediation().closeShownAd());
  runFor(3);
  EXPECT_EQ(controller().LevelTime, left) << "the timer waits while paused";

  controller().ResumeGame();
  EXPECT_EQ(engine->timeScale(), 1);
  EXPECT_FALSE(engine->audio().paused());
  EXPECT_FALSE(active(hud().PauseMenu));
  // A little over one second, enough for the timer to take at least one step.
  runFor(1.25);
  EXPECT_LT(controller().LevelTime, left);
}

struct LeaveCase {
  const char* name;
  // A pointer to the controller's method, so that both buttons go through the same test.
  void (VKT_GameController::*button)();
  Scenes opened;
  bool mainMenuAd;
};

class ControllerLeave : public ControllerRun, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ControllerLeave, LeavingShowsTheLoadingScreenAndLoadsAfterFourTenths) {
  const LeaveCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CargoMode, 2));
  // Uses up one reposition, so that resetNum being 0 after the retry proves a fresh level.
  controller().ResetPosition();
  // Follows the old controller and turns false when its scene is gone, while `instance` may by
  // then be a new one.
  const engine::Ref<VKT_GameController> before = VKT_GameController::instance;

  (controller().*c.button)();
  EXPECT_TRUE(GameManager::Instance().IsGameplayBack);
  EXPECT_EQ(GameManager::Instance().MainMenuAd, c.mainMenuAd);
  EXPECT_TRUE(active(hud().LoadingScreen));
  // The end of level 2 is reported by the press itself, and just once.
  EXPECT_EQ(levelEvents("gameplay_level_2end", "ended"), 1);
  frames(1);
  EXPECT_TRUE(before) << "0.4 s of real time first";
  runFor(1.5);
  EXPECT_FALSE(before);
  EXPECT_NE(engine->sceneByName(toString(c.opened)), nullptr);
  // Only a retry brings a new controller to look at; from the main menu there is none to check.
  if (c.opened == Scenes::GamePlay) {
    ASSERT_TRUE(VKT_GameController::instance);
    EXPECT_EQ(controller().resetNum, 0) << "the level starts afresh";
    EXPECT_FALSE(GameManager::Instance().IsGameplayBack) << "cleared by the new start";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ControllerLeave,
    ::testing::Values(LeaveCase{"Retry", &VKT_GameController::RetryLevel, Scenes::GamePlay, false},
                      LeaveCase{"MainMenu", &VKT_GameController::MainMenu, Scenes::MainMenu, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a retry or the way to the main menu, the garage is loaded on top: the gameplay scene and
// its controller live on, and the vehicle's position is saved at the press.
TEST_F(ControllerRun, TheGarageOpensOverTheLevelAndKeepsWhereTheVehicleWas) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  vehicle().transform().setPosition({7, 1, 9});
  controller().GoToGarage();
  GameManager& state = GameManager::Instance();
  EXPECT_TRUE(state.isReturnedToGarageFromGameplay);
  EXPECT_TRUE(engine::nearlyEqual(state.lastJeepPos, {7, 1, 9}));
  EXPECT_TRUE(active(hud().LoadingScreen));
  runFor(1.5);
  EXPECT_NE(engine->sceneByName(toString(Scenes::PlayerSelection)), nullptr);
  EXPECT_TRUE(VKT_GameController::instance) << "the gameplay scene stays under the garage";
}

// ---------------------------------------------------------------------------
// The repair button

TEST_F(ControllerRun, TheRepairButtonFollowsDamageOnlyInTheOpenWorld) {
  withOpenWorldScene = true;
  ASSERT_NO_FATAL_FAILURE(startServices());
  const struct {
    CurrentMode mode;
    bool flag;
    bool shown;
  } cases[] = {{CurrentMode::CarrerMode, true, false},
               {CurrentMode::OpenWorld, false, false},
               {CurrentMode::OpenWorld, true, true}};
  // The order of the cases matters: the last one leaves the open world running with the flag on,
  // the one state where damage shows the button. Without it, the check on the disabled controller
  // after the loop would pass for the wrong reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(toString(c.mode)) + (c.flag ? " flag on" : " flag off"));
    setFlag(AD_Placeholders::IsRepairBtn, c.flag);
    ASSERT_NO_FATAL_FAILURE(startLevel(c.mode, 1));
    // Raised without any real damage: the button follows the event, as long as the mode and the
    // flag allow it.
    VKT_GameController::OnJeepDamage().raise();
    EXPECT_EQ(active(hud().RepairButton), c.shown);
    VKT_GameController::OnJeepRepair().raise();
    EXPECT_FALSE(active(hud().RepairButton));
  }
  // Disabled, the controller no longer listens (open world, flag on).
  controller().setEnabled(false);
  VKT_GameController::OnJeepDamage().raise();
  EXPECT_FALSE(active(hud().RepairButton));
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The game state's driving flags reach the player's vehicle through the
// controller; any other vehicle (an opponent) drives in the plain conditions.
TEST_F(ControllerRun, OnlyThePlayersVehicleDrivesInTheGameStatesConditions) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  // Created straight from the catalog and never handed to the controller, which is what makes it
  // an opponent here.
  engine::GameObject& opponent =
      engine->instantiate(catalog.vehicleTemplate(2), {20, 1, 0}, engine::Quat::identity());
  auto& theirs = *opponent.getComponent<kits::VehicleController>();
  auto& mine = *vehicle().getComponent<kits::VehicleController>();
  runFor(1);
  GameManager::Instance().dragIncrease = true;  // the finish
  // The flag is set on the game state, not on the vehicle, so a few frames must pass before it
  // reaches the vehicle's conditions and then its drag.
  runFor(0.25);
  EXPECT_TRUE(mine.conditions.dragIncrease);
  EXPECT_FLOAT_EQ(mine.rigidbody()->drag(), 2);
  EXPECT_FALSE(theirs.conditions.dragIncrease);
  // Checks the body as well as the flag: a drag of 2 would mean that the finish slows the opponent
  // too.
  EXPECT_NE(theirs.rigidbody()->drag(), 2);
}

}  // namespace
}  // namespace game::test
