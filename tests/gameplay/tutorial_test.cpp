// The first level's tutorial panel, and the message sequence of the
// tutorial level.

#include <gtest/gtest.h>

#include <string>

#include "gameplay/game_tutorial.h"
#include "gameplay/gameplay_fixture.h"

namespace game::test {
namespace {

using ads::test::PrintTo;

struct PanelCase {
  const char* name;
  bool tutorialDone;  // the preference "Tutorial" exists
};

class TutorialPanel : public GameplayTest, public ::testing::WithParamInterface<PanelCase> {};

// Both cases share the checks up to 3 s. With the key set, the level becomes ready by itself and
// the test returns early; without it, time stands still until TutorialComplete() is called.
TEST_P(TutorialPanel, TheFirstStartShowsThePanelAndStopsTimeUntilItIsDone) {
  tutorialDone = GetParam().tutorialDone;
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1, 1, false));
  // The checks at 2.5 s and 3 s bracket the moment of the decision: at 2.5 s the loading screen is
  // still up in both cases, by 3 s the panel is either shown or skipped.
  runFor(2.5);
  EXPECT_FALSE(active(hud().TutorialPanel));
  EXPECT_TRUE(active(hud().LoadingScreen));
  runFor(0.5);
  EXPECT_EQ(active(hud().TutorialPanel), !tutorialDone);
  EXPECT_EQ(engine->timeScale(), tutorialDone ? 1 : 0);
  if (tutorialDone) {
    EXPECT_TRUE(runUntil([this] { return ready(); }, 3));
    EXPECT_FALSE(active(hud().LoadingScreen));
    return;
  }
  EXPECT_FALSE(active(hud().LoadingScreen));
  // With the time scale at 0 these 5 s must not bring the level closer to ready, though 3 s are
  // enough once time runs.
  runFor(5);
  EXPECT_FALSE(ready()) << "the level waits in game time";

  controller().TutorialComplete();
  EXPECT_EQ(prefs::get(engine->prefs(), PrefKeys::Tutorial), 1);
  EXPECT_FALSE(active(hud().TutorialPanel));
  EXPECT_EQ(engine->timeScale(), 1);
  EXPECT_TRUE(runUntil([this] { return ready(); }, 3));
  // Asked again (the panel's button), it stays away now.
  controller().CheckTutorial();
  // Leaves a delayed panel time to appear, so that its absence means something.
  runFor(2.5);
  EXPECT_FALSE(active(hud().TutorialPanel));
  EXPECT_EQ(engine->timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(FirstStart, TutorialPanel,
                         ::testing::Values(PanelCase{"WithoutTheKey", false},
                                           PanelCase{"WithTheKey", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three messages on a panel, in the gameplay scene.
class TutorialMessages : public GameplayTest {
 protected:
  void SetUp() override {
    // Panel and messages start inactive, so whatever the tests find shown was switched on by the
    // tutorial itself.
    configure = [this](VKT_GameController& c) {
      engine::GameObject& object = c.gameObject().scene()->createObject("GameTutorial");
      auto& t = object.addComponent<GameTutorial>();
      t.MsgPanel = object.createChild("MsgPanel");
      t.MsgPanel->setActive(false);
      // Instruction1 lands at index 0, so message n is Instruction[n - 1].
      for (int i = 1; i <= 3; ++i) {
        engine::GameObject& message = object.createChild("Instruction" + std::to_string(i));
        message.setActive(false);
        t.Instruction.push_back(message);
      }
      tutorial = t;
    };
    Flags flags = gameplayFlags();
    flags[AD_Placeholders::IsRewardedInterstitial] = false;
    ASSERT_NO_FATAL_FAILURE(startServices(flags));
    ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  }
  // Which messages are shown, as "010" for the second one.
  std::string shown() {
    std::string flags;
    for (const auto& message : tutorial->Instruction) flags += active(message) ? '1' : '0';
    return flags;
  }
  engine::Ref<GameTutorial> tutorial;
};

TEST_F(TutorialMessages, EachMessageWaitsForItsOwnNumberAndTheLastCompletesTheLevel) {
  ASSERT_TRUE(tutorial);
  EXPECT_EQ(shown(), "100");
  EXPECT_TRUE(active(tutorial->MsgPanel));
  EXPECT_TRUE(tutorial->nextMsg);
  EXPECT_EQ(tutorial->x, 1);

  // Indexed by n - 1: message 1 is followed by "010", message 2 by "001". The third has no
  // successor, hence the n < 3 guard below.
  const std::string after[] = {"010", "001"};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("message " + std::to_string(n));
    // The wrong numbers are ignored.
    tutorial->ShowInstruction(n + 1);
    tutorial->ShowInstruction(n - 1);
    EXPECT_EQ(tutorial->x, n);
    EXPECT_TRUE(tutorial->nextMsg);

    // Stopped here so that the 1 expected below can only come from the operation.
    engine->setTimeScale(0);
    ASSERT_TRUE(tutorial->callOperation("ShowInstruction" + std::to_string(n)));
    EXPECT_EQ(engine->timeScale(), 1);
    EXPECT_EQ(shown(), "000");
    EXPECT_FALSE(active(tutorial->MsgPanel));
    EXPECT_FALSE(tutorial->nextMsg);
    EXPECT_EQ(tutorial->x, n + 1);
    // The number now matches x, so only nextMsg being false can make the call do nothing.
    tutorial->ShowInstruction(n + 1);  // not while nothing is shown
    EXPECT_EQ(tutorial->x, n + 1);

    // The next message is due between 2.75 s and 3.25 s after the last was dismissed. The camera
    // check shows that the level is not completed before then, even after message 3.
    runFor(2.75);
    EXPECT_EQ(shown(), "000");
    EXPECT_TRUE(controller().MainCamera->gameObject().activeSelf());
    runFor(0.5);
    if (n < 3) {
      EXPECT_EQ(shown(), after[n - 1]);
      EXPECT_TRUE(active(tutorial->MsgPanel));
      EXPECT_TRUE(tutorial->nextMsg);
    }
  }
  // The last message completed the level.
  EXPECT_FALSE(controller().MainCamera->gameObject().activeSelf());
  EXPECT_TRUE(runUntil([this] { return active(hud().LevelComplete); }, 5));
}

}  // namespace
}  // namespace game::test
