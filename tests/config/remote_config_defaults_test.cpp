/*
 * Checks the bundled remote-config defaults against the keys the game reads, and the loader
 * against damaged files. The key list in this code is the reference: the defaults must match it in
 * names, types and number, and the bundled placement document must then match the defaults in
 * names and values. A key added to the game therefore has to be added to the list and both files
 * together. The damaged files are written to a temporary folder, and each must give a log line and
 * the right number of surviving entries.
 */
#include "config/remote_config_defaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "config/install_services.h"
#include "content/game_content.h"
#include "engine/log.h"
#include "engine/storage/temp_folder.h"
#include "services/service_test_support.h"

namespace config {
namespace {

using engine::LogCapture;
using ::testing::HasSubstr;
using Type = RemoteConfigVariableType;

std::filesystem::path bundled(const char* name) { return content::assetsDir() / "config" / name; }

// Returns the first match because the loader keeps repeated keys as separate entries. The pointer
// leads into the caller's defaults, so it must not outlive them; a key that is not found gives
// null.
const RemoteConfigVariable* firstEntry(const RemoteConfigDefaults& defaults, AD_Placeholders key) {
  for (const auto& entry : defaults.entries) {
    if (entry.placeholderName == key) return &entry;
  }
  return nullptr;
}

// Every key the game reads, with the type of the getter that reads it.
const std::vector<std::pair<AD_Placeholders, Type>>& keysTheGameReads() {
  using K = AD_Placeholders;
  // Built once, on first use, by a lambda that is called on the spot. The list can then be
  // constant although it is filled in two steps, and returning a reference to it stays valid
  // between tests.
  static const std::vector<std::pair<AD_Placeholders, Type>> keys = [] {
    std::vector<std::pair<AD_Placeholders, Type>> list = {
        {K::InterstitialCapTime, Type::IntegerType}, {K::InteractiveAdIdleTime, Type::IntegerType},
        {K::OpenWorldAdTimer, Type::IntegerType},    {K::RateUsLevel, Type::IntegerType},
        {K::OpenWorldRateUsTime, Type::IntegerType}, {K::CareerMode, Type::IntegerType},
        {K::CargoMode, Type::IntegerType},           {K::ParkingMode, Type::IntegerType},
        {K::StuntMode, Type::IntegerType},           {K::RandomJeepTime, Type::FloatType},
        {K::CurrentVersion, Type::FloatType},
    };
    // These keys all share one type, so they are listed by name and paired with BoolType in the
    // loop. A key of another type belongs in the initial list above.
    for (const K key : {K::HideAllAds,
                        K::BannerShow,
                        K::AdaptiveBanner,
                        K::AppOpen,
                        K::CanShowInterstitial,
                        K::canShowRewarded,
                        K::RewardedInterstitial,
                        K::IsRewardedInterstitial,
                        K::UseAdmobInterstitial,
                        K::UseAdmobRewarded,
                        K::UseAdmobBanner,
                        K::useAdmobAdaptive,
                        K::useAdmobAppOpen,
                        K::IsNoInternetPanel,
                        K::IsInternetPanelFlexible,
                        K::InteractiveAd,
                        K::ShowOpenWorldInGameAd,
                        K::Revive,
                        K::IsRewardedJeepsTopBtn,
                        K::IsGarageBtn,
                        K::IsRepairBtn,
                        K::IsUpdateVersionpanel,
                        K::MainMenu,
                        K::ModeSelection,
                        K::LevelSelection,
                        K::PlayerSelection,
                        K::Gameplay,
                        K::OnPause,
                        K::OnComplete,
                        K::OnFailed,
                        K::AppOpenResume,
                        K::OpenAppOnStart,
                        K::StoreButton,
                        K::AchievementButton,
                        K::SettingsButton,
                        K::DailyReward,
                        K::StoreClose,
                        K::SettingClose,
                        K::DailyrewardClose,
                        K::ExitOpen,
                        K::ExitClose,
                        K::AchievementClose,
                        K::ModeSelectionBack,
                        K::LevelSelectionBack,
                        K::PlayerSelectionBack,
                        K::GamePlayMenu,
                        K::GamePlayNext,
                        K::GamePlayRestart,
                        K::Customize,
                        K::CustomizeBack}) {
      list.emplace_back(key, Type::BoolType);
    }
    return list;
  }();
  return keys;
}

TEST(BundledDefaultsTest, HoldAnEntryOfTheRightTypeForEveryKeyTheGameReads) {
  LogCapture capture;
  const RemoteConfigDefaults defaults =
      loadRemoteConfigDefaults(bundled(kRemoteConfigDefaultsFile));
  // A zero problem count and an empty log are both required, so even a complaint that is logged
  // without being counted fails the test.
  EXPECT_EQ(defaults.problems, 0);
  EXPECT_TRUE(capture.lines().empty());
  for (const auto& [key, type] : keysTheGameReads()) {
    const RemoteConfigVariable* entry = firstEntry(defaults, key);
    // Stops the test at a missing key, naming it, because the next check reads through the
    // pointer.
    ASSERT_NE(entry, nullptr) << toString(key);
    EXPECT_EQ(entry->variableType, type) << toString(key);
  }
  // The list has no repeated keys and each was found above, so equal sizes mean that the defaults
  // hold no extra and no duplicate entries.
  EXPECT_EQ(defaults.entries.size(), keysTheGameReads().size());
}

TEST(BundledDefaultsTest, MakeAGameWithAdsOnAndTheButtonsShown) {
  const RemoteConfigDefaults defaults =
      loadRemoteConfigDefaults(bundled(kRemoteConfigDefaultsFile));
  // Both helpers read through the pointer without a null check, so use them for keys that the
  // defaults are known to hold. The test above is the one that reports a missing key properly.
  auto boolOf = [&](AD_Placeholders key) { return firstEntry(defaults, key)->boolValue; };
  auto intOf = [&](AD_Placeholders key) { return firstEntry(defaults, key)->integerValue; };
  using K = AD_Placeholders;
  EXPECT_FALSE(boolOf(K::HideAllAds));
  EXPECT_TRUE(boolOf(K::CanShowInterstitial));
  EXPECT_TRUE(boolOf(K::canShowRewarded));
  EXPECT_EQ(intOf(K::InterstitialCapTime), 90);
  EXPECT_TRUE(boolOf(K::IsGarageBtn));
  EXPECT_TRUE(boolOf(K::IsRepairBtn));
  EXPECT_EQ(intOf(K::RateUsLevel), 3);
  // The four modes have the consecutive values 0 to 3, so a change to one of them can make two
  // modes share a value.
  EXPECT_EQ(intOf(K::CareerMode), 0);
  EXPECT_EQ(intOf(K::CargoMode), 1);
  EXPECT_EQ(intOf(K::ParkingMode), 2);
  EXPECT_EQ(intOf(K::StuntMode), 3);
  EXPECT_FALSE(defaults.experiments.RewardedJeepsABTest);
}

// The bundled document is what an offline first run applies: it must say
// the same as the defaults, key for key.
TEST(BundledDefaultsTest, TheBundledDocumentMatchesTheDefaults) {
  const RemoteConfigDefaults defaults =
      loadRemoteConfigDefaults(bundled(kRemoteConfigDefaultsFile));
  const auto document =
      nlohmann::json::parse(services::test::readText(bundled(kBundledPlacementConfig)));
  ASSERT_TRUE(document.is_object());
  // Together with the check for each key in the loop, the equal size shows that the document has
  // no key which the defaults lack.
  EXPECT_EQ(document.size(), defaults.entries.size());
  for (const RemoteConfigVariable& entry : defaults.entries) {
    const std::string key(toString(entry.placeholderName));
    ASSERT_TRUE(document.contains(key)) << key;
    const auto& value = document[key];
    // The comparison follows the entry's declared type, because each type keeps its value in a
    // different field.
    switch (entry.variableType) {
      case Type::BoolType:
        EXPECT_EQ(value, nlohmann::json(entry.boolValue)) << key;
        break;
      case Type::IntegerType:
        // The type is checked separately since the JSON library compares numbers by value: 90.0
        // would equal 90, yet it is not an integer in the document.
        EXPECT_TRUE(value.is_number_integer()) << key;
        EXPECT_EQ(value, nlohmann::json(entry.integerValue)) << key;
        break;
      case Type::FloatType:
        // A whole number such as 12 is accepted for a float key. The value is then compared with a
        // small tolerance, as the document's decimal text is narrowed to float.
        EXPECT_TRUE(value.is_number()) << key;
        EXPECT_FLOAT_EQ(value.get<float>(), entry.floatValue) << key;
        break;
      case Type::StringType:
        EXPECT_EQ(value, nlohmann::json(entry.stringValue)) << key;
        break;
    }
  }
  const auto experiments =
      nlohmann::json::parse(services::test::readText(bundled(kBundledExperimentConfig)));
  // Compares whole objects, so an extra or missing experiment fails too, while the order of the
  // members makes no difference.
  EXPECT_EQ(experiments, nlohmann::json::parse(R"({"RewardedJeepsABTest": false,
      "GarageABTest": false, "RepairJeepABTest": false})"));
}

// The last field is the number of entries that should survive loading, which is not zero in each
// row, because one bad entry does not discard its neighbours.
struct BadDefaults {
  const char* name;
  const char* text;  // nullptr: no file
  const char* logged;
  std::size_t entries;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const BadDefaults& c, std::ostream* os) { *os << c.name; }

class BadDefaultsTest : public ::testing::TestWithParam<BadDefaults> {
 protected:
  engine::test_support::TempFolder folder;
};

TEST_P(BadDefaultsTest, AreLoggedNamingTheEntryAndSkipped) {
  const BadDefaults& c = GetParam();
  const auto file = folder.path() / kRemoteConfigDefaultsFile;
  // Without text no file is written, so the loader meets a path that does not exist.
  if (c.text) services::test::writeText(file, c.text);
  LogCapture capture;
  const RemoteConfigDefaults defaults = loadRemoteConfigDefaults(file);
  EXPECT_EQ(defaults.entries.size(), c.entries);
  // At least one problem rather than exactly one, so a file whose single mistake leads to several
  // complaints still passes.
  EXPECT_GE(defaults.problems, 1);
  // On failure the first captured line is printed to show what was logged instead; the check for
  // an empty capture keeps front() from being called on nothing.
  EXPECT_TRUE(capture.contains(file.string() + ": " + c.logged, engine::LogLevel::Error))
      << (capture.lines().empty() ? "" : capture.lines().front().text);
}

constexpr const char* kGood =
    R"({"placeholderName": "BannerShow", "variableType": "BoolType", "value": true})";

// Most messages carry the entry's index, counted from 0, and its key. In "one_bad_among_good"
// entry 0 is kept and entry 1 reported, which leaves 1. "repeated_key" is reported but not
// removed, so 2 remain. The 3000000000 in "integer_too_large" is a valid JSON integer but lies
// above 2147483647, the largest 32-bit signed value. A mistake among the experiments is named by
// its dotted path instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDefaultsTest,
    ::testing::Values(
        BadDefaults{"missing", nullptr, "cannot be read", 0},
        BadDefaults{"not_json", "{entries: []}", "not a JSON object", 0},
        BadDefaults{"entries_not_array", R"({"entries": {}})", "member 'entries' must be an array",
                    0},
        BadDefaults{"unknown_key",
                    R"({"entries": [{"placeholderName": "NoSuchKey", "variableType": "BoolType",
                        "value": true}]})",
                    "entry 0 ('NoSuchKey'): unknown key", 0},
        BadDefaults{"unknown_type",
                    R"({"entries": [{"placeholderName": "BannerShow", "variableType": "Bool",
                        "value": true}]})",
                    "entry 0 ('BannerShow'): member 'variableType'", 0},
        BadDefaults{
            "value_of_the_wrong_type",
            R"({"entries": [{"placeholderName": "InterstitialCapTime",
                        "variableType": "IntegerType", "value": "30"}]})",
            "entry 0 ('InterstitialCapTime'): member 'value': expected integer, found string", 0},
        BadDefaults{"integer_too_large",
                    R"({"entries": [{"placeholderName": "InterstitialCapTime",
                        "variableType": "IntegerType", "value": 3000000000}]})",
                    "entry 0 ('InterstitialCapTime'): member 'value': number out of range", 0},
        BadDefaults{"misspelt_member",
                    R"({"entries": [{"placeholderName": "BannerShow", "variableType": "BoolType",
                        "vaule": true}]})",
                    "entry 0 ('BannerShow'): unknown member 'vaule'", 0},
        BadDefaults{
            "one_bad_among_good",
            R"({"entries": [)"
            R"({"placeholderName": "BannerShow", "variableType": "BoolType", "value": true},)"
            R"({"placeholderName": "RandomJeepTime", "variableType": "FloatType",
                        "value": null}]})",
            "entry 1 ('RandomJeepTime'): member 'value': expected number, found null", 1},
        BadDefaults{
            "repeated_key",
            R"({"entries": [)"
            R"({"placeholderName": "BannerShow", "variableType": "BoolType", "value": true},)"
            R"({"placeholderName": "BannerShow", "variableType": "BoolType", "value": false}]})",
            "entry 1 ('BannerShow'): repeats an earlier entry", 2},
        BadDefaults{"bad_experiment", R"({"entries": [], "experiments": {"GarageABTest": 1}})",
                    "member 'experiments.GarageABTest': must be a Boolean", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace config
