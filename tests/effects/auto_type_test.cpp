/*
 * These tests drive AutoType frame by frame: it picks a message by game mode and level, waits a
 * second, stops the game clock, types the letters in real time and then shows the OK button, whose
 * ok() call starts the clock again. The mode and level sit in the GameManager singleton, which
 * outlives each test's engine. A test therefore has to set the mode it needs before its first
 * tick, or it runs with what an earlier test left there.
 */
#include "effects/auto_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "state/game_manager.h"

namespace effects {
namespace {

using game::CurrentMode;

// The text starts as "old" so that a test can tell untouched text from text cleared for typing,
// and the OK button starts hidden so that its appearance can be seen.
class AutoTypeTest : public ::testing::Test {
 protected:
  AutoTypeTest() {
    okButton.setActive(false);
    text.text = "old";
  }

  // Made inactive-first so that scene fields are set before its first frame.
  AutoType& addTyper(std::string sceneMessage) {
    auto& typer = engine.createObject("Instructions").addComponent<AutoType>();
    typer.letterPause = 0.5f;
    typer.Instruction = {"Drive", "Park"};
    typer.CargoInstruction = {"Haul", "Tow"};
    typer.m_messgaToBeTyped = std::move(sceneMessage);
    typer.insTructionText = engine::Ref<engine::Text>(&text);
    typer.okBtn = engine::Ref<engine::GameObject>(okButton);
    return typer;
  }

  // The engine has to be declared before the two references, since members are initialised in
  // order of declaration and both references are made from it.
  engine::Engine engine;
  engine::Text& text = engine.createObject("Text").addComponent<engine::Text>();
  engine::GameObject& okButton = engine.createObject("OK");
};

TEST_F(AutoTypeTest, PicksTheMessageByModeAndLevel) {
  struct Case {
    CurrentMode mode;
    int level;
    std::string typed;
  };
  // Levels count from 1 and the lists from 0, so level 2 takes the second entry, "Park". Stunt
  // takes the scene's own message instead of a list entry. Level 9 is past the end of a two-entry
  // list.
  const std::vector<Case> cases = {
      {CurrentMode::CarrerMode, 2, "Park"},
      {CurrentMode::CargoMode, 1, "Haul"},
      {CurrentMode::Stunt, 1, "Jump"},
      {CurrentMode::CarrerMode, 9, ""},  // no entry: logged, nothing typed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case gets a fresh engine, and so a typer that has not started yet; the local names hide
    // the fixture's, whose engine is not ticked here. No OK button is set, so finishing the
    // message must also work without one.
    engine::Engine local;
    auto& text = local.createObject("Text").addComponent<engine::Text>();
    auto& game = game::GameManager::Instance();
    game.currentmode = c.mode;
    game.CurrentLevel = c.level;
    auto& typer = local.createObject("Instructions").addComponent<AutoType>();
    typer.letterPause = 0.25f;
    typer.Instruction = {"Drive", "Park"};
    typer.CargoInstruction = {"Haul", "Tow"};
    typer.m_messgaToBeTyped = "Jump";
    typer.insTructionText = engine::Ref<engine::Text>(&text);
    engine::LogCapture log;
    // Ten seconds in all, far more than the one-second wait and four letters at 0.25 s need.
    for (int i = 0; i < 40; ++i) local.tick(0.25);
    EXPECT_EQ(text.text, c.typed);
    // Comparing the two flags also proves that the cases with a message do not log the error.
    EXPECT_EQ(log.contains("Instruction has no text for level 9", engine::LogLevel::Error),
              c.level == 9);
  }
}

TEST_F(AutoTypeTest, TypesOneLetterPerPauseInRealTimeWhileTheGameStandsStill) {
  auto& typer = addTyper("Go!");
  game::GameManager::Instance().currentmode = CurrentMode::Stunt;
  engine.tick(0.25);  // first frame: the one-second wait begins
  // The first frame only starts the wait and its own 0.25 s does not count, so these three frames
  // bring the wait to 0.75 s.
  for (int i = 0; i < 3; ++i) engine.tick(0.25);
  EXPECT_EQ(text.text, "old");
  EXPECT_EQ(engine.timeScale(), 1);
  engine.tick(0.25);  // a second later
  EXPECT_EQ(engine.timeScale(), 0);
  // The first letter appears on the same frame that stops the clock. From here game time stands
  // still, so the 0.5 s pauses, two frames each, can only run out in real time.
  EXPECT_EQ(text.text, "G");
  engine.tick(0.25);
  EXPECT_EQ(text.text, "G");
  engine.tick(0.25);
  EXPECT_EQ(text.text, "Go");
  engine.tick(0.5);
  EXPECT_EQ(text.text, "Go!");
  EXPECT_FALSE(okButton.activeSelf());
  engine.tick(0.5);  // the pause after the last letter
  EXPECT_TRUE(okButton.activeSelf());
  EXPECT_EQ(engine.timeScale(), 0);
  typer.ok();
  EXPECT_EQ(engine.timeScale(), 1);
}

TEST_F(AutoTypeTest, AnEmptyMessageShowsOkAfterTheFirstSecondWithTheGameStill) {
  addTyper("");
  game::GameManager::Instance().currentmode = CurrentMode::OpenWorld;
  for (int i = 0; i < 4; ++i) engine.tick(0.25);
  EXPECT_FALSE(okButton.activeSelf());
  // The fifth frame completes the second, counted from the end of the first frame. With no letters
  // there is no letter pause to add, so OK shows at once.
  engine.tick(0.25);
  EXPECT_TRUE(okButton.activeSelf());
  EXPECT_EQ(engine.timeScale(), 0);
  EXPECT_EQ(text.text, "");
}

TEST_F(AutoTypeTest, TypesNothingInTheParkingMode) {
  addTyper("Park here");
  game::GameManager::Instance().currentmode = CurrentMode::ParkingMode;
  for (int i = 0; i < 40; ++i) engine.tick(0.25);
  EXPECT_EQ(text.text, "old");
  EXPECT_EQ(engine.timeScale(), 1);
  EXPECT_FALSE(okButton.activeSelf());
}

TEST_F(AutoTypeTest, TypesWholeCharactersAndClicksForEach) {
  auto& source = engine.createObject("Sound").addComponent<engine::AudioSource>();
  // In UTF-8 "é" takes two bytes. Typing byte by byte would show half a character first and click
  // three times instead of twice.
  auto& typer = addTyper("é1");
  typer.sound = engine::Ref<engine::AudioSource>(&source);
  // The clip lasts 10 s, so the first click is still playing when the second starts and the number
  // playing equals the number of clicks.
  typer.letterSound = std::make_shared<engine::AudioClip>(engine::AudioClip{"click", 10});
  game::GameManager::Instance().currentmode = CurrentMode::Stunt;
  for (int i = 0; i < 5; ++i) engine.tick(0.25);
  EXPECT_EQ(text.text, "é");
  EXPECT_EQ(source.oneShotsPlaying(), 1);
  engine.tick(0.25);
  engine.tick(0.25);
  EXPECT_EQ(text.text, "é1");
  EXPECT_EQ(source.oneShotsPlaying(), 2);
}

}  // namespace
}  // namespace effects
