/*
 * Reads the ad-unit settings and builds the objects that carry the ad components, plus two canvas
 * pieces: the no-internet panel and the idle-ad countdown. Loading yields either checked settings
 * or empty identifiers, so buildAdObjects can copy them without testing them again. The builders
 * create the objects first and then store references to them in the component that will show and
 * hide them. Those visible parts start inactive.
 */
#include "content/ad_objects.h"

#include "ads/ad_screens.h"
#include "ads/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "content/ui_builder.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "services/ad_network.h"

namespace content {

namespace {

// Just under the banners, so the backdrop sits behind them.
constexpr int kBackdropSortingOrder = services::AdNetwork::kBannerSortingOrder - 1;
// Slightly translucent; both banner backdrops share it.
constexpr engine::Color kBackdropColor{0.05f, 0.06f, 0.05f, 0.9f};

// An ad type other than the two is logged (naming the file and member) and becomes "LiveAds".
void checkAdsType(std::string& text, const std::filesystem::path& file, const char* member) {
  // The text is corrected in place, so after loading both ad types hold one of the two known
  // names.
  if (text == "TestAds" || text == "LiveAds") return;
  engine::log::error(file.string() + ": member '" + member +
                     "' must be \"LiveAds\" or \"TestAds\", not \"" + text + "\"; using LiveAds");
  text = "LiveAds";
}

}  // namespace

AdUnitSettings loadAdUnitSettings(const std::filesystem::path& file) {
  AdUnitSettings settings;
  std::string text, error;
  if (engine::readFileBytes(file, text, &error) != engine::ReadStatus::Ok) {
    // An empty error beside a status other than Ok is reported as a missing file.
    engine::log::error(file.string() + ": cannot be read (" + (error.empty() ? "missing" : error) +
                       "); no ad units are set, so no ads load");
    return settings;
  }
  if (!engine::readJsonText(text, settings, &error)) {
    engine::log::error(file.string() + ": " + error + "; no ad units are set, so no ads load");
    // Returns a fresh object instead of settings, so that nothing a failed parse may have stored
    // gets through.
    return AdUnitSettings{};
  }
  checkAdsType(settings.mediation.adType, file, "mediation.adType");
  checkAdsType(settings.direct.AdsType, file, "direct.AdsType");
  return settings;
}

void buildAdObjects(engine::Scene& scene, const AdUnitSettings& settings) {
  // The mediation wrapper; its object is a canvas for the two banner backdrops.
  engine::GameObject& mediationObject =
      makeCanvas(scene, "AdsManagerWrapper", kBackdropSortingOrder);
  auto& mediation = mediationObject.addComponent<ads::AdsManagerWrapper>();
  const MediationAdUnits& units = settings.mediation;
  // The text has been narrowed to two names by checkAdsType; settings built elsewhere with another
  // name also end up as LiveAds.
  mediation.adType = units.adType == "TestAds" ? ads::AdsType::TestAds : ads::AdsType::LiveAds;
  mediation.SdkKey = units.SdkKey;
  mediation.InterID = units.InterID;
  mediation.RewardedID = units.RewardedID;
  mediation.BannerID = units.BannerID;
  mediation.RectBannerID = units.RectBannerID;
  mediation.AppOpenID = units.AppOpenID;
  const engine::Vec2 banner = services::adPanelSize(services::AdFormat::Banner);
  // Positions count from the screen centre, so this puts the bar's centre half a banner above the
  // bottom edge. With a banner 100 high on a screen 1080 high it is (100 - 1080) / 2 = -490. The
  // extra 10 of height shows as 5 above and 5 below the banner.
  engine::GameObject& bannerBar =
      makePanel(mediationObject, "BannerBar", {0, (banner.y - engine::kReferenceScreenSize.y) / 2},
                {engine::kReferenceScreenSize.x, banner.y + 10}, false);
  bannerBar.addComponent<engine::Image>().color = kBackdropColor;
  mediation.BannerBar = &bannerBar;
  const engine::Vec2 rect = services::adPanelSize(services::AdFormat::MRec);
  // Takes the same offset the network uses for a bottom-left ad of this format, so the backdrop
  // stays centred on the ad and shows a rim of 5 on each side.
  engine::GameObject& rectBar =
      makePanel(mediationObject, "MRecBannerBar",
                services::adPanelOffset(services::AdFormat::MRec, services::AdPosition::BottomLeft),
                {rect.x + 10, rect.y + 10}, false);
  rectBar.addComponent<engine::Image>().color = kBackdropColor;
  mediation.mREC_bannerBar = &rectBar;

  // The direct network's wrapper, its controllers and the rewarded-interstitial manager.
  engine::GameObject& directObject = scene.createObject("AdmobManagerWrapper");
  ads::addDirectNetworkComponents(directObject, settings.direct);
}

engine::GameObject& buildNoInternetPanel(engine::GameObject& canvas) {
  // The checker sits on an empty object beside the panel, not on it, so that hiding the panel does
  // not deactivate the component that has to show it again.
  engine::GameObject& holder = makePanel(canvas, "InternetCheck", {0, 0}, {0, 0});
  auto& check = holder.addComponent<ads::CheckInternet>();
  engine::GameObject& panel = makePanel(canvas, "NoInternetPanel", {0, 0}, {1000, 520}, false);
  panel.addComponent<engine::Image>().color = {0.1f, 0.05f, 0.05f, 0.95f};
  makeText(panel, "Title", "No Internet", {0, 160}, {900, 100}, 64);
  makeText(panel, "Message", "Connect to the internet to keep playing with all features.", {0, 20},
           {900, 140}, 38);
  // The click is bound by operation name, so the text must match an operation of CheckInternet.
  engine::Button& cross =
      makeButton(panel, "CrossBtn", "X", {440, 200}, {100, 100}, check, "CloseNoInternetPanel");
  check.InternetPanel = &panel;
  check.CrossBtn = &cross.gameObject();
  return panel;
}

engine::GameObject& buildInteractiveAdOverlay(engine::GameObject& canvas) {
  // As with the internet check, the component lives outside the overlay it controls and stays
  // active while the overlay is hidden.
  engine::GameObject& holder = makePanel(canvas, "InteractiveAd", {0, 0}, {0, 0});
  auto& idleAd = holder.addComponent<ads::InteractiveAd>();
  engine::GameObject& overlay = makePanel(canvas, "AdCountdown", {0, 0}, {640, 320}, false);
  overlay.addComponent<engine::Image>().color = {0.05f, 0.05f, 0.05f, 0.85f};
  makeText(overlay, "Message", "Ad starting in", {0, 90}, {600, 70}, 40);
  engine::GameObject& fill = makePanel(overlay, "Fill", {0, -110}, {560, 24});
  auto& fillImage = fill.addComponent<engine::Image>();
  // A Filled image can be drawn in part, which lets the bar show how much of the countdown is
  // left.
  fillImage.type = engine::ImageType::Filled;
  fillImage.color = {0.95f, 0.75f, 0.2f, 1};
  idleAd.canv = &overlay;
  // Starts empty; the number is for the component to write, through this reference.
  idleAd.counterText = &makeText(overlay, "Counter", "", {0, -10}, {300, 120}, 96);
  idleAd.fillImage = &fillImage;
  return overlay;
}

}  // namespace content
