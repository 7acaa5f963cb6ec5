// The manager's rules where they matter to a player: the fuel monitor's
// thresholds, the refills and their prices, the mission timer and how each
// kind takes its end, the respawn's drag, and the triggers' re-arming.
// Each case runs the real open-world scene.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/physics/collider.h"
#include "openworld/car_handler.h"
#include "openworld/open_world_fixture.h"

namespace game {
namespace {

using test::OpenWorldRun;

// Checks the manager's rules in a live open world. SetUp starts a new OpenWorldRun for each test;
// the test then writes public fields, calls the manager or clicks a panel's button, and reads back
// panels, coins and vehicle state. What the game notices by itself, such as a low tank or an
// entered trigger, needs frames to pass before it is checked, while the direct refill calls are
// checked at once. Mission tests must first accept the mission and wait until the vehicle stands
// at its start.
class OpenWorldTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on to use a
  // scene that never became ready.
  void SetUp() override { ASSERT_TRUE(run.start()) << "the open world did not start"; }

  const Game_Dialogues& hud() { return run.controller().Game_Elements; }
  bool shown(const engine::Ref<engine::GameObject>& panel) { return panel->activeSelf(); }
  // Takes a percentage of this vehicle's own capacity, so a level means the same for any tank: 30
  // on a tank of 50 stores 15.
  void setFuel(float percent) {
    run.drive().fuelTank = run.drive().fuelTankCapacity * percent / 100;
  }
  float fuelPercent() { return run.drive().fuelTank / run.drive().fuelTankCapacity * 100; }
  // Returns the first mission of the kind. Throwing when there is none lets callers hold a
  // reference, and gtest reports the exception as a failure.
  MissionHandler& missionOf(OpenWorldMissionType kind) {
    for (MissionHandler* m : run.missions()) {
      if (m->missionType == kind) return *m;
    }
    throw std::runtime_error("no mission of that kind");
  }

  OpenWorldRun run;
};

// --- Fuel monitor -------------------------------------------------------------------

struct FuelCase {
  // The level set, then whether the low-fuel warning and the empty-tank offer are expected to show
  // at it.
  float percent;
  bool warning;
  bool empty;
};
void PrintTo(const FuelCase& c, std::ostream* os) { *os << c.percent << " % of the tank"; }

// WithParamInterface adds only the parameter, so the fixture keeps a single testing::Test base and
// the SetUp above.
class FuelMonitorTest : public OpenWorldTest, public ::testing::WithParamInterface<FuelCase> {};

TEST_P(FuelMonitorTest, ThePanelsFollowTheTankLevel) {
  const FuelCase c = GetParam();
  run.drive().useFuelConsumption = false;  // hold the level still
  setFuel(c.percent);
  // Consumption is on again but at a rate of zero, so the level under test survives the frames
  // that follow.
  run.drive().useFuelConsumption = true;
  run.drive().fuelConsumptionRate = 0;
  run.run(0.2);
  EXPECT_EQ(shown(hud().fuelWarningPanel), c.warning) << c.percent << " %";
  EXPECT_EQ(shown(hud().fuelRefillByADPanel), c.empty) << c.percent << " %";
  // The gauge drops the fraction: 29.9 reads "29 %" and 0.5 reads "0 %".
  EXPECT_EQ(run.manager().fuelText->text, std::to_string(static_cast<int>(c.percent)) + " %");
}

// The cases sit around the thresholds: 30 is still quiet and 29.9 warns; 5 still warns, 4 shows
// neither panel, and 0.5 brings the empty-tank offer.
INSTANTIATE_TEST_SUITE_P(Levels, FuelMonitorTest,
                         ::testing::Values(FuelCase{30, false, false}, FuelCase{29.9f, true, false},
                                           FuelCase{5, true, false}, FuelCase{4, false, false},
                                           FuelCase{0.5f, false, true}),
                         [](const auto& info) {
                           // Test names can't hold a decimal point, so the level is written in
                           // tenths of a percent: 29.9 becomes 299.
                           return "TankAt" +
                                  std::to_string(static_cast<int>(info.param.percent * 10)) +
                                  "Permille";
                         });

TEST_F(OpenWorldTest, AnEmptyTankIsOfferedOnceAndARefillOffersItAgainNextTime) {
  // Nothing is burnt from here on, so the tank changes only through setFuel and the refill.
  run.drive().fuelConsumptionRate = 0;
  setFuel(20);
  run.run(0.2);
  ASSERT_TRUE(shown(hud().fuelWarningPanel));
  setFuel(0);
  run.run(0.2);
  EXPECT_TRUE(shown(hud().fuelRefillByADPanel));
  EXPECT_FALSE(shown(hud().fuelWarningPanel)) << "the empty tank replaces the warning";
  // Closed without a refill: not offered again for this emptying.
  run.manager().HandleFuelRefillByADPanel(false);
  // Frames pass with the tank still at zero, which would bring the panel back if the offer were
  // repeated.
  run.run(0.5);
  EXPECT_FALSE(shown(hud().fuelRefillByADPanel));
  // A small refill (no video here) and a second emptying offer it again.
  run.manager().RefillFuelForAD();
  // Read straight after the call: the refill takes effect at once, and from an empty tank a tenth
  // is exactly 10 %.
  EXPECT_NEAR(fuelPercent(), 10, 0.01) << "10 % of the tank when no video is there";
  setFuel(0);
  run.run(0.2);
  EXPECT_TRUE(shown(hud().fuelRefillByADPanel));
}

// --- Refills -----------------------------------------------------------------------

struct RefillCase {
  // One purchase: the starting balance, the refill called, and what it must leave behind.
  // paidPrices counts whole prices taken, so 0 means the coins are untouched.
  const char* name;
  int coinsOverPrice;   // the balance, as a multiple of the price plus this
  int priceMultiple;
  // A pointer to member lets one test body run either refill.
  void (OpenWorld_GameplayManager::*refill)();
  bool refilled;
  int paidPrices;
  bool rewardedPanel, noCash;
};
void PrintTo(const RefillCase& c, std::ostream* os) { *os << c.name; }

class RefillTest : public OpenWorldTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(RefillTest, TheRefillCostsWhatItShouldAndNeverMoreThanTheBalance) {
  const RefillCase c = GetParam();
  const int price = run.manager().fuelPricePerRefill;
  // With a price of 100, "triple, one coin more" starts at 3 * 100 + 1 = 301 coins and must end at
  // 301 - 3 * 100 = 1.
  SaveData::Instance->Coins = c.priceMultiple * price + c.coinsOverPrice;
  const int before = SaveData::Instance->Coins;
  run.drive().fuelConsumptionRate = 0;
  setFuel(40);
  (run.manager().*c.refill)();
  // A refused refill leaves the tank at the 40 % set above, far below this limit.
  EXPECT_EQ(fuelPercent() >= 99.9f, c.refilled) << c.name;
  EXPECT_EQ(SaveData::Instance->Coins, before - c.paidPrices * price) << c.name;
  EXPECT_EQ(shown(hud().fuelRefillByADPanel), c.rewardedPanel) << c.name;
  EXPECT_EQ(shown(hud().noCashPanel), c.noCash) << c.name;
  // Run for every case; it tells something only where the notice was shown above.
  run.run(1.6);
  EXPECT_FALSE(shown(hud().noCashPanel)) << "the no-cash notice goes after 1.5 s";
}

using M = OpenWorld_GameplayManager;
// The balance must exceed the cost, not just equal it. Exactly one price at the station leads to
// the video offer instead, while exactly three for the triple refill leads to the no-cash notice.
INSTANTIATE_TEST_SUITE_P(
    Prices, RefillTest,
    ::testing::Values(RefillCase{"station, exactly the price", 0, 1, &M::RefillFuelForCash, false,
                                 0, true, false},
                      RefillCase{"station, one coin more", 1, 1, &M::RefillFuelForCash, true, 1,
                                 false, false},
                      RefillCase{"triple, exactly three prices", 0, 3, &M::RefillFuelForExtraCash,
                                 false, 0, false, true},
                      RefillCase{"triple, one coin more", 1, 3, &M::RefillFuelForExtraCash, true, 3,
                                 false, false}),
    [](const auto& info) {
      // "station, one coin more" -> "StationOneCoinMore"
      std::string name;
      // gtest names allow no spaces or commas, so these are dropped and the next letter is raised
      // to keep the words apart.
      bool wordStart = true;
      for (const char ch : std::string(info.param.name)) {
        const bool letter = std::isalnum(static_cast<unsigned char>(ch)) != 0;
        if (letter) name += wordStart ? static_cast<char>(std::toupper(ch)) : ch;
        wordStart = !letter;
      }
      return name;
    });

TEST_F(OpenWorldTest, TheFuelStationOffersTheRefillAndItFillsTheTank) {
  // More than one refill's price is needed, since a balance equal to it is refused.
  SaveData::Instance->Coins = 1000;
  setFuel(15);
  OpenWorldMissionsTrigger* station = run.place(OpenWorldMissionType::Fuel_Station);
  ASSERT_NE(station, nullptr);
  run.enter(*station);
  // Entering only moves the vehicle; the trigger needs some frames to notice it and open the
  // panel.
  ASSERT_TRUE(run.runUntil([&] { return shown(hud().fuelRefillPanel); }, 2));
  ASSERT_TRUE(hud().fuelRefillPanel->findChild("FillUp")->getComponent<engine::Button>()->click());
  // No frame runs between the click and this check, so driving can't have burnt any of the new
  // fuel.
  EXPECT_GT(fuelPercent(), 99.9f);
  EXPECT_EQ(SaveData::Instance->Coins, 1000 - run.manager().fuelPricePerRefill);
  EXPECT_FALSE(shown(hud().fuelRefillPanel));
  EXPECT_FALSE(shown(hud().fuelWarningPanel));
}

TEST_F(OpenWorldTest, AFreeTopUpGivesATenthOfTheTankAndClosesThePanels) {
  setFuel(0);
  run.drive().fuelConsumptionRate = 0;
  run.run(0.2);
  ASSERT_TRUE(shown(hud().fuelRefillByADPanel));
  // Asserting the click ends the test here if it fails, rather than later with a puzzling fuel
  // level.
  ASSERT_TRUE(hud().fuelRefillByADPanel->findChild("FewLitres")->getComponent<engine::Button>()->click());
  EXPECT_NEAR(fuelPercent(), 10, 0.01);
  // The kit sets fuelInput to 0 on a dry tank, so a refill must also put it back to 1 or the
  // engine stays without fuel.
  EXPECT_EQ(run.drive().fuelInput, 1);
  EXPECT_FALSE(shown(hud().fuelRefillByADPanel));
}

TEST_F(OpenWorldTest, ATankThatRunsDryStopsTheEngineUntilARefill) {
  kits::VehicleController& drive = run.drive();
  setFuel(2);
  drive.fuelConsumptionRate = 2;  // litres a second at full revolutions: a few seconds' worth
  // Consumption follows the revolutions, so full throttle empties the last 2 % well within the
  // limit below.
  drive.input.throttle = 1;
  ASSERT_TRUE(run.runUntil([&] { return drive.fuelTank <= 0; }, 30)) << "the tank never emptied";
  EXPECT_EQ(drive.fuelInput, 0) << "the kit cut the fuel";
  // The kit cuts the fuel first; the manager's panel may follow a little later, hence the extra
  // second.
  ASSERT_TRUE(run.runUntil([&] { return shown(hud().fuelRefillByADPanel); }, 1));
  EXPECT_TRUE(run.vehicle().getComponent<CarHandler>()->IsFreeFuel);
  run.run(2);
  EXPECT_LT(drive.speed, 15) << "no fuel, no pull";
  // Unlike RefillFuelForAD, which gave a tenth above, this fills the whole tank. It must also
  // clear IsFreeFuel and close the panel.
  run.manager().RefillReward();
  EXPECT_GT(fuelPercent(), 99.9f);
  EXPECT_FALSE(run.vehicle().getComponent<CarHandler>()->IsFreeFuel);
  EXPECT_FALSE(shown(hud().fuelRefillByADPanel));
}

// --- Mission timer ------------------------------------------------------------------

TEST_F(OpenWorldTest, TheTimerShowsWholeSecondsAndStopsAtOne) {
  OpenWorld_GameplayManager& m = run.manager();
  m.useTimer = true;
  m.timerIsRunning = true;
  m.timeRemaining = 60;
  // One frame takes 1/30 s off, leaving about 59.97, and whole seconds are shown rounded down:
  // "00:59", not "01:00".
  run.run(OpenWorldRun::kFrame);
  EXPECT_EQ(m.timerText->text, "00:59");
  EXPECT_TRUE(shown(hud().Timer));
  ASSERT_TRUE(run.runUntil([&] { return !m.timerIsRunning; }, 61));
  EXPECT_EQ(m.timeRemaining, 0);
  // The remaining time must be exactly zero, but the last text drawn may be either of these.
  EXPECT_TRUE(m.timerText->text == "00:00" || m.timerText->text == "00:01") << m.timerText->text;
  m.useTimer = false;
  // The clock is hidden by the next update, not by clearing useTimer itself, so some time has to
  // pass.
  run.run(0.1);
  EXPECT_FALSE(shown(hud().Timer));
}

// What the end of the timer does to a kind of mission. With completes and fails both false, the
// mission either goes on untimed or, with failedBefore, stays failed.
struct TimerEndCase {
  OpenWorldMissionType kind;
  bool failedBefore;
  bool completes, fails;
};
void PrintTo(const TimerEndCase& c, std::ostream* os) {
  *os << toString(c.kind) << (c.failedBefore ? " after a fail" : "");
}

class TimerEndTest : public OpenWorldTest, public ::testing::WithParamInterface<TimerEndCase> {};

TEST_P(TimerEndTest, EachKindTakesTheTimerEndItsOwnWay) {
  const TimerEndCase c = GetParam();
  MissionHandler& mission = missionOf(c.kind);
  // acceptMission makes this very mission the current one, so the timer's end is judged by the
  // kind under test.
  ASSERT_TRUE(run.acceptMission(mission));
  ASSERT_TRUE(run.runUntil([&] { return run.atStart(mission); }, 6));
  OpenWorld_GameplayManager& m = run.manager();
  const int before = run.coins();
  // The failure comes before the timer is set running, so the case shows what a later timer end
  // does to a mission already lost.
  if (c.failedBefore) m.ChallangeFailed();
  m.useTimer = true;
  m.timerIsRunning = true;
  m.timeRemaining = 1.5f;
  // Long enough for the 1.5 s to run out and for whatever follows the end to play through.
  run.run(12);
  // The completed panel may already have closed again by now, so a rise in coins counts as
  // completion too.
  EXPECT_EQ(m.missionCompletedPanel->activeSelf() || run.coins() > before, c.completes);
  // The exact difference also catches a reward paid twice, or one paid after a failure.
  EXPECT_EQ(run.coins() - before, c.completes ? m.rewardPerLevel : 0);
  // A failure from before the timer's end keeps its panel up, so failedBefore expects it as well.
  EXPECT_EQ(m.missionFailedPanel->activeSelf(), c.fails || c.failedBefore);
  if (!c.completes && !c.fails && !c.failedBefore) {
    EXPECT_TRUE(m.isMissionStarted) << "it goes on untimed";
    EXPECT_TRUE(mission.gameObject().activeSelf());
  }
}

// Running out of time wins a coin collection, loses a time trial and leaves the other three kinds
// running. After an earlier failure, the first two neither pay nor complete.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TimerEndTest,
    ::testing::Values(
        TimerEndCase{OpenWorldMissionType::CoinsCollect_Challange, false, true, false},
        TimerEndCase{OpenWorldMissionType::CoinsCollect_Challange, true, false, false},
        TimerEndCase{OpenWorldMissionType::TimeTrial_Challange, false, false, true},
        TimerEndCase{OpenWorldMissionType::TimeTrial_Challange, true, false, false},
        TimerEndCase{OpenWorldMissionType::Stunt_Challange, false, false, false},
        TimerEndCase{OpenWorldMissionType::HiddenFlag_Challange, false, false, false},
        TimerEndCase{OpenWorldMissionType::Hunting_Challange, false, false, false}),
    [](const auto& info) {
      return std::string(toString(info.param.kind)) + (info.param.failedBefore ? "AfterFail" : "");
    });

// --- Pause ------------------------------------------------------------------------

TEST_F(OpenWorldTest, AMissionPausesOnItsOwnPanelAndQuittingFromItEndsThePause) {
  MissionHandler& mission = missionOf(OpenWorldMissionType::TimeTrial_Challange);
  ASSERT_TRUE(run.acceptMission(mission));
  ASSERT_TRUE(run.runUntil([&] { return run.atStart(mission); }, 6));
  OpenWorld_GameplayManager& m = run.manager();
  // The same call opens a different panel depending on whether a mission is on: the mission's own
  // here, the game's menu further down.
  run.controller().PauseGame();
  EXPECT_TRUE(m.missionPausePanel->activeSelf());
  EXPECT_FALSE(shown(hud().PauseMenu));
  EXPECT_EQ(run.engine().timeScale(), 0);
  const float left = m.timeRemaining;
  // Frames still tick at a time scale of zero, so this shows that the mission's clock follows game
  // time.
  run.run(1);
  EXPECT_EQ(m.timeRemaining, left) << "the mission's time stands still";
  ASSERT_TRUE(m.missionPausePanel->findChild("Window/Quit")->getComponent<engine::Button>()->click());
  // Checked before any frame runs: quitting has to restore the time scale itself, or the world
  // would stay frozen behind a closed panel.
  EXPECT_EQ(run.engine().timeScale(), 1);
  EXPECT_FALSE(m.missionPausePanel->activeSelf());
  // The flag marks the return to free roaming; pausing before it is set could still meet the
  // mission's state.
  ASSERT_TRUE(run.runUntil([&] { return m.reActivateTriggerNow; }, 5));
  // Roaming again, the pause is the game's own, and it still works.
  run.controller().PauseGame();
  EXPECT_TRUE(shown(hud().PauseMenu));
  EXPECT_EQ(run.engine().timeScale(), 0);
  run.controller().ResumeGame();
  EXPECT_EQ(run.engine().timeScale(), 1);
}

TEST_F(OpenWorldTest, ResumingAMissionWhoseTimeRanOutDoesNotStartItsTimerAgain) {
  MissionHandler& mission = missionOf(OpenWorldMissionType::CoinsCollect_Challange);
  ASSERT_TRUE(run.acceptMission(mission));
  ASSERT_TRUE(run.runUntil([&] { return run.atStart(mission); }, 6));
  OpenWorld_GameplayManager& m = run.manager();
  // The timer ends at about one second left, so 1.1 brings the end after a few frames.
  m.timeRemaining = 1.1f;
  ASSERT_TRUE(run.runUntil([&] { return m.missionCompletedPanel->activeSelf(); }, 8));
  const int paid = run.coins();
  // The mission is already won and paid. If resuming set the timer going again, its end could pay
  // a second time, which the five seconds below would bring to light.
  m.Pause_Mission();
  m.Resume_Mission();
  EXPECT_FALSE(m.timerIsRunning);
  run.run(5);
  EXPECT_EQ(run.coins(), paid) << "paid once";
}

// --- Rejecting, re-arming, respawn ----------------------------------------------------

TEST_F(OpenWorldTest, ARejectedOfferReturnsTheCarAndTheTriggerReArmsOnlyFarAway) {
  OpenWorldMissionsTrigger* trigger = run.place(OpenWorldMissionType::Stunt_Challange);
  ASSERT_NE(trigger, nullptr);
  run.enter(*trigger);
  OpenWorld_GameplayManager& m = run.manager();
  ASSERT_TRUE(run.runUntil([&] { return m.objectivePanel->activeSelf(); }, 5));
  EXPECT_TRUE(run.controller().rb->isKinematic()) << "the vehicle stands still during the offer";
  ASSERT_TRUE(m.objectivePanel->findChild("Window/Reject")->getComponent<engine::Button>()->click());
  // The way back takes some frames, and this flag tells that triggers may now look at their
  // distance to the vehicle.
  ASSERT_TRUE(run.runUntil([&] { return m.reActivateTriggerNow; }, 5));
  const engine::Vec3 back =
      run.vehicle().transform().position() - trigger->carSpawnPos->transform().position();
  EXPECT_LT(back.length(), 2) << "back at the trigger's car spawn position";
  // The trigger is disarmed by switching off its collider, so the collider's state shows whether
  // it is armed.
  auto* volume = trigger->gameObject().getComponent<engine::BoxCollider>();
  run.run(1);
  EXPECT_FALSE(volume->enabled()) << "still close: the trigger waits";
  // 49 m away: still waiting; 51 m: armed again, the shared flag consumed.
  engine::GameObject& spot = run.engine().createObject("Spot");
  // Distances count from the trigger itself. The 1 m of height hardly matters: the two spots are
  // about 49.01 m and 51.01 m away, either side of 50 m.
  const engine::Vec3 at = trigger->transform().position();
  spot.transform().setPosition(at + engine::Vec3{0, 1, 49});
  PlayerManager::Instance->ReSpawnPlayerCar(spot);
  run.run(0.3);
  EXPECT_FALSE(volume->enabled());
  spot.transform().setPosition(at + engine::Vec3{0, 1, 51});
  PlayerManager::Instance->ReSpawnPlayerCar(spot);
  run.run(0.3);
  EXPECT_TRUE(volume->enabled());
  EXPECT_FALSE(trigger->updateTriggerState);
  EXPECT_FALSE(m.reActivateTriggerNow);
}

TEST_F(OpenWorldTest, ATestDriveCarSaysWhatItOffersAndWaitsToArmAgain) {
  OpenWorldMissionsTrigger* car = run.place(OpenWorldMissionType::RewardedCar);
  ASSERT_NE(car, nullptr);
  run.enter(*car);
  ASSERT_TRUE(run.runUntil([&] { return shown(hud().testDriveByADPanel); }, 2));
  // The name is looked up through the trigger's own index, so the message must match the vehicle
  // that would be lent.
  const std::string name =
      run.controller().openWorldPlayers[static_cast<std::size_t>(car->testDriveVehicleIndex)]->name();
  EXPECT_EQ(hud().testDriveByADPanel->findChild("Message")->getComponent<engine::Text>()->text,
            "Watch a short video to try the " + name + ".");
  EXPECT_EQ(GameManager::Instance().testVehicleIndex, car->testDriveVehicleIndex);
  EXPECT_EQ(GameManager::Instance().currentTestDriveTrigger.get(), &car->gameObject());
  EXPECT_EQ(run.manager().testCarPos.get(), car->carSpawnPos.get());
  // The trigger is already waiting while its offer is open: its own flag and the shared one are
  // set and its collider is off, the state that re-arming far away clears.
  EXPECT_TRUE(car->updateTriggerState);
  EXPECT_TRUE(run.manager().reActivateTriggerNow);
  EXPECT_FALSE(car->gameObject().getComponent<engine::BoxCollider>()->enabled());
}

TEST_F(OpenWorldTest, RespawningClearsTheDragOfAnOfferOrAFailure) {
  engine::Rigidbody& body = *run.controller().rb;
  // Each value stands for drag left on the body by an earlier state. The respawn must replace it
  // at once, with no frame in between, and leave the vehicle free to move with its engine running.
  for (float raised : {5.0f, 2.0f}) {
    body.setDrag(raised);
    PlayerManager::Instance->ReSpawnPlayerCar(*run.controller().openWorldSpawnPoints[0]);
    EXPECT_FLOAT_EQ(body.drag(), 0.01f);
    EXPECT_FALSE(body.isKinematic());
    EXPECT_TRUE(run.drive().engineRunning);
  }
}

TEST_F(OpenWorldTest, TheNitrousGoesOnceUsedAndIsOfferedAgainFourSecondsLater) {
  engine::GameObject& nos = *hud().NosBtn;
  ASSERT_TRUE(nos.activeSelf());
  run.controller().NOSDown();
  run.controller().NOSUp();
  // The button is hidden by scaling it to zero rather than by deactivating it, so its scale is
  // what tells whether it can be used.
  EXPECT_EQ(nos.transform().localScale().x, 0);
  run.controller().NOSDown();  // the key or the pad, with the button gone
  EXPECT_FALSE(run.controller().isNos) << "used up until it is offered again";
  // The two runs bracket the four seconds: nothing is offered at 3.9 s, and the reward button is
  // there at 4.1 s.
  run.run(3.9);
  EXPECT_FALSE(run.manager().nosRewardBtn->activeSelf());
  run.run(0.2);
  EXPECT_TRUE(run.manager().nosRewardBtn->activeSelf());
  // The reward must bring back both the button's scale and the boost itself, which the next
  // NOSDown proves.
  run.manager().RewardNOS();
  EXPECT_EQ(nos.transform().localScale().x, 1);
  run.controller().NOSDown();
  EXPECT_TRUE(run.controller().isNos);
  run.controller().NOSUp();
  // A second use starts the wait afresh, so the reward button must be gone right after it.
  EXPECT_FALSE(run.manager().nosRewardBtn->activeSelf());
}

}  // namespace
}  // namespace game
