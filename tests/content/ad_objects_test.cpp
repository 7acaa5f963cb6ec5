/*
 * Covers the path of ad unit ids from a JSON file to the components that use them. Loading is
 * tried on the bundled file and on small files written to a temporary folder, with the log showing
 * what was refused. The last test hands settings to buildAdObjects, loads the scene and reads the
 * ids back through each wrapper's Instance.
 */
#include "content/ad_objects.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ads/admob_ads_manager.h"
#include "ads/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "content/game_content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/temp_folder.h"

namespace content {
namespace {

class AdObjectsTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) {
    const auto file = folder.path() / "ad_units.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(file) << text;
    return file;
  }
  engine::test_support::TempFolder folder;
  engine::LogCapture logs;
};

TEST_F(AdObjectsTest, BundledUnitsNameEveryFormatOfBothNetworks) {
  const AdUnitSettings settings = loadAdUnitSettings(assetsDir() / kAdUnitsFile);
  EXPECT_FALSE(logs.contains("", engine::LogLevel::Error));
  const std::string ids[] = {
      settings.mediation.SdkKey,
      settings.mediation.InterID,
      settings.mediation.RewardedID,
      settings.mediation.BannerID,
      settings.mediation.RectBannerID,
      settings.mediation.AppOpenID,
      settings.direct.AppOpenId,
      settings.direct.InterstitalID,
      settings.direct.RewardedID,
      settings.direct.RewardedInitID,
      settings.direct.BannerId,
      settings.direct.MRecId,
      settings.direct.admobRewardedInterstitialId,
      settings.direct.testRewardedInterstitialId,
  };
  // Only presence is checked here; the form of an id is not.
  for (const std::string& id : ids) EXPECT_FALSE(id.empty());
}

TEST_F(AdObjectsTest, UnreadableFilesAreLoggedAndLeaveNoUnits) {
  const struct {
    const char* name;
    std::filesystem::path file;
  } cases[] = {
      {"missing", folder.path() / "none.json"},
      {"not json", write("{ mediation: ")},
      {"wrong type", write(R"({"mediation": {"InterID": 7}})")},
  };
  for (const auto& c : cases) {
    // The cases share one capture, so it is cleared to keep an earlier case's lines from
    // satisfying this check.
    logs.clear();
    const AdUnitSettings settings = loadAdUnitSettings(c.file);
    EXPECT_TRUE(logs.contains(c.file.string())) << c.name;
    EXPECT_TRUE(settings.mediation.InterID.empty()) << c.name;
  }
}

// "Demo" is not a known type, so it is logged under its member path and replaced by "LiveAds".
// "TestAds" is known and passes without a line.
TEST_F(AdObjectsTest, UnknownAdTypeIsLoggedAndCountsAsLive) {
  const auto file = write(R"({"mediation": {"adType": "Demo"}, "direct": {"AdsType": "TestAds"}})");
  const AdUnitSettings settings = loadAdUnitSettings(file);
  EXPECT_TRUE(logs.contains("member 'mediation.adType'"));
  EXPECT_FALSE(logs.contains("member 'direct.AdsType'"));
  EXPECT_EQ(settings.mediation.adType, "LiveAds");
  EXPECT_EQ(settings.direct.AdsType, "TestAds");
}

TEST_F(AdObjectsTest, StartUpSceneCarriesBothWrappersWired) {
  engine::Engine game;
  AdUnitSettings settings;
  settings.mediation.InterID = "inter";
  // The two networks get different interstitial ids, so a mix-up between them would show.
  settings.direct.InterstitalID = "direct-inter";
  settings.direct.AdsType = "TestAds";
  // The builder refers to the settings rather than copying them, so they must stay alive while the
  // scene can still be built.
  game.addSceneToBuild("Start", [&](engine::Scene& scene) { buildAdObjects(scene, settings); });
  game.loadFirstScene("Start");
  game.tick(0.02);

  ads::AdsManagerWrapper* mediation = ads::AdsManagerWrapper::Instance.get();
  ASSERT_NE(mediation, nullptr);
  EXPECT_EQ(mediation->InterID, "inter");
  ASSERT_TRUE(mediation->BannerBar);
  // The banner bar must exist but start hidden.
  EXPECT_FALSE(mediation->BannerBar->activeSelf());
  ASSERT_TRUE(mediation->mREC_bannerBar);

  ads::AdmobManagerWrapper* direct = ads::AdmobManagerWrapper::Instance.get();
  ASSERT_NE(direct, nullptr);
  EXPECT_TRUE(direct->AppOpenController && direct->bannerController &&
              direct->MediumRectBannerController && direct->InterstitialController &&
              direct->RewardedVideoController && direct->RewardedInterstitialController);
  EXPECT_EQ(direct->InterstitialController->InterstitalID, "direct-inter");
  ads::AdmobAdsManager* manager = ads::AdmobAdsManager::Instance();
  ASSERT_NE(manager, nullptr);
  // The text "TestAds" from the settings has become the enum value on the manager.
  EXPECT_EQ(manager->AdsType, ads::AdsType::TestAds);

  // Both survive the next scene.
  game.addSceneToBuild("Next", [](engine::Scene&) {});
  // The next scene is empty, so wrappers found after it loads can only be the ones from the
  // start-up scene.
  game.loadScene("Next");
  game.tick(0.02);
  EXPECT_TRUE(ads::AdsManagerWrapper::Instance);
  EXPECT_TRUE(ads::AdmobManagerWrapper::Instance);
}

}  // namespace
}  // namespace content
