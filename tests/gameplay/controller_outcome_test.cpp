// A level's outcome: what a completion records and saves, the panels and
// events of the last level, the double-reward and revive offers with and
// without their ads, the failure sequence, and the next-level button.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/physics/rigidbody.h"
#include "gameplay/gameplay_fixture.h"
#include "state/save_data.h"

namespace game::test {
namespace {

using ads::test::PrintTo;

// Completes the running level and runs until its completion panel is up.
class ControllerOutcome : public GameplayTest {
 protected:
  // The fatal assertion leaves just this helper, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well. Either panel ends the wait, because the last level
  // puts up FinalComplete instead of LevelComplete.
  void complete() {
    GameManager::Instance().TaskComplete();
    ASSERT_TRUE(runUntil(
        [this] { return active(hud().LevelComplete) || active(hud().FinalComplete); }, 15));
  }
  // The progress record as last saved.
  nlohmann::json savedRecord() {
    // Parsing throws on text that is not JSON, so check that the key exists before calling this in
    // a test where nothing may have been saved.
    return nlohmann::json::parse(prefs::get(engine->prefs(), PrefKeys::Json));
  }
  bool sceneLoaded(Scenes scene) { return engine->sceneByName(toString(scene)) != nullptr; }
};

// ---------------------------------------------------------------------------
// Recording a completion

struct RecordCase {
  const char* name;
  int level;
  int unlocked;                        // the record's Level before
  // No value means the key is not written at all, which is a different start from a stored 0.
  std::optional<int> levelsCompleted;  // the stored "LevelsCompleted" before
  bool openedByVideo;
  int unlockedAfter;
  bool marked;  // LevelCompleted[level - 1] after
  // No value means the key must still be absent after the completion.
  std::optional<int> levelsCompletedAfter;
  bool saved;
};

class ControllerRecordCompletion : public ControllerOutcome,
                                   public ::testing::WithParamInterface<RecordCase> {};

// Completing level 4 while Level is 4 opens level 5, marks level 4 and raises the count, from
// absent to 1 or from 7 to 8. Level 2 with Level at 5 changes none of these but still saves. A
// level opened by a video neither records nor saves.
TEST_P(ControllerRecordCompletion, OnlyTheHighestOpenLevelIsRecorded) {
  const RecordCase& c = GetParam();
  Flags flags = gameplayFlags();
  // With the double-reward offer on, the completion panel would wait for an ad to be closed, and
  // complete() does not close one.
  flags[AD_Placeholders::IsRewardedInterstitial] = false;
  ASSERT_NO_FATAL_FAILURE(startServices(flags));
  if (c.levelsCompleted) prefs::set(engine->prefs(), PrefKeys::LevelsCompleted, *c.levelsCompleted);
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, c.level));
  SaveData& record = *SaveData::Instance;
  record.Level = c.unlocked;
  record.Coins = 4321;  // not saved yet: shows whether the completion saved
  GameManager::Instance().LevelPlayedWithRewarded = c.openedByVideo;

  ASSERT_NO_FATAL_FAILURE(complete());
  EXPECT_EQ(record.Level, c.unlockedAfter);
  // Levels count from 1 and the array from 0, so level 4 is looked up at index 3.
  EXPECT_EQ(record.LevelCompleted[c.level - 1], c.marked);
  if (c.levelsCompletedAfter) {
    EXPECT_EQ(prefs::get(engine->prefs(), PrefKeys::LevelsCompleted), *c.levelsCompletedAfter);
  } else {
    EXPECT_FALSE(prefs::has(engine->prefs(), PrefKeys::LevelsCompleted));
  }
  // The key is tested first so that missing text is not parsed. Its presence alone proves little,
  // since an earlier save may have written it; the 4321 coins exist only in memory until this
  // completion saves them.
  const bool saved = prefs::has(engine->prefs(), PrefKeys::Json) && savedRecord()["Coins"] == 4321;
  EXPECT_EQ(saved, c.saved);
  if (c.saved) {
    EXPECT_EQ(savedRecord()["Level"], c.unlockedAfter);
  }

  // The next button: a level opened by a video goes back to level selection.
  controller().NextLevel();
  runFor(1.5);
  EXPECT_EQ(sceneLoaded(Scenes::LevelSelection), c.openedByVideo);
  // Expected in all cases: where the level was opened by a video, the flag was true until now and
  // has to be used up by the button.
  EXPECT_FALSE(GameManager::Instance().LevelPlayedWithRewarded);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ControllerRecordCompletion,
    ::testing::Values(
        RecordCase{"HighestOpenLevelFirstCount", 4, 4, std::nullopt, false, 5, true, 1, true},
        RecordCase{"HighestOpenLevelCountsOn", 4, 4, 7, false, 5, true, 8, true},
        RecordCase{"OlderLevelOnlySaves", 2, 5, std::nullopt, false, 5, false, std::nullopt, true},
        RecordCase{"OpenedByVideoRecordsNothing", 4, 4, 2, true, 4, false, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The last level and the next button

struct NextCase {
  const char* name;
  int level;
  bool final;
  // Joined without a separator, so level 6 gives "CargoMode_level_6final_complete" and level 3
  // gives "CargoMode_level_3complete".
  const char* event;  // suffix of mode + "_level_" + N
  const char* value;
};

class ControllerNextLevel : public ControllerOutcome,
                            public ::testing::WithParamInterface<NextCase> {};

// Level 6 of 6 gets the final panel and its next button leads nowhere. Level 3 gets the ordinary
// panel, and the button reloads the gameplay scene with level 4.
TEST_P(ControllerNextLevel, TheLastPlayableLevelEndsTheMode) {
  const NextCase& c = GetParam();
  Flags flags = gameplayFlags();
  flags[AD_Placeholders::IsRewardedInterstitial] = false;
  ASSERT_NO_FATAL_FAILURE(startServices(flags));
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CargoMode, c.level));
  // The case table rests on this number: with another count, level 6 would not be the last one.
  ASSERT_EQ(controller().PlayableLevels, 6);
  ASSERT_NO_FATAL_FAILURE(complete());

  EXPECT_EQ(active(hud().FinalComplete), c.final);
  EXPECT_EQ(active(hud().LevelComplete), !c.final);
  const std::string name = "CargoMode_level_" + std::to_string(c.level) + c.event;
  EXPECT_EQ(levelEvents(name, c.value), 1) << name;
  EXPECT_EQ(progressionEvents("complete"), 1);
  EXPECT_FALSE(active(controller().player));
  // Game time stands still from here, so the scene change after the next button has to run on real
  // time.
  EXPECT_EQ(engine->timeScale(), 0);

  // The Ref turns false once its controller is destroyed with the scene. The static instance
  // cannot show this by itself, because after a reload it refers to the new controller.
  const engine::Ref<VKT_GameController> before = VKT_GameController::instance;
  controller().NextLevel();
  runFor(2);
  if (c.final) {
    EXPECT_TRUE(before) << "the scene stays";
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.level);
    EXPECT_FALSE(active(hud().LoadingScreen));
  } else {
    EXPECT_FALSE(before) << "the gameplay scene was loaded again";
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.level + 1);
    // Checked before controller() is used again, which now has to reach the controller of the
    // reloaded scene.
    ASSERT_TRUE(VKT_GameController::instance);
    EXPECT_EQ(controller().currentLevel, c.level + 1);
    // Sent as the scene is left, once the level number has moved on.
    EXPECT_EQ(levelEvents("gameplay_level_" + std::to_string(c.level + 1) + "end", "ended"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ControllerNextLevel,
                         ::testing::Values(NextCase{"Final", 6, true, "final_complete",
                                                    "final_completed"},
                                           NextCase{"Third", 3, false, "complete", "complete"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The double-reward offer

enum class Offer { Watched, ClosedEarly, NotOffered };

struct DoubleRewardCase {
  const char* name;
  Offer offer;
  // The level pays 350 coins; a watched ad doubles them to 700, and one closed early leaves them
  // at 350.
  int coinsAfter;
  bool completionInterstitial;
};

class ControllerDoubleReward : public ControllerOutcome,
                               public ::testing::WithParamInterface<DoubleRewardCase> {};

// Follows one completion along its timeline: end view, sound, countdown, ad, popup, panel and
// lastly the interstitial. A watched ad takes the place of that interstitial, while an ad closed
// early or not offered lets it come.
TEST_P(ControllerDoubleReward, TheCompletionInterstitialFollowsOnlyWithoutARewardedOne) {
  const DoubleRewardCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 2));
  if (c.offer == Offer::NotOffered) setFlag(AD_Placeholders::IsRewardedInterstitial, false);
  controller().Coin(350);
  EXPECT_EQ(controller().CoinsCollect->text, "350");

  GameManager::Instance().TaskComplete();
  EXPECT_FALSE(controller().canNos);
  // The end view replaces the chase camera at once; the offer waits 0.5 s + GameWinDelay.
  EXPECT_FALSE(controller().MainCamera->gameObject().activeSelf());
  EXPECT_TRUE(vehicle().child(0).activeSelf());
  runFor(1.5);
  // The completion sound plays once, half a second in.
  EXPECT_EQ(controller().FX_AudioSource->getComponent<engine::AudioSource>()->oneShotsPlaying(), 1);
  // Now 2.25 s after the completion, and the offer must not have started. The next step ends at
  // 2.75 s, so the start is pinned between the two.
  runFor(0.75);
  EXPECT_FALSE(active(controller().CountdownForRewardedInterAd));
  EXPECT_FALSE(controller().iscompleted);
  runFor(0.5);
  EXPECT_TRUE(controller().iscompleted);
  EXPECT_FALSE(active(controller().player));

  if (c.offer != Offer::NotOffered) {
    ASSERT_TRUE(active(controller().CountdownForRewardedInterAd));
    // Each figure is read before its second runs, so after the loop three seconds have passed and
    // the countdown has to be gone.
    for (const char* figure : {"03", "02", "01"}) {
      EXPECT_EQ(controller().CountdownText->text, figure);
      runFor(1);
    }
    EXPECT_FALSE(active(controller().CountdownForRewardedInterAd));
    ASSERT_TRUE(runUntil([this] { return rewardedInterstitialShowing(); }, 1));
    EXPECT_EQ(controller().CountdownText->text, "00");
    if (c.offer == Offer::Watched) {
      // The reward has to be earned while the ad is still up. Skipping this step is what makes the
      // ClosedEarly case.
      ASSERT_TRUE(direct().earnReward());
    }
    ASSERT_TRUE(direct().closeShownAd());
    runFor(0.5);
    EXPECT_EQ(active(controller().rewardedInterSuccessPopUp), c.offer == Offer::Watched);
    if (c.offer == Offer::Watched) {
      EXPECT_FALSE(active(hud().LevelComplete)) << "the popup's buttons start the completion";
      // After a watched ad the sequence halts at the popup, and without this call the wait for the
      // panel below would time out. An ad closed early goes on by itself.
      controller().CloseSuccessPanel();
    }
  }
  ASSERT_TRUE(runUntil([this] { return active(hud().LevelComplete); }, 2));
  EXPECT_EQ(controller().CoinsCount, c.coinsAfter);
  EXPECT_EQ(controller().rewardedInterShown, c.offer == Offer::Watched);
  // The two waits look at 0.5 s and 1.5 s after the panel, on either side of the one-second delay.
  runFor(0.5);
  EXPECT_FALSE(interstitialShowing()) << "1 s of real time first";
  runFor(1);
  EXPECT_EQ(interstitialShowing(), c.completionInterstitial);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, ControllerDoubleReward,
    ::testing::Values(DoubleRewardCase{"Watched", Offer::Watched, 700, false},
                      DoubleRewardCase{"ClosedEarly", Offer::ClosedEarly, 350, true},
                      DoubleRewardCase{"FlagOff", Offer::NotOffered, 350, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerOutcome, ASecondCompletionStopsAtTheCompletedCheck) {
  Flags flags = gameplayFlags();
  flags[AD_Placeholders::IsRewardedInterstitial] = false;
  ASSERT_NO_FATAL_FAILURE(startServices(flags));
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  ASSERT_NO_FATAL_FAILURE(complete());
  // The first completion left time at zero. It is set running again so that any delayed steps of a
  // second completion would get their chance within the 5 s and show up as extra events.
  engine->setTimeScale(1);
  GameManager::Instance().TaskComplete();
  runFor(5);
  EXPECT_EQ(progressionEvents("complete"), 1);
  EXPECT_EQ(levelEvents("CarrerMode_level_1complete", "complete"), 1);
}

// ---------------------------------------------------------------------------
// Losing

struct LossCase {
  const char* name;
  CurrentMode mode;
  bool reviveFlag;
  bool rewardedInterstitial;
  // Needs parking mode and both flags; the table turns each of the three off in turn.
  bool reviveOffered;
  // Stays 0 where a revive is offered, because the test returns before using it.
  double failAfter;  // seconds of game time from the loss to the failure panel
  bool endView;      // the end view replaces the chase camera
};

class ControllerLoss : public ControllerOutcome, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ControllerLoss, ALossEndsInTheFailurePanelOrTheReviveOffer) {
  const LossCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startServices());
  setFlag(AD_Placeholders::Revive, c.reviveFlag);
  setFlag(AD_Placeholders::RewardedInterstitial, c.rewardedInterstitial);
  ASSERT_NO_FATAL_FAILURE(startLevel(c.mode, 1));
  // The boost is pressed before the loss; without that, finding isNos false afterwards would say
  // little.
  controller().NOSDown();

  GameManager::Instance().GameLoose(0);
  EXPECT_FALSE(controller().isNos);
  EXPECT_FALSE(controller().canNos);
  EXPECT_FALSE(active(controller().SFX_Elements.BGMusicLoops[0]));
  EXPECT_EQ(active(hud().Revive), c.reviveOffered);
  EXPECT_EQ(controller().MainCamera->gameObject().activeSelf(), !c.endView);
  // The offer holds back the failure panel, so the rest does not apply. ControllerRevive follows
  // the countdown from here.
  if (c.reviveOffered) {
    EXPECT_EQ(hud().ReviveCountdown->text, "03");
    return;
  }
  // Brackets the delay: with failAfter at 4, the panel must be absent at 3.5 s and up by 4.25 s.
  runFor(c.failAfter - 0.5);
  EXPECT_FALSE(active(hud().LevelFailed));
  ASSERT_TRUE(runUntil([this] { return active(hud().LevelFailed); }, 0.75));
  const std::string mode(toString(c.mode));
  // The fail suffix has an underscore before it, unlike the completion events:
  // "ParkingMode_level_1_fail" for parking.
  EXPECT_EQ(levelEvents(mode + "_level_1_fail", "failed"), 1);
  EXPECT_EQ(progressionEvents("fail"), 1);
  EXPECT_EQ(GameManager::Instance().GameStatus, GameManager::kLoose);

  // The failure interstitial 2 s of real time later, then the status is cleared and time stops.
  runFor(1.75);
  EXPECT_FALSE(interstitialShowing());
  runFor(0.5);
  EXPECT_TRUE(interstitialShowing());
  runFor(1);
  EXPECT_EQ(GameManager::Instance().GameStatus, "");
  EXPECT_EQ(engine->timeScale(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ControllerLoss,
    ::testing::Values(
        LossCase{"CareerEvenWithRevive", CurrentMode::CarrerMode, true, true, false, 2, false},
        LossCase{"ParkingRevive", CurrentMode::ParkingMode, true, true, true, 0, false},
        LossCase{"ParkingReviveOff", CurrentMode::ParkingMode, false, true, false, 4, true},
        LossCase{"ParkingNoRewardedAd", CurrentMode::ParkingMode, true, false, false, 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReviveCase {
  const char* name;
  bool watched;
};

class ControllerRevive : public ControllerOutcome,
                         public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(ControllerRevive, TheReviveCountsDownInRealTimeAndPutsTheVehicleBack) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::ParkingMode, 1));
  // Moved well away from the spawn point, so that being put back there can be told from not having
  // moved.
  vehicle().transform().setPosition({20, 1, 40});

  GameManager::Instance().GameLoose(0);
  engine->setTimeScale(0);  // the countdown runs in real time
  for (const char* figure : {"03", "02", "01"}) {
    EXPECT_EQ(hud().ReviveCountdown->text, figure);
    EXPECT_FALSE(rewardedInterstitialShowing());
    runFor(1);
  }
  ASSERT_TRUE(runUntil([this] { return rewardedInterstitialShowing(); }, 1));
  EXPECT_EQ(hud().ReviveCountdown->text, "00");
  if (GetParam().watched) {
    ASSERT_TRUE(direct().earnReward());
  }
  ASSERT_TRUE(direct().closeShownAd());
  runFor(0.5);

  // Turning the reward down fails the level within the half second just run, without the 4 s a
  // parking loss takes when no revive is offered.
  if (!GetParam().watched) {
    EXPECT_TRUE(active(hud().LevelFailed));
    EXPECT_EQ(GameManager::Instance().GameStatus, GameManager::kLoose);
    return;
  }
  EXPECT_FALSE(active(hud().Revive));
  EXPECT_TRUE(active(hud().RepositionedBox));
  EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
  // The test itself stopped time above, so the revive must have set it running again.
  EXPECT_EQ(engine->timeScale(), 1);
  EXPECT_TRUE(active(controller().Controlls));
  EXPECT_TRUE(active(controller().player));
  EXPECT_TRUE(controller().rewardedInterShown);
  const engine::Vec3 at = vehicle().transform().position();
  // The level has been running for part of the last half second, so x and z get 0.1 of slack and
  // the height is not compared.
  EXPECT_NEAR(at.x, kSpawnPosition.x, 0.1f);
  EXPECT_NEAR(at.z, kSpawnPosition.z, 0.1f);
  runFor(3);
  EXPECT_FALSE(active(hud().RepositionedBox));

  // The level runs on; a later loss ends it again.
  setFlag(AD_Placeholders::Revive, false);
  GameManager::Instance().GameLoose(0);
  EXPECT_EQ(GameManager::Instance().GameStatus, GameManager::kLoose);
  ASSERT_TRUE(runUntil([this] { return active(hud().LevelFailed); }, 5));
}

INSTANTIATE_TEST_SUITE_P(Endings, ControllerRevive,
                         ::testing::Values(ReviveCase{"Watched", true},
                                           ReviveCase{"ClosedEarly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
