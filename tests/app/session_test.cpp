// The game's scripted sessions, run through the real executable.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/storage/temp_folder.h"

namespace {

struct Session {
  int exitCode = -1;
  std::string out, err;
};

Session runSession(const std::filesystem::path& dataDir, const std::string& script) {
  std::filesystem::path out = dataDir.parent_path() / "session.out";
  std::filesystem::path err = dataDir.parent_path() / "session.err";
  std::string command = std::string("'") + OFFROAD_BINARY + "' --headless --data-dir '" +
                        dataDir.string() + "' --script '" + OFFROAD_SOURCE_DIR +
                        "/tests/sessions/" + script + "' > '" + out.string() + "' 2> '" +
                        err.string() + "'";
  int status = std::system(command.c_str());
  auto slurp = [](const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

TEST(SessionTest, FirstStartGoesFromConsentToTheMainMenuAndStoresTheDefaultRecord) {
  engine::test_support::TempFolder folder;
  std::filesystem::path data = folder.path() / "data";
  Session session = runSession(data, "first_start.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  EXPECT_THAT(session.err, ::testing::HasSubstr("New Game Creation Successful --> " +
                                                (data / "SavedGame.json").string()));

  auto prefs = nlohmann::json::parse(session.out);
  EXPECT_EQ(prefs["int"]["IsFirsttime"], 1);
  auto record = nlohmann::json::parse(prefs["string"]["Json"].get<std::string>());
  EXPECT_EQ(record["Level"], 1);
  EXPECT_EQ(record["Coins"], 0);
  EXPECT_EQ(record["playerName"], "Player");
  EXPECT_EQ(record["hashOfSaveData"].get<std::string>().size(), 64u);

  // The same text reached the disk before the process ended.
  std::ifstream file(data / "prefs.json");
  auto onDisk = nlohmann::json::parse(file);
  EXPECT_EQ(onDisk["string"]["Json"], prefs["string"]["Json"]);
}

TEST(SessionTest, AdsSessionShowsAnInterstitialPaysAVideoAndPrintsTheRevenueLines) {
  engine::test_support::TempFolder folder;
  Session session = runSession(folder.path() / "data", "ads.txt");
  ASSERT_EQ(session.exitCode, 0) << session.err;

  std::map<std::string, int> byFormat;
  std::istringstream lines(session.out);
  for (std::string line; std::getline(lines, line);) {
    const auto record = nlohmann::json::parse(line);
    ASSERT_EQ(record["kind"], "ad_revenue") << line;
    EXPECT_EQ(record["name"], "af_ad_revenue");
    ++byFormat[record["parameters"]["ad_type"].get<std::string>()];
  }
  EXPECT_EQ(byFormat["interstitial"], 1) << session.out;
  EXPECT_EQ(byFormat["rewarded"], 1) << session.out;
}

}  // namespace
