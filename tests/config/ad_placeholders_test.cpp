/*
 * Checks that the ad configuration keys and their names map to each other one to one. The tests
 * walk the full list of keys through toString and parseAdPlaceholder, then pin some exact
 * spellings, then try names that must be refused.
 */
#include "config/ad_placeholders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace config {
namespace {

TEST(AdPlaceholdersTest, EveryValueReadsBackFromItsName) {
  std::set<std::string_view> names;
  for (const AD_Placeholders key : kAllAdPlaceholders) {
    const std::string_view name = toString(key);
    // The set refuses a name it already holds, so two keys sharing one name are caught here.
    EXPECT_TRUE(names.insert(name).second) << "repeated " << name;
    EXPECT_EQ(parseAdPlaceholder(name), key) << name;
  }
  // 33 settings, 28 placement flags besides InteractiveAd and
  // ShowOpenWorldInGameAd, and 13 keys kept but unread.
  EXPECT_EQ(names.size(), 74u);
}

TEST(AdPlaceholdersTest, NamesAreTheKeysExactlyAsStored) {
  // Odd spellings such as useAdomobBanner are the stored keys; correcting one would cut it off
  // from its saved value.
  const std::pair<AD_Placeholders, const char*> keys[] = {
      {AD_Placeholders::HideAllAds, "HideAllAds"},
      {AD_Placeholders::canShowRewarded, "canShowRewarded"},
      {AD_Placeholders::useAdmobAppOpen, "useAdmobAppOpen"},
      {AD_Placeholders::IsUpdateVersionpanel, "IsUpdateVersionpanel"},
      {AD_Placeholders::DailyrewardClose, "DailyrewardClose"},
      {AD_Placeholders::useAdomobBanner, "useAdomobBanner"},
      {AD_Placeholders::OpenWorldMode, "OpenWorldMode"},
  };
  for (const auto& [key, name] : keys) EXPECT_EQ(toString(key), name);
}

TEST(AdPlaceholdersTest, UnknownAndDifferentlyCasedNamesAreNotKeys) {
  // Matching is exact: a changed case, a trailing space or an empty name gives no key.
  for (const char* name : {"", "hideallads", "HideAllAds ", "Placement", "UseAdmobAppOpen"}) {
    EXPECT_FALSE(parseAdPlaceholder(name)) << name;
  }
}

}  // namespace
}  // namespace config
