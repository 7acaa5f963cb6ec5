// The menus' small windows: the calendar file and the panels the builders make.

#include "content/menus/menu_panels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/ui_builder.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace content {
namespace {

namespace fs = std::filesystem;

const fs::path kShippedCalendar = fs::path(OFFROAD_ASSETS_DIR) / kDailyRewardsFile;

// An empty log matters as much as the values: a refused field is logged and its day replaced by
// the built-in one, so without that check a damaged shipped file could still pass on built-in
// days.
TEST(DailyRewardCalendarFile, TheShippedCalendarRisesForSixDaysThenGivesAVehicle) {
  engine::LogCapture log;
  const DailyRewardCalendar calendar = loadDailyRewardCalendar(kShippedCalendar);
  EXPECT_TRUE(log.lines().empty());
  ASSERT_EQ(calendar.days.size(), 7u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(calendar.days[i].rewardType, menus::RewardType::COINS) << i;
    // Day 0 has no day before it to compare with. The comparison is strict, so two days with equal
    // amounts fail too.
    if (i > 0) {
      EXPECT_GT(calendar.days[i].rewardAmount, calendar.days[i - 1].rewardAmount) << i;
    }
  }
  EXPECT_EQ(calendar.days[6].rewardType, menus::RewardType::PLAYER);
  EXPECT_GE(calendar.days[6].playerIndexToUnlock, 0);
  EXPECT_TRUE(calendar.useSpriteSwaps);
}

// Gives a test one scratch calendar file and removes it afterwards. The name is the same for every
// write in a process, so a later write replaces the earlier text and TearDown has a single file to
// delete.
class CalendarFile : public ::testing::Test {
 protected:
  fs::path write(const std::string& text) {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    const fs::path file =
        fs::temp_directory_path() / ("daily_rewards_test_" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller reads it.
    std::ofstream(file) << text;
    written = file;
    return file;
  }
  void TearDown() override {
    if (!written.empty()) fs::remove(written);
  }
  fs::path written;
};

// Seven good days, with field `key` of day 3 (index 2) set to `value` (JSON text).
std::string calendarWith(const std::string& key, const std::string& value) {
  nlohmann::json document = {{"useSpriteSwaps", true},
                             {"claimedBgSprite", "a"},
                             {"unclaimedAvailableBgSprite", "b"},
                             {"days", nlohmann::json::array()}};
  for (int i = 0; i < 7; ++i) {
    // Every inner pair starts with a string, so the JSON library makes an object of the list and
    // not an array of arrays.
    document["days"].push_back({{"day", "Day" + std::to_string(i + 1)},
                                {"rewardName", "Coins"},
                                {"rewardImage", "pic"},
                                {"rewardType", "COINS"},
                                {"rewardAmount", 100},
                                {"playerIndexToUnlock", 0}});
  }
  // The value is parsed as JSON, so a string has to bring its own quotes: R"("GEMS")" becomes the
  // text GEMS, while "-5" becomes a number. Text that is not valid JSON throws here.
  document["days"][2][key] = nlohmann::json::parse(value);
  return document.dump();
}

// Each case spoils one field of day 3 and leaves the other six days good. The amount is compared
// with the built-in one even when the bad field is rewardType or day and the file's amount of 100
// was valid, so one bad field replaces the whole day and not just itself.
TEST_F(CalendarFile, ABadFieldIsLoggedByNameAndItsDayIsTheBuiltInOne) {
  struct Case {
    const char* key;
    const char* value;
  };
  for (const Case c : {Case{"rewardType", R"("GEMS")"}, Case{"rewardAmount", "-5"},
                       Case{"rewardAmount", R"("lots")"}, Case{"playerIndexToUnlock", "12"},
                       Case{"day", R"("")"}}) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    const fs::path file = write(calendarWith(c.key, c.value));
    // A new capture for each case, so a line logged for an earlier case cannot satisfy this one.
    engine::LogCapture log;
    const DailyRewardCalendar calendar = loadDailyRewardCalendar(file);
    EXPECT_TRUE(log.contains(file.string() + ": days[2]." + c.key, engine::LogLevel::Error));
    ASSERT_EQ(calendar.days.size(), 7u);
    EXPECT_FLOAT_EQ(calendar.days[2].rewardAmount,
                    builtInDailyRewardCalendar().days[2].rewardAmount);
    EXPECT_FLOAT_EQ(calendar.days[1].rewardAmount, 100);  // the others are read
  }
}

// Faults of the whole file, as opposed to one field: text that is not JSON, valid JSON with no
// days, and a path that does not exist. Callers can count on seven days in each case, the last one
// giving a vehicle.
TEST_F(CalendarFile, AnUnreadableOrShortFileFallsBackToTheBuiltInDays) {
  struct Case {
    const char* text;
    const char* logged;
  };
  for (const Case c : {Case{"not json", "not a JSON object"},
                       Case{R"({"useSpriteSwaps": true, "claimedBgSprite": "a",
                               "unclaimedAvailableBgSprite": "b", "days": []})",
                            "days has 0 entries"}}) {
    SCOPED_TRACE(c.text);
    const fs::path file = write(c.text);
    engine::LogCapture log;
    const DailyRewardCalendar calendar = loadDailyRewardCalendar(file);
    EXPECT_TRUE(log.contains(c.logged, engine::LogLevel::Error));
    ASSERT_EQ(calendar.days.size(), 7u);
    EXPECT_EQ(calendar.days[6].rewardType, menus::RewardType::PLAYER);
  }
  engine::LogCapture log;
  EXPECT_EQ(loadDailyRewardCalendar("/nonexistent/daily.json").days.size(), 7u);
  EXPECT_TRUE(log.contains("/nonexistent/daily.json", engine::LogLevel::Error));
}

// --- The panels ---------------------------------------------------------------------

class MenuPanels : public ::testing::Test {
 protected:
  // The save record is replaced before anything is built, so no test sees another's progress. The
  // canvas stays inactive while panels are added to it; a test that needs them running activates
  // it afterwards.
  void SetUp() override {
    game::SaveData::Instance = std::make_shared<game::SaveData>();
    canvas = &makeCanvas(e.activeScene(), "Canvas");
    canvas->setActive(false);
  }
  // Reads the object's own flag and ignores its parents. A wrong path records a failure as well as
  // returning false, so EXPECT_FALSE(shown(...)) cannot pass because of a misspelt name.
  bool shown(const std::string& path) {
    engine::GameObject* found = canvas->findChild(path);
    EXPECT_NE(found, nullptr) << path;
    return found && found->activeSelf();
  }
  engine::Engine e;
  engine::GameObject* canvas = nullptr;
};

TEST_F(MenuPanels, EveryPanelStartsHiddenButTheProfileAndEveryButtonIsWired) {
  buildDailyRewardsPanel(*canvas);
  buildSettingsPanel(*canvas);
  buildProfilePanel(*canvas);
  buildRateUsPanel(*canvas);
  // The canvas is activated and one frame run before the checks, so they see the panels after
  // start-up and not just as built.
  canvas->setActive(true);
  e.runFrames(1);
  for (const char* hidden :
       {"DailyRewardsPanel", "RewardCollectPanel", "DailyRewardsDebug", "SettingsPanel",
        "RateUs/LocalReviewPanel", "RateUs/LoadingImage", "RateUs/ThankYouScreen"}) {
    EXPECT_FALSE(shown(hidden)) << hidden;
  }
  EXPECT_TRUE(shown("ProfilePanel"));  // a new record's first visit
  // The settings window wires its option buttons when it is first opened.
  canvas->findChild("SettingsPanel")->setActive(true);
  // The argument true takes in inactive objects; without it the buttons of the hidden panels would
  // be passed over.
  for (const auto* button : canvas->getComponentsInChildren<engine::Button>(true)) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "Avatar3" matches and "MyAvatar" does not.
    const bool own = button->gameObject().name().rfind("Avatar", 0) == 0;  // wired at start
    if (!own) {
      EXPECT_GT(button->onClick.persistentListenerCount(), 0) << button->gameObject().path();
    }
  }
}

// The order of a card's children is part of the contract: day text, reward picture, reward text,
// then the claimed mark. A child inserted among the first four would break it.
TEST_F(MenuPanels, TheCalendarCardsCarryWhatTheRewardsLookFor) {
  const DailyRewardsPanel daily = buildDailyRewardsPanel(*canvas);
  canvas->setActive(true);
  ASSERT_EQ(daily.rewards->rewards.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    engine::GameObject* card = daily.rewards->rewards[i].rewardUiObject.get();
    ASSERT_NE(card, nullptr);
    ASSERT_GE(card->childCount(), 4);
    EXPECT_EQ(card->child(0).name(), "Text Day");
    EXPECT_EQ(card->child(1).name(), "Image Reward");
    EXPECT_EQ(card->child(2).name(), "Text Reward");
    EXPECT_FALSE(card->child(3).activeSelf());  // the claimed mark
    EXPECT_EQ(card->child(0).getComponent<engine::Text>()->text, "DAY " + std::to_string(i + 1));
  }
  EXPECT_NE(daily.collectPanel->findChild("Window/Image Reward"), nullptr);
  EXPECT_NE(daily.collectPanel->findChild("Window/Text Info"), nullptr);
}

TEST_F(MenuPanels, TheRatingPromptGoesUnderTheGameplayLoadingScreen) {
  makePanel(*canvas, "HUD", {0, 0}, engine::kReferenceScreenSize);
  engine::GameObject& loading =
      makePanel(*canvas, "LoadingScreen", {0, 0}, engine::kReferenceScreenSize);
  RateUsPanelOptions options;
  options.isOpenWorld = true;
  const RateUsPanel rate = buildRateUsPanel(*canvas, options);
  // The prompt must be the sibling directly before the loading screen: if it sits at index 1, the
  // loading screen has to be at index 2.
  EXPECT_EQ(rate.root->siblingIndex() + 1, loading.siblingIndex());
  EXPECT_TRUE(rate.manager->isOpenWorld);
  EXPECT_EQ(rate.manager->starsObjects.size(), 5u);
}

}  // namespace
}  // namespace content
