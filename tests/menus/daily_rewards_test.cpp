// The daily-reward calendar: when a day becomes available on the local
// clock, what a claim grants and stores, and what cancels a claim.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "content/menus/menu_panels.h"
#include "content/ui_builder.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "menus/vkt_daily_rewards.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace menus {
namespace {

using game::SaveData;

// Drives the daily-reward calendar through a real engine whose date clock each fixture test sets
// by hand, so waits of a day take no real time. A test first prepares the save record and the
// clock, then builds the panel, claims through the button and checks the record, the button and
// the texts. The record is the shared static SaveData::Instance, which SetUp replaces, while the
// clock belongs to the fixture's engine. Tests that loop over cases remove their canvas after each
// pass. The last two tests check the claim-time text and the child search on their own.
struct LocalDate {
  int year, month, day, hour, minute;
};

// Sets the engine's date clock to a local date and time of this machine's zone.
void setLocal(engine::Engine& e, LocalDate when) {
  // The value-initialised tm leaves the seconds at 0, which is why claims made at this clock are
  // stored with ":00" at the end.
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so June 2026 becomes 126 and 5.
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  // A negative value makes mktime work out daylight saving for that date itself; 0 would claim
  // standard time and could shift summer dates by an hour.
  local.tm_isdst = -1;
  e.date().set(std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

class DailyRewardsTest : public ::testing::Test {
 protected:
  // Some tests call this again inside a loop to get a fresh record and clock for the next case,
  // since gtest runs it just once per test. References taken from the old record must not be used
  // after such a call.
  void SetUp() override {
    SaveData::Instance = std::make_shared<SaveData>();
    for (int i = 0; i < SaveData::kVehicleCount; ++i) {
      // The second value is the locked flag: vehicle 0 starts open and the others start locked.
      SaveData::Instance->players.push_back({"Vehicle " + std::to_string(i), i > 0});
    }
    setLocal(e, {2026, 6, 10, 20, 0});
  }

  // The calendar on a canvas that comes alive once everything is wired, as a scene does.
  VKT_DailyRewards& build(
      content::DailyRewardCalendar calendar = content::builtInDailyRewardCalendar(),
      bool debug = false) {
    // The tests read availability right after build() returns, without running a frame, so
    // activating the canvas must already bring the calendar up to date.
    engine::GameObject& canvas = content::makeCanvas(e.activeScene(), "Canvas");
    canvas.setActive(false);
    content::DailyRewardsPanelOptions options;
    options.calendar = std::move(calendar);
    options.debugControls = debug;
    panel = content::buildDailyRewardsPanel(canvas, options);
    canvas.setActive(true);
    return *panel.rewards;
  }
  SaveData& record() { return *SaveData::Instance; }
  // The player opens the calendar and presses the claim button.
  void claim() {
    // Opening the panel also re-evaluates availability against the current clock; other tests call
    // it for just that after moving the date.
    panel.rewards->ShowDailyRewardsPanel(true);
    // A failed ASSERT leaves only this helper, so the calling test goes on and its later checks
    // fail as well.
    ASSERT_TRUE(panel.claimButton->click());
  }
  bool claimPressable() const { return panel.claimButton->interactable; }
  std::string collectInfo() const {
    return panel.collectPanel->findChild("Window/Text Info")->getComponent<engine::Text>()->text;
  }

  engine::Engine e;
  // Refilled by build(), so claim() and the readers below it act on the calendar built last. Its
  // pointers are stale once the canvas is destroyed, until the next build().
  content::DailyRewardsPanel panel;
};

// --- When a day is available --------------------------------------------------

struct AvailabilityCase {
  const char* name;
  std::string storedClaim;
  LocalDate now;
  bool available;
};

// The boundary is inclusive: from 8 PM on the 10th, 19:59 on the 11th is 23 h 59 min and refused,
// while 20:00 is exactly 24 h and accepted. In the midnight case, reading 12 AM as noon would
// leave just 12 hours elapsed and wrongly refuse the day.
TEST_F(DailyRewardsTest, ADayIsOfferedOnceTwentyFourLocalHoursHavePassed) {
  const std::vector<AvailabilityCase> cases = {
      {"first start: the earliest date", game::kEarliestClaimTime, {2026, 6, 10, 9, 0}, true},
      {"a minute short of a day", "6/10/2026 8:00:00 PM", {2026, 6, 11, 19, 59}, false},
      {"a whole day", "6/10/2026 8:00:00 PM", {2026, 6, 11, 20, 0}, true},
      {"the same moment", "6/10/2026 8:00:00 PM", {2026, 6, 10, 20, 0}, false},
      {"the clock went back", "6/10/2026 8:00:00 PM", {2026, 6, 8, 20, 0}, false},
      {"noon is PM, midnight AM", "6/10/2026 12:00:00 AM", {2026, 6, 11, 0, 0}, true},
      {"no claim time at all", "", {2030, 1, 1, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    record().dailyRewardsData.lastRewardClaimTime = c.storedClaim;
    setLocal(e, c.now);
    VKT_DailyRewards& rewards = build();
    EXPECT_EQ(rewards.isRewardAvailable, c.available);
    EXPECT_EQ(claimPressable(), c.available);
    // Removes this pass's canvas and runs a frame, so that calendars of earlier cases do not live
    // on beside the next one.
    e.destroy(*e.activeScene().roots().front());
    e.runFrames(1);
  }
}

TEST_F(DailyRewardsTest, AClaimAtEightPmIsStoredAndTheNextDayOpensAtEightPmTheDayAfter) {
  VKT_DailyRewards& rewards = build();
  ASSERT_TRUE(claimPressable());
  claim();
  EXPECT_FALSE(claimPressable());  // at once
  e.run(3);
  EXPECT_EQ(record().dailyRewardsData.lastRewardClaimTime, "6/10/2026 8:00:00 PM");
  ASSERT_FALSE(record().dailyRewardsData.rewards.empty());
  EXPECT_TRUE(record().dailyRewardsData.rewards[0].isClaimed);

  setLocal(e, {2026, 6, 11, 19, 59});
  rewards.ShowDailyRewardsPanel(true);
  EXPECT_FALSE(rewards.isRewardAvailable);
  // Opening works even when nothing can be claimed.
  EXPECT_TRUE(panel.panel->activeSelf());

  setLocal(e, {2026, 6, 11, 20, 0});
  rewards.ShowDailyRewardsPanel(true);
  EXPECT_TRUE(rewards.isRewardAvailable);
  // Days are counted from 0, so 1 is the second day.
  EXPECT_EQ(rewards.currentRewardDay, 1);
  EXPECT_TRUE(claimPressable());
}

// --- What a claim grants -------------------------------------------------------

TEST_F(DailyRewardsTest, CoinsAreCreditedWholeAndShownAsConfigured) {
  content::DailyRewardCalendar calendar = content::builtInDailyRewardCalendar();
  // The fraction tells truncation from rounding: 1000 + 250.7 must give 1250, where rounding would
  // give 1251. The texts still show 250.7.
  calendar.days[2].rewardAmount = 250.7f;
  auto& saved = record().dailyRewardsData;
  // Two claimed days make index 2 the current one, which is Card3 in the panel because the cards
  // count from 1.
  for (int i = 0; i < 7; ++i) saved.rewards.push_back({"Day" + std::to_string(i + 1), i < 2});
  record().Coins = 1000;
  VKT_DailyRewards& rewards = build(calendar);
  ASSERT_EQ(rewards.currentRewardDay, 2);

  claim();
  EXPECT_EQ(record().Coins, 1250);
  EXPECT_EQ(rewards.Coins->text, "1250");
  EXPECT_TRUE(panel.collectPanel->activeSelf());
  EXPECT_EQ(collectInfo(), "You've Got 250.7 Coins");
  EXPECT_EQ(
      panel.panel->findChild("Window/Cards/Card3/Text Reward")->getComponent<engine::Text>()->text,
      "250.7 Coins");
}

TEST_F(DailyRewardsTest, AVehicleIsUnlockedOnlyOnTheSeventhDay) {
  struct Case {
    int day;  // index of the day claimed, holding the vehicle reward
    bool unlocked;
  };
  // The same vehicle reward is placed on index 6 and on index 3. Both claims mark the day and show
  // the unlock message, but only index 6 changes the vehicle's lock.
  for (const Case c : {Case{6, true}, Case{3, false}}) {
    SCOPED_TRACE(c.day);
    SetUp();
    content::DailyRewardCalendar calendar = content::builtInDailyRewardCalendar();
    calendar.days[c.day].rewardType = RewardType::PLAYER;
    calendar.days[c.day].rewardName = "Dune Runner";
    calendar.days[c.day].playerIndexToUnlock = 5;
    for (int i = 0; i < 7; ++i) {
      record().dailyRewardsData.rewards.push_back({"Day" + std::to_string(i + 1), i < c.day});
    }
    // A vehicle day must pay no coins, so the balance is compared with this one after the claim.
    const int coins = record().Coins;
    build(calendar);
    claim();
    e.run(3);
    EXPECT_EQ(!record().players[5].Locked, c.unlocked);
    EXPECT_EQ(record().Coins, coins);
    EXPECT_TRUE(record().dailyRewardsData.rewards[c.day].isClaimed);
    EXPECT_EQ(collectInfo(), "You've Unlocked Dune Runner");
    e.destroy(*e.activeScene().roots().front());
    e.runFrames(1);
  }
}

// A player who never opened the showroom has no vehicle list in the record;
// the seventh day's vehicle is kept all the same, beside the first vehicle.
TEST_F(DailyRewardsTest, TheSeventhDaysVehicleIsKeptOnARecordWithoutAVehicleList) {
  content::DailyRewardCalendar calendar = content::builtInDailyRewardCalendar();
  calendar.days[6].rewardType = RewardType::PLAYER;
  calendar.days[6].playerIndexToUnlock = 5;
  for (int i = 0; i < 7; ++i) {
    record().dailyRewardsData.rewards.push_back({"Day" + std::to_string(i + 1), i < 6});
  }
  // Undoes the list that SetUp filled in.
  record().players.clear();
  build(calendar);
  claim();
  e.run(3);
  // Stops the test here if the list was not rebuilt, because the checks below index into it.
  ASSERT_EQ(record().players.size(), 12u);
  EXPECT_FALSE(record().players[5].Locked);
  EXPECT_FALSE(record().players[0].Locked);
  EXPECT_TRUE(record().players[1].Locked);
}

TEST_F(DailyRewardsTest, TheDebugClockOpensTheNextDayAfterOneAdvance) {
  VKT_DailyRewards& rewards = build(content::builtInDailyRewardCalendar(), /*debug=*/true);
  claim();
  e.run(3);
  EXPECT_FALSE(rewards.isRewardAvailable);
  // The test leaves the date clock alone, so this call by itself has to carry the calendar past
  // the 24 hours.
  rewards.AdvanceOneDay();
  EXPECT_TRUE(rewards.isRewardAvailable);
  EXPECT_EQ(rewards.currentRewardDay, 1);
  EXPECT_TRUE(rewards.debugPanel->activeSelf());
}

// --- One claim a day -------------------------------------------------------------

TEST_F(DailyRewardsTest, ARefreshOrASecondPressAfterAClaimNeverPaysTheDayAgain) {
  struct Case {
    const char* name;
    double refreshAfter;  // seconds of real time after the press
    bool pressAgain;      // the claim button's operation is called again after the refresh
  };
  const Case cases[] = {{"SameFrame", 0, true},
                        {"WithinTheSecond", 0.5, true},
                        {"AfterTheRecheck", 2.5, false},
                        {"LaterThatSecond", 0.9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    record().Coins = 0;
    VKT_DailyRewards& rewards = build();
    int claims = 0;
    // The listener refers to a local of this pass, so the canvas has to be gone before the pass
    // ends.
    rewards.OnRewardClaim.addListener([&claims] { ++claims; });
    claim();
    // Read with no frame run since the press, so the coins must be credited within the click
    // itself.
    const int paid = record().Coins;
    // With a payment of 0 the later comparison could not reveal a second one.
    ASSERT_GT(paid, 0);
    // Stored at once: a crash now loses nothing and pays nothing twice.
    EXPECT_EQ(record().dailyRewardsData.lastRewardClaimTime, "6/10/2026 8:00:00 PM");
    e.run(c.refreshAfter);
    rewards.ShowDailyRewardsPanel(true);
    // Calls the operation directly, which goes around the button's interactable state; the
    // calendar itself must refuse the second claim.
    if (c.pressAgain) rewards.ClaimReward();
    // Lets whatever the claim left running finish before the totals are compared.
    e.run(3);
    const auto& saved = record().dailyRewardsData;
    EXPECT_EQ(saved.lastRewardClaimTime, "6/10/2026 8:00:00 PM");
    EXPECT_TRUE(saved.rewards[0].isClaimed);
    EXPECT_FALSE(saved.rewards[1].isClaimed);
    EXPECT_EQ(record().Coins, paid);
    EXPECT_FALSE(claimPressable());
    EXPECT_EQ(rewards.currentRewardDay, 1);
    EXPECT_EQ(claims, 1);
    e.destroy(*e.activeScene().roots().front());
    e.runFrames(1);
  }
}

TEST_F(DailyRewardsTest, AClockSetBackCountsTheLastClaimAsNowAndOpensTheNextDayADayLater) {
  record().dailyRewardsData.lastRewardClaimTime = "6/10/2026 8:00:00 PM";
  setLocal(e, {2026, 6, 7, 9, 30});  // three days and more before the last claim
  // Must exist before build(), because the warning is logged while the calendar starts.
  engine::LogCapture log;
  VKT_DailyRewards& rewards = build();
  EXPECT_TRUE(log.contains("counting it as made now", engine::LogLevel::Warning));
  EXPECT_FALSE(rewards.isRewardAvailable);
  // The stored time is rewritten to the present clock. Otherwise the next day would open on 6/11
  // at 8 PM, more than four days away, instead of 24 hours from now.
  EXPECT_EQ(record().dailyRewardsData.lastRewardClaimTime, "6/7/2026 9:30:00 AM");

  setLocal(e, {2026, 6, 8, 9, 29});
  rewards.ShowDailyRewardsPanel(true);
  EXPECT_FALSE(rewards.isRewardAvailable) << "never sooner than a day";
  setLocal(e, {2026, 6, 8, 9, 30});
  rewards.ShowDailyRewardsPanel(true);
  EXPECT_TRUE(rewards.isRewardAvailable) << "and not stuck until the clock catches up";
}

// After the seventh day the calendar starts over at day 1, a day after the
// last claim as always; until then it waits with every day claimed.
TEST_F(DailyRewardsTest, AfterTheLastDayTheCalendarStartsOverAtDayOne) {
  // This first build is there to let the calendar fill the record's day list, whose size the test
  // then uses.
  VKT_DailyRewards& probe = build();
  const std::size_t days = probe.rewards.size();
  ASSERT_GE(days, 7u);
  // Stays valid across both builds because the record is not replaced in this test.
  auto& saved = record().dailyRewardsData;
  ASSERT_EQ(saved.rewards.size(), days);
  for (auto& day : saved.rewards) day.isClaimed = true;
  saved.lastRewardClaimTime = "6/10/2026 8:00:00 PM";
  e.destroy(*e.activeScene().roots().front());
  e.runFrames(1);

  // 23 hours after the claim: the wrap-around has to wait, and the claimed flags must not be
  // cleared early.
  setLocal(e, {2026, 6, 11, 19, 0});
  VKT_DailyRewards& rewards = build();
  EXPECT_FALSE(rewards.isRewardAvailable);
  EXPECT_TRUE(saved.rewards.back().isClaimed) << "waiting, the calendar stays claimed";

  setLocal(e, {2026, 6, 11, 20, 0});
  rewards.ShowDailyRewardsPanel(true);
  EXPECT_TRUE(rewards.isRewardAvailable);
  EXPECT_EQ(rewards.currentRewardDay, 0);
  // The flags are cleared when the new round opens, before anything is claimed in it.
  for (std::size_t i = 0; i < days; ++i) EXPECT_FALSE(saved.rewards[i].isClaimed) << i;
  const int before = record().Coins;
  claim();
  EXPECT_EQ(record().Coins, before + static_cast<int>(rewards.rewards[0].rewardAmount));
  EXPECT_TRUE(saved.rewards[0].isClaimed);
  EXPECT_FALSE(saved.rewards[1].isClaimed);
}

TEST_F(DailyRewardsTest, AClaimTimeThatIsNoDateIsLoggedAndOffersNothing) {
  // In turn: a word, month 13, a 30th of February, a 24-hour time without AM or PM, and a time
  // without seconds.
  for (const char* text : {"yesterday", "13/1/2026 8:00:00 PM", "2/30/2026 8:00:00 PM",
                           "6/10/2026 20:00:00", "6/10/2026 8:00 PM"}) {
    SCOPED_TRACE(text);
    record().dailyRewardsData.lastRewardClaimTime = text;
    engine::LogCapture log;
    VKT_DailyRewards& rewards = build();
    EXPECT_TRUE(log.contains("lastRewardClaimTime", engine::LogLevel::Error));
    EXPECT_FALSE(rewards.isRewardAvailable);
    EXPECT_FALSE(claimPressable());
    e.destroy(*e.activeScene().roots().front());
    e.runFrames(1);
  }
}

TEST_F(DailyRewardsTest, WithoutARecordTheClaimButtonKeepsItsSceneState) {
  // Drops the record SetUp made, so the calendar starts with nothing to judge availability by: the
  // flag stays false while the button is left pressable.
  SaveData::Instance.reset();
  VKT_DailyRewards& rewards = build();
  EXPECT_TRUE(claimPressable());
  EXPECT_FALSE(rewards.isRewardAvailable);
}

// --- Claim time text and the child search --------------------------------------------

TEST(ClaimTimeText, ReadsAndWritesTheOneFixedForm) {
  using namespace std::chrono;
  struct Case {
    const char* text;
    LocalTime when;
  };
  const std::vector<Case> cases = {
      {"1/1/0001 12:00:00 AM", local_days{year{1} / 1 / 1}},
      {"6/10/2026 12:00:00 PM", local_days{year{2026} / 6 / 10} + hours{12}},
      {"12/31/2026 11:59:59 PM",
       local_days{year{2026} / 12 / 31} + hours{23} + minutes{59} + seconds{59}},
      {"2/29/2024 8:05:09 AM",
       local_days{year{2024} / 2 / 29} + hours{8} + minutes{5} + seconds{9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(ParseClaimTime(c.text), c.when);
    // Writing the parsed time must give back the same text, which fixes the output form: no
    // leading zero on month, day or hour, but two digits for minutes and seconds.
    EXPECT_EQ(FormatClaimTime(c.when), c.text);
  }
  // Reading is more lenient than writing: leading zeros are accepted here, though the round trips
  // above show they are not written.
  EXPECT_EQ(ParseClaimTime("06/01/2026 09:00:00 AM"), local_days{year{2026} / 6 / 1} + hours{9});
  // Among these are 29 February in a non-leap year, hour 0 on a 12-hour clock, a lower-case "pm",
  // a two-digit year and a trailing space.
  for (const char* bad : {"", "2/29/2025 8:00:00 AM", "6/10/2026 0:00:00 AM",
                          "6/10/2026 8:00:00 pm", "6/10/26 8:00:00 AM", "6/10/2026 8:00:00 AM "}) {
    EXPECT_FALSE(ParseClaimTime(bad)) << bad;
  }
}

TEST(FindChild, TakesTheRootFirstThenTheHierarchyInOrderInactiveIncluded) {
  engine::Engine e;
  engine::GameObject& root = e.createObject("Card");
  engine::GameObject& first = root.createChild("Group");
  // This grandchild must win over the direct child of the same name created after it: the search
  // goes down through "Group" before moving to the next sibling. A level-by-level search would
  // return the other one.
  engine::GameObject& deep = first.createChild("Text Day");
  deep.setActive(false);
  root.createChild("Text Day");
  EXPECT_EQ(Helper::FindChild(&root, "Card"), &root);
  EXPECT_EQ(Helper::FindChild(&root, "Text Day"), &deep);
  EXPECT_EQ(Helper::FindChild(&root, "Missing"), nullptr);
  EXPECT_EQ(Helper::FindChild(nullptr, "Card"), nullptr);
}

}  // namespace
}  // namespace menus
