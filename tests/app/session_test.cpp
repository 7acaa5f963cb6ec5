// The game's scripted sessions, run through the real executable.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/storage/temp_folder.h"
#include "support/run_offroad.h"

namespace {

using Session = test_support::ProcessResult;

// The data folder must be a child of the test's temporary folder, because its parent is handed to
// the process helper. The script is read from the source tree, so an edited session takes effect
// without a rebuild.
Session runSession(const std::filesystem::path& dataDir, const std::string& script) {
  return test_support::runOffroad(dataDir.parent_path(),
                                  "--headless --data-dir '" + dataDir.string() + "' --script '" +
                                      OFFROAD_SOURCE_DIR + "/tests/sessions/" + script + "'");
}

TEST(SessionTest, FirstStartGoesFromConsentToTheMainMenuAndStoresTheDefaultRecord) {
  engine::test_support::TempFolder folder;
  std::filesystem::path data = folder.path() / "data";
  Session session = runSession(data, "first_start.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  EXPECT_THAT(session.err, ::testing::HasSubstr("New Game Creation Successful --> " +
                                                (data / "SavedGame.json").string()));

  // Standard output must hold one JSON document, the dumped preferences, and nothing else.
  auto prefs = nlohmann::json::parse(session.out);
  EXPECT_EQ(prefs["int"]["IsFirsttime"], 1);
  // The player's record is stored as text inside a preference, so it needs a second parse of its
  // own.
  auto record = nlohmann::json::parse(prefs["string"]["Json"].get<std::string>());
  EXPECT_EQ(record["Level"], 1);
  EXPECT_EQ(record["Coins"], 0);
  EXPECT_EQ(record["playerName"], "Player");
  // Just the length of the hash is checked, which leaves its value free to change with the record.
  EXPECT_EQ(record["hashOfSaveData"].get<std::string>().size(), 64u);

  // The same text reached the disk before the process ended.
  std::ifstream file(data / "prefs.json");
  auto onDisk = nlohmann::json::parse(file);
  // Comparing the stored text itself, not the parsed record, also catches a difference in
  // formatting or key order.
  EXPECT_EQ(onDisk["string"]["Json"], prefs["string"]["Json"]);
}

TEST(SessionTest, AdsSessionShowsAnInterstitialPaysAVideoAndPrintsTheRevenueLines) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "ads.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;

  // Counts the revenue lines by ad type. A type that never appeared reads as 0 below, and a
  // payment reported twice would read as 2, so both mistakes fail.
  std::map<std::string, int> byFormat;
  std::istringstream lines(session.out);
  for (std::string line; std::getline(lines, line);) {
    // Each line of output is a JSON document of its own here, unlike the sessions that print a
    // single record.
    const auto record = nlohmann::json::parse(line);
    ASSERT_EQ(record["kind"], "ad_revenue") << line;
    EXPECT_EQ(record["name"], "af_ad_revenue");
    ++byFormat[record["parameters"]["ad_type"].get<std::string>()];
  }
  EXPECT_EQ(byFormat["interstitial"], 1) << session.out;
  EXPECT_EQ(byFormat["rewarded"], 1) << session.out;
}

TEST(SessionTest, CareerLevelOnePlaysThroughTheTutorialAndPaysTheDoubledCoins) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "career_level_1.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  EXPECT_THAT(session.err, ::testing::HasSubstr("CarrerMode_level_1complete__complete"));

  // The record printed on the completion panel: the level is done, the next
  // one open, and the balance is the doubled pick-ups plus the level reward.
  const auto record = nlohmann::json::parse(session.out);
  EXPECT_EQ(record["Level"], 2);
  // The list starts at 0, so its first entry is level 1.
  EXPECT_EQ(record["LevelCompleted"][0], true);
  EXPECT_EQ(record["Coins"], 2300);
}

TEST(SessionTest, TheMenusLeadIntoCareerLevelOneAndThePauseMenuBackToTheMainMenu) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "menu_flow.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  // Each menu on the way logged its arrival, and the level started.
  std::size_t at = 0;
  // The search resumes from the last match, so the steps must appear in this order. The second
  // "mainmenustarted" is looked for after the level's start and cannot match the first visit to
  // the menu.
  for (const char* step : {"mainmenustarted", "playerselectionstart_", "levelselection_started",
                           "CarrerMode__selected", "CarrerMode_level_1start", "mainmenustarted"}) {
    at = session.err.find(step, at);
    ASSERT_NE(at, std::string::npos) << step << " in order";
  }
  // Back from gameplay the main menu asks for its interstitial (shown or not
  // filled); back from a menu's back button it would not.
  const std::string afterReturn = session.err.substr(at);
  EXPECT_TRUE(afterReturn.find("Interstial") != std::string::npos ||
              afterReturn.find("Interstitial Not Available") != std::string::npos)
      << afterReturn;
}

TEST(SessionTest, TheBackKeyClosesAsksToQuitStepsBackAndPausesALevel) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "back_key.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  // What each press of the back key pressed, in order.
  std::size_t at = 0;
  // The keys close a panel, open the quit dialogue, refuse it, step back a menu, pause the level
  // and resume it. Each search starts at the previous match, so a press out of order fails.
  for (const char* pressed :
       {"ProfilePanel/Window/CloseButton", "Menu/ExitButton", "ExitDialogue/Window/No",
        "PlayerUI/BackBtn", "Buttons/Pause", "PauseMenu/Resume"}) {
    at = session.out.find(std::string("back: Canvas/") + pressed, at);
    ASSERT_NE(at, std::string::npos) << pressed << " in order";
  }
}

TEST(SessionTest, AParkingLevelLostOnAConeIsRevivedForAnAdAndCompleted) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "parking_revive.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  EXPECT_THAT(session.err,
              ::testing::HasSubstr("Rewarded interstitial ad full screen content opened"));
  // The failure event must be absent from the whole log: a level that failed first and was
  // completed on a retry would still pass the next check.
  EXPECT_THAT(session.err, ::testing::Not(::testing::HasSubstr("ParkingMode_level_1_fail")))
      << "the revive kept the level from failing";
  EXPECT_THAT(session.err, ::testing::HasSubstr("ParkingMode_level_1complete"));
  // The session prints the record once, as the only text on standard output.
  const auto record = nlohmann::json::parse(session.out);
  EXPECT_EQ(record["LevelMode4"], 2) << "parking level 2 is open";
}

TEST(SessionTest, TheOpenWorldPaysATimeTrialAndSellsAFullTank) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "open_world.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  EXPECT_THAT(session.err, ::testing::HasSubstr("TimeTrial_Challange__Accepted"));
  EXPECT_THAT(session.err, ::testing::HasSubstr("TimeTrial_Challange___Completed"));
  // The reward of 500 less the station's price of 200, saved.
  const auto record = nlohmann::json::parse(session.out);
  EXPECT_EQ(record["Coins"], 300);
}

TEST(SessionTest, TheGaragesAndTheOfferPutThePlayerInAnotherVehicle) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "garage.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  const auto record = nlohmann::json::parse(session.out);
  EXPECT_EQ(record["players"][9]["Locked"], true) << "the vehicle tried for a video stays locked";
}

// Twenty minutes of a new player's play (menus, five levels with a pause, a
// restart and a lost run, idle time in the menus): no two interstitials come
// closer than the bundled capping time, and they stay few.
TEST(SessionTest, TwentyMinutesOfPlayKeepTheInterstitialsTheCappingTimeApart) {
  std::ifstream config(std::string(OFFROAD_SOURCE_DIR) + "/assets/config/placement_config.json");
  const double cap = nlohmann::json::parse(config)["InterstitialCapTime"].get<double>();
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "twenty_minutes.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;

  struct Show {
    double shown, closed;
  };
  std::vector<Show> interstitials;
  std::istringstream lines(session.out);
  for (std::string line; std::getline(lines, line);) {
    const auto show = nlohmann::json::parse(line);
    if (show["format"] != "interstitial") continue;
    interstitials.push_back({show["shown"].get<double>(), show["closed"].get<double>()});
  }
  std::sort(interstitials.begin(), interstitials.end(),
            [](const Show& a, const Show& b) { return a.shown < b.shown; });
  ASSERT_GE(interstitials.size(), 3u) << session.out;
  for (std::size_t i = 1; i < interstitials.size(); ++i) {
    EXPECT_GE(interstitials[i].shown - interstitials[i - 1].closed, cap)
        << "interstitial " << i << " at " << interstitials[i].shown << " s\n"
        << session.out;
  }
  // A player was not asked to watch one every other minute.
  EXPECT_LT(interstitials.size(), 8u) << session.out;
}

// Every screen of a first start, the windows of the menus and a level's
// panels: no two texts are drawn over each other at 1280x720 or 800x600.
TEST(SessionTest, NoScreenDrawsTextsOverEachOther) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "screens.txt");
  EXPECT_EQ(session.exitCode, 0) << session.err;
}

TEST(SessionTest, DrawLineLevelOneIsSolvedFromTheMenusPaysDoubleForTheAdAndLevelTwoFails) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "drawline_level_1.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  // The draw-line events name the level index plus one, spelled as the game spells them.
  EXPECT_THAT(session.err, ::testing::HasSubstr("drawline_mode_level_started2__2"));
  EXPECT_THAT(session.err, ::testing::HasSubstr("drawLine_mode_level_complete2__2"));
  EXPECT_THAT(session.err, ::testing::HasSubstr("drawline_mode_level_started3__3"));
  EXPECT_THAT(session.err, ::testing::HasSubstr("drawLine_mode_level_failed3__3"));
  const auto record = nlohmann::json::parse(session.out);
  EXPECT_EQ(record["Coins"], 400) << "200 for level 1, doubled by the rewarded interstitial";
  EXPECT_EQ(record["LevelDrawLine"], 2);
  EXPECT_EQ(record["LevelDrawLineCompleted"][0], true);
}

// Five career levels in a row on a first start, with a paint paid for and
// kept through the picker's X, the first level's coins doubled (the button
// goes once it has paid, which the script checks), the R key's resets (the
// third asks for a video) and Next from level to level.
TEST(SessionTest, FiveLevelsInARowWithDoublingPaintAndResetsKeepEverythingEarned) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "five_levels.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  const auto prefs = nlohmann::json::parse(session.out);
  const auto record = nlohmann::json::parse(prefs["string"]["Json"].get<std::string>());
  EXPECT_EQ(record["Level"], 6);
  for (int level = 0; level < 5; ++level) EXPECT_EQ(record["LevelCompleted"][level], true) << level;
  EXPECT_EQ(record["LevelCompleted"][5], false);
  const int coins = record["Coins"].get<int>();
  EXPECT_GE(coins, 5 * 500) << "five level rewards at least";
  EXPECT_LT(coins, 100000) << "doubled once, not again and again";
  // The paint paid for is worn and kept, not the factory red.
  EXPECT_EQ(record["isReset1"], false);
  const std::string paint = prefs["string"]["FCP_sc_FCPExamplePrimarya"].get<std::string>();
  EXPECT_EQ(paint.size(), 9u);
  EXPECT_NE(paint, "#D9261AFF");
}

}  // namespace
