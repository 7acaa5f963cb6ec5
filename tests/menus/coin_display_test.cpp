// The coin count-ups: the completion panel's three figures with its double
// offer, and the store's counter.

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ads/facade_fixture.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"
#include "gameplay/vkt_game_controller.h"
#include "menus/coins_counter.h"
#include "menus/money_counter_add.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"

namespace menus {
namespace {

using game::SaveData;
using game::VKT_GameController;

void giveRecord(int coins) {
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->Coins = coins;
}

// The gameplay controller as the panel sees it: present, holding the level's
// coins, but never run (its object stays inactive).
VKT_GameController& addController(engine::Engine& e, int coinsPickedUp) {
  engine::GameObject& object = e.createObject("GameController");
  object.setActive(false);
  auto& controller = object.addComponent<VKT_GameController>();
  controller.CoinsCount = coinsPickedUp;
  VKT_GameController::instance = &controller;
  // As its start would: the panel reaches the level through the game state.
  game::GameManager::Instance().setLevelController(controller, controller);
  return controller;
}

// Coins in the record as stored, or nullopt when nothing was saved.
std::optional<int> storedCoins(engine::Engine& e) {
  if (!game::prefs::has(e.prefs(), game::PrefKeys::Json)) return std::nullopt;
  const auto record = nlohmann::json::parse(game::prefs::get(e.prefs(), game::PrefKeys::Json));
  return record["Coins"].get<int>();
}

// "step, 2 step, ... steps x step, final": what a count of `steps` steps shows.
std::vector<std::string> counting(int step, int steps, int final) {
  std::vector<std::string> shown;
  for (int i = 1; i <= steps; ++i) shown.push_back(std::to_string(i * step));
  shown.push_back(std::to_string(final));
  return shown;
}

constexpr const char* kUnset = "-";

// The level-complete panel as the gameplay scene has it, hidden until the level ends.
struct CoinPanel {
  engine::GameObject* object = nullptr;
  MoneyCounterAdd* counter = nullptr;
  std::array<engine::Text*, 3> figures{};
  engine::GameObject* buttons = nullptr;
  engine::GameObject* doubleButton = nullptr;
  engine::AudioSource* sound = nullptr;

  CoinPanel(engine::Engine& e, float rate, int reward = 500) {
    object = &e.createObject("LevelComplete");
    object->setActive(false);
    sound = &object->addComponent<engine::AudioSource>();
    counter = &object->addComponent<MoneyCounterAdd>();
    counter->rate = rate;
    counter->levelCompleteReward = reward;
    counter->coinsSource = sound;
    // Long ticks, so the ones played stay audible until the count stops them.
    counter->coinsCountSound =
        std::make_shared<const engine::AudioClip>(engine::AudioClip{"tick", 60});
    for (engine::Text*& figure : figures) {
      figure = &object->createChild("Figure").addComponent<engine::Text>();
      figure->text = kUnset;
      counter->rewradMoneyText.emplace_back(figure);
    }
    buttons = &object->createChild("AllButton");
    buttons->setActive(false);
    counter->AllButton = buttons;
    doubleButton = &object->createChild("DoubleCoins");
    auto& button = doubleButton->addComponent<engine::Button>();
    EXPECT_TRUE(button.onClick.addPersistentListener(counter, "DoubleReward"));
    doubleButton->setActive(false);
    counter->doublecoinbtn = doubleButton;
  }

  void open() { object->setActive(true); }
  std::array<std::string, 3> shown() const {
    return {figures[0]->text, figures[1]->text, figures[2]->text};
  }
};

// What the panel showed after each frame.
struct PanelFilm {
  std::array<std::vector<std::string>, 3> figures;
  std::vector<bool> buttons;

  void record(const CoinPanel& panel) {
    for (int k = 0; k < 3; ++k) figures[k].push_back(panel.figures[k]->text);
    buttons.push_back(panel.buttons->activeSelf());
  }
  // The first frame in which figure k was set, or -1.
  int start(int k) const {
    for (std::size_t i = 0; i < figures[k].size(); ++i) {
      if (figures[k][i] != kUnset) return static_cast<int>(i);
    }
    return -1;
  }
  // `count` frames of figure k from its start.
  std::vector<std::string> from(int k, std::size_t count) const {
    const int first = start(k);
    if (first < 0) return {};
    const auto begin = figures[k].begin() + first;
    return {begin, begin + static_cast<long>(std::min(count, figures[k].size() - first))};
  }
  int firstFrameWithButtons() const {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i]) return static_cast<int>(i);
    }
    return -1;
  }
};

// ---------------------------------------------------------------------------
// The completion panel's count-up

// Frames as long as the panel's pause between steps, so every step shows in
// a frame of its own.
constexpr double kFrame = 0.125;
constexpr int kStartFrames = 16;  // the 2 s of real time before the first step

struct CountCase {
  const char* name;
  std::optional<int> pickedUp;  // the controller's CoinsCount; nullopt: no controller
  int reward;
  int balanceBefore;
  bool pauseGame;  // the time scale goes to 0 right after the panel opens
  std::array<std::vector<std::string>, 3> shown;  // each figure's count, step by step
  int balanceAfter;
  bool saved;
};
using ads::test::PrintTo;

const CountCase kCountCases[] = {
    // 47 / 5 = 9 remainder 2; 500 / 30 = 16 r 20; 1547 / 30 = 51 r 17.
    {"WorkedExample",
     47,
     500,
     1000,
     false,
     {counting(9, 5, 47), counting(16, 30, 500), counting(51, 30, 1547)},
     1547,
     true},
    {"CountsWhileTheGameIsPaused",
     47,
     500,
     1000,
     true,
     {counting(9, 5, 47), counting(16, 30, 500), counting(51, 30, 1547)},
     1547,
     true},
    // Amounts under their step count show 0 until the remainder; 7 + 20 + 3 = 30 = 30 x 1.
    {"AmountsSmallerThanTheSteps",
     3,
     20,
     7,
     false,
     {counting(0, 5, 3), counting(0, 30, 20), counting(1, 30, 30)},
     30,
     true},
    // The reward is now the first count (5 steps of 100); 1000 / 30 = 33 r 10.
    {"WithoutAControllerOnlyRewardAndBalance",
     std::nullopt,
     500,
     1000,
     false,
     {std::vector<std::string>{}, counting(100, 5, 500), counting(33, 30, 1000)},
     1000,
     false},
};

class PanelCount : public ::testing::TestWithParam<CountCase> {
 protected:
  PanelCount() {
    engine::EngineOptions options;
    options.dataDir = folder.path();
    e = std::make_unique<engine::Engine>(options);
  }
  ~PanelCount() override { e.reset(); }

  engine::test_support::TempFolder folder;
  std::unique_ptr<engine::Engine> e;
};

TEST_P(PanelCount, CreditsAtOnceThenCountsEachFigureInRealTime) {
  const CountCase& c = GetParam();
  giveRecord(c.balanceBefore);
  if (c.pickedUp) addController(*e, *c.pickedUp);
  CoinPanel panel(*e, static_cast<float>(kFrame), c.reward);
  e->setTimeScale(0);  // the game paused itself at the finish; opening resumes it

  panel.open();
  EXPECT_EQ(e->timeScale(), 1);
  EXPECT_EQ(SaveData::Instance->Coins, c.balanceAfter);
  EXPECT_EQ(storedCoins(*e), c.saved ? std::optional<int>(c.balanceAfter) : std::nullopt);
  if (c.pauseGame) e->setTimeScale(0);

  PanelFilm film;
  for (int i = 0; i < 100; ++i) {
    e->tick(kFrame);
    film.record(panel);
    if (i == kStartFrames - 1) {
      EXPECT_EQ(panel.sound->oneShotsPlaying(), 1) << "the first step's tick";
    }
  }

  // Each figure starts when the one before it has ended.
  const int first = c.pickedUp ? 0 : 1;
  int expectedStart = kStartFrames - 1;
  for (int k = first; k < 3; ++k) {
    SCOPED_TRACE("figure " + std::to_string(k));
    EXPECT_EQ(film.start(k), expectedStart);
    EXPECT_EQ(film.from(k, c.shown[k].size()), c.shown[k]);
    expectedStart += static_cast<int>(c.shown[k].size()) - 1;
  }
  if (!c.pickedUp) {
    EXPECT_EQ(film.start(0), -1) << "no picked-up coins without a controller";
  }
  // The buttons come with the final balance.
  EXPECT_EQ(film.firstFrameWithButtons(), expectedStart);
  EXPECT_EQ(panel.shown(),
            (std::array<std::string, 3>{c.pickedUp ? std::to_string(*c.pickedUp) : kUnset,
                                        std::to_string(c.reward), std::to_string(c.balanceAfter)}));
  EXPECT_TRUE(panel.counter->addCointList.empty());
  EXPECT_EQ(panel.sound->oneShotsPlaying(), 0) << "the coin sound stops with the count";
  EXPECT_EQ(SaveData::Instance->Coins, c.balanceAfter) << "credited once";
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelCount, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PanelCountSettings, ABadRateIsRefusedAndTheCountStillEnds) {
  engine::test_support::TempFolder folder;
  engine::EngineOptions options;
  options.dataDir = folder.path();
  engine::Engine e(options);
  giveRecord(1000);
  addController(e, 47);
  CoinPanel panel(e, -1);
  engine::LogCapture logs;
  panel.open();
  for (int i = 0; i < 100; ++i) e.tick(kFrame);
  EXPECT_TRUE(logs.contains("rate -1 refused", engine::LogLevel::Warning));
  EXPECT_EQ(panel.shown(), (std::array<std::string, 3>{"47", "500", "1547"}));
  EXPECT_TRUE(panel.buttons->activeSelf());
}

// ---------------------------------------------------------------------------
// The double offer, with the ad facade over the simulated networks

struct DoubleCase {
  const char* name;
  bool offline;     // no video when the button is pressed
  bool watchToEnd;  // the video is watched to its reward, or closed at once
  std::array<std::string, 3> shown;
  int balance;
};

const DoubleCase kDoubleCases[] = {
    // 47 and 500 doubled; the level pays 94 + 1000 = 1094 on top of 1000.
    {"WatchedDoublesTheEarnings", false, true, {"94", "1000", "2094"}, 2094},
    {"ClosedEarlyLeavesThemSingle", false, false, {"47", "500", "1547"}, 1547},
    {"NoVideoUsesTheOfferUpAndCreditsNothing", true, false, {"47", "500", "1547"}, 1547},
};

// A level's completion panel over a controller with 47 coins picked up and
// a balance of 1000.
class CompletionPanelTest : public ads::test::FacadeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startFacade());
    giveRecord(1000);
    addController(*engine, 47);
  }

  // Enough for the whole first count: 2 s, then 5 + 30 + 30 steps.
  void settle() { runFor(2 + 70 * ads::test::kFrame); }
};

class DoubleOffer : public CompletionPanelTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleOffer, TheVideosRewardDoublesTheLevelsEarningsOnce) {
  const DoubleCase& c = GetParam();
  CoinPanel panel(*engine, static_cast<float>(ads::test::kFrame));
  panel.open();
  frames(1);
  ASSERT_TRUE(ads::VKT_AdsManager::IsRewardedVideoAvailable());
  EXPECT_TRUE(panel.doubleButton->activeSelf()) << "offered while a video is available";

  if (c.offline) {
    setOnline(false);
    frames(1);
    EXPECT_FALSE(panel.doubleButton->activeSelf()) << "no video, no offer";
    panel.counter->DoubleReward();
    setOnline(true);
  } else {
    ASSERT_TRUE(panel.doubleButton->getComponent<engine::Button>()->click());
  }
  EXPECT_FALSE(panel.doubleButton->activeSelf());
  EXPECT_TRUE(panel.counter->m_doubleCoins);
  frames(1);
  EXPECT_EQ(mediationNet().fullScreenShowing(), !c.offline);
  if (mediationNet().fullScreenShowing()) {
    if (c.watchToEnd) runFor(mediationNet().settings().fullScreenSeconds);
    ASSERT_TRUE(mediationNet().closeShownAd());
  }
  settle();

  EXPECT_TRUE(ads::VKT_AdsManager::IsRewardedVideoAvailable());
  EXPECT_FALSE(panel.doubleButton->activeSelf()) << "the offer is used up";
  EXPECT_TRUE(panel.buttons->activeSelf());
  EXPECT_EQ(panel.shown(), c.shown);
  EXPECT_EQ(SaveData::Instance->Coins, c.balance);
  EXPECT_EQ(storedCoins(*engine), c.balance);
  EXPECT_EQ(VKT_GameController::instance->CoinsCount, c.watchToEnd ? 94 : 47);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleOffer, ::testing::ValuesIn(kDoubleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompletionPanelTest, DoubledFiguresAppearTwoSecondsAfterTheReward) {
  CoinPanel panel(*engine, static_cast<float>(ads::test::kFrame));
  panel.open();
  settle();
  ASSERT_EQ(panel.shown(), (std::array<std::string, 3>{"47", "500", "1547"}));
  // The reward action, as the network would run it.
  ads::VKT_AdsManager::ShowRewardedVideo([&] { panel.counter->RewardedVideoCompleted(); });
  frames(1);
  runFor(mediationNet().settings().fullScreenSeconds);
  ASSERT_TRUE(mediationNet().closeShownAd());
  ASSERT_TRUE(runUntil([&] { return SaveData::Instance->Coins == 2094; }));
  EXPECT_EQ(panel.shown(), (std::array<std::string, 3>{"47", "500", "1547"}))
      << "the list is empty: no count, only the settled figures later";
  runFor(2 - ads::test::kFrame);
  EXPECT_EQ(panel.shown()[2], "1547");
  frames(1);
  EXPECT_EQ(panel.shown(), (std::array<std::string, 3>{"94", "1000", "2094"}));
}

// Once the level's coins are doubled (by the completion's rewarded
// interstitial, or by this panel's video) nothing doubles them again.
struct DoubledAlreadyCase {
  const char* name;
  bool byInterstitial;  // the controller's coins were doubled before the panel opened
};

class DoubleOfferOnce : public CompletionPanelTest,
                        public ::testing::WithParamInterface<DoubledAlreadyCase> {};

TEST_P(DoubleOfferOnce, ALevelsEarningsAreDoubledAtMostOnce) {
  VKT_GameController& level = *VKT_GameController::instance;
  if (GetParam().byInterstitial) {
    ASSERT_TRUE(level.DoubleLevelCoins());
  }
  const int picked = level.CoinsCount;
  CoinPanel panel(*engine, static_cast<float>(ads::test::kFrame));
  panel.open();
  settle();
  if (GetParam().byInterstitial) {
    EXPECT_FALSE(panel.doubleButton->activeSelf()) << "the panel offers no second doubling";
    panel.counter->DoubleReward();
    frames(1);
    EXPECT_FALSE(mediationNet().fullScreenShowing()) << "no video for nothing";
  } else {
    panel.counter->RewardedVideoCompleted();
    settle();
  }
  const int balance = SaveData::Instance->Coins;
  // Late or repeated rewards, and the popup's doubling, pay nothing more.
  panel.counter->RewardedVideoCompleted();
  level.GiveDoubleReward();
  settle();
  EXPECT_EQ(SaveData::Instance->Coins, balance);
  EXPECT_EQ(level.CoinsCount, GetParam().byInterstitial ? picked : 2 * picked);
  EXPECT_FALSE(panel.doubleButton->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleOfferOnce,
                         ::testing::Values(DoubledAlreadyCase{"ByTheInterstitial", true},
                                           DoubledAlreadyCase{"ByThePanel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompletionPanelTest, ABalanceNearTheLargestIntStaysThere) {
  SaveData::Instance->Coins = std::numeric_limits<int>::max() - 100;
  VKT_GameController::instance->CoinsCount = std::numeric_limits<int>::max() - 5;
  CoinPanel panel(*engine, static_cast<float>(ads::test::kFrame));
  panel.open();
  settle();
  panel.counter->RewardedVideoCompleted();
  settle();
  EXPECT_EQ(SaveData::Instance->Coins, std::numeric_limits<int>::max());
  EXPECT_EQ(VKT_GameController::instance->CoinsCount, std::numeric_limits<int>::max());
  EXPECT_EQ(panel.shown()[2], std::to_string(std::numeric_limits<int>::max()));
}

// ---------------------------------------------------------------------------
// The store's counter

struct StoreCountCase {
  const char* name;
  std::optional<int> balance;  // the record's coins; nullopt: no record
  std::string last;
};

const StoreCountCase kStoreCases[] = {
    // 1000 / 30 = 33 r 10; the last step shows the balance, not the running value.
    {"EndsOnTheBalance", 6000, "6000"},
    {"WithoutARecordEndsOnTheAmount", std::nullopt, "1000"},
};

class StoreCount : public ::testing::TestWithParam<StoreCountCase> {
 protected:
  CoinsCounter& addCounter() {
    auto& object = e.createObject("CoinsCounter");
    auto& counter = object.addComponent<CoinsCounter>();
    counter.rate = static_cast<float>(kFrame);
    counter.coinsSource = &object.addComponent<engine::AudioSource>();
    counter.coinsCountSound =
        std::make_shared<const engine::AudioClip>(engine::AudioClip{"tick", 60});
    text = &e.createObject("Balance").addComponent<engine::Text>();
    return counter;
  }

  engine::Engine e;
  engine::Text* text = nullptr;
};

TEST_P(StoreCount, CountsInGameTimeAndEndsOnTheBalance) {
  const StoreCountCase& c = GetParam();
  if (c.balance) giveRecord(*c.balance);
  CoinsCounter& counter = addCounter();
  EXPECT_FALSE(CoinsCounter::instance) << "set on its first frame";
  e.tick(kFrame);
  ASSERT_EQ(CoinsCounter::instance.get(), &counter);

  CoinsCounter::instance->StartCounting(1000, text);
  std::vector<std::string> shown{text->text};  // the first step, in the same frame
  for (int i = 0; i < 40; ++i) {
    e.tick(kFrame);
    if (shown.back() != text->text) shown.push_back(text->text);
    if (i == 10) {
      // Game time: a paused game holds the count.
      e.setTimeScale(0);
      const std::string held = text->text;
      for (int j = 0; j < 8; ++j) e.tick(kFrame);
      EXPECT_EQ(text->text, held);
      e.setTimeScale(1);
    }
  }
  std::vector<std::string> expected = counting(33, 30, 0);
  expected.back() = c.last;
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(counter.addCointList.empty());
  EXPECT_EQ(counter.coinsSource->oneShotsPlaying(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreCount, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreCount, ANewCountTakesOverAndSettlesTheOldText) {
  giveRecord(2500);
  CoinsCounter& counter = addCounter();
  e.tick(kFrame);
  engine::Text& other = e.createObject("Other").addComponent<engine::Text>();
  counter.StartCounting(900, text);
  e.tick(kFrame);
  EXPECT_EQ(text->text, "60");
  counter.StartCounting(300, &other);
  EXPECT_EQ(text->text, "2500") << "the interrupted count shows the balance at once";
  EXPECT_EQ(other.text, "10");
  for (int i = 0; i < 40; ++i) e.tick(kFrame);
  EXPECT_EQ(other.text, "2500");
  EXPECT_EQ(text->text, "2500");
}

TEST_F(StoreCount, AMissingTextIsRefusedAndTheInstanceEndsWithItsObject) {
  CoinsCounter& counter = addCounter();
  e.tick(kFrame);
  engine::LogCapture logs;
  counter.StartCounting(100, nullptr);
  EXPECT_TRUE(logs.contains("no text to count 100 coins on", engine::LogLevel::Warning));
  EXPECT_TRUE(counter.addCointList.empty());
  e.destroy(counter.gameObject());
  e.tick(kFrame);
  EXPECT_FALSE(CoinsCounter::instance);
}

}  // namespace
}  // namespace menus
