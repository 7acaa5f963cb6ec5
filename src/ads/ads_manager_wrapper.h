#pragma once
// The game's one component around the mediation ad SDK (services/mediation_sdk.h).
//
// It initialises the SDK once per process, keeps an interstitial, a rewarded
// ad and an app-open ad loaded, shows the banner and the medium rectangle,
// holds interstitials back for InterstitialCapTime seconds of real time after
// one closes, shows the app-open ad at start-up (from the second run on) and
// when the app comes back from the background, and reports ad revenue to
// analytics and attribution.
//
// The SDK's notification handlers only set flags, start loads and log. A
// reward is handed to the game from update(), on the main thread, in a frame
// after the reward notification, and at most once per show, whether the
// reward arrives before or after the ad's close.
//
// The one wrapper lives on a survivor object; a wrapper created by a later
// scene destroys its own object. Handlers registered with the SDK hold a weak
// reference, so they do nothing once the wrapper is gone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ads/ads_types.h"
#include "config/ad_placeholders.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "services/ad_network.h"

namespace services {
class MediationSdk;
}

namespace ads {

class AdsManagerWrapper : public engine::Behaviour<AdsManagerWrapper> {
 public:
  using Clock = std::chrono::system_clock;

  // The live wrapper; empty until the first one awakes.
  static inline engine::EngineRef<AdsManagerWrapper> Instance;
  // Reference time of the resume app-open delay (UTC); starts at the earliest time.
  static inline engine::EngineValue<Clock::time_point> Time1ForAds{Clock::time_point::min()};
  // Seconds after Time1ForAds before a return from the background shows an app-open ad.
  static constexpr double kResumeAppOpenDelaySeconds = 30.0;
  // Where the wrapper's app-open requests go; empty: the ad facade's
  // ShowAppOpen, which checks the placement's flag. Tests put a recorder here.
  static inline engine::EngineValue<std::function<void(config::AD_Placeholders)>> requestAppOpen;

  // Scene settings.
  AdsType adType = AdsType::LiveAds;
  std::string SdkKey;
  std::string InterID;
  std::string RewardedID;
  std::string BannerID;
  std::string RectBannerID;
  std::string AppOpenID;
  engine::Ref<engine::Text> _log;
  bool useNoInternetPopup = false;
  engine::Ref<engine::GameObject> BannerBar;
  engine::Ref<engine::GameObject> mREC_bannerBar;
  engine::Ref<engine::GameObject> NoInternetPanel;

  // Run-time state.
  bool InitSucceded = false;
  std::function<void()> RewardHandle;
  bool isRewarded = false;
  bool AdShown = false;
  int CappingTime = 0;
  bool isInterstitialShow = true;
  bool AppOpenLoaded = false;
  bool BannerShown = false;

  // The two fixed waits of the connection routine (game time).
  const engine::WaitSeconds shortWait{0.2};
  const engine::WaitSeconds longWait{0.6};

  AdsManagerWrapper();

  void awake() override;
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override;
  void onDestroy() override;

  // --- Called by the ad facade ---
  void LoadInterstitial();
  bool isInterStitialAvailable() const;
  void ShowInterstitial();
  void LoadRewardedAd();
  bool IsRewardedVideoAvailable() const;
  void ShowRewardedVideo(std::function<void()> _Reward, const std::string& placement = "");
  void ShowBanner(services::AdPosition pos = services::AdPosition::BottomCenter);
  void HideBanner();
  void ShowRectBanner(services::AdPosition pos = services::AdPosition::BottomLeft);
  void HideRectBanner();
  void ShowAppOpen();
  bool isAppOpenReady() const;
  void CheckNetworkConnection();

  // --- Bound to scene controls ---
  void CheckInternetConnectivity();
  void ShowPanel(engine::GameObject* Panel);
  void HidePanel(engine::GameObject* Panel);
  void InitializedMaxMediation();

  // Starts the SDK unless it already reported initialisation.
  void InitializeMax();
  // Writes `text` to the log and, when set, into the `_log` label.
  void Log(std::string_view text);

 private:
  services::MediationSdk* sdk() const;
  void OnInitialized();
  void RegisterNotifications(services::MediationSdk& sdk);
  void OnRevenuePaid(const services::AdInfo& info);
  void OnInterstitialHidden();
  void OnRewardedHidden();
  void AskForAppOpen(config::AD_Placeholders placement);
  static void AnalyticsEvent(std::string_view name);
  bool IsOnline() const;

  engine::Routine StartCappingTime();
  engine::Routine ShowAppOpenWhenItIsLoaded();
  engine::Routine ConnectionRoutine();

  bool initHandlerAdded_ = false;
  bool notificationsRegistered_ = false;
  // Frame of the last reward notification; the reward is handed over later.
  std::int64_t rewardFrame_ = -1;
  // Callback of a rewarded show that closed before its reward notification;
  // run if that reward still arrives, dropped when the next show starts.
  std::function<void()> closedShowReward_;
  engine::RoutineHandle capping_;
  engine::RoutineHandle connection_;
};

}  // namespace ads
