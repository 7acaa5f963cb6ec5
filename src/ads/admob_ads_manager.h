#pragma once
// Runs the direct network's rewarded interstitials: one ad at a time through
// Idle -> IsLoading -> IsLoaded (or Idle on a failed load) -> IsShowing ->
// Idle (closed, or after a delivered reward) or IsLoaded (failed to open).
// When the ad shows, exactly one of the reward callback (0.1 s of real time
// after the reward) and the skip callback (0.2 s after a close without reward
// or a failure to open) runs; 0.2 s after a delivery whatever is still
// pending is dropped.

#include <functional>
#include <memory>
#include <string>

#include "ads/ads_types.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "services/direct_ad_sdk.h"

namespace ads {

class AdmobAdsManager : public engine::Behaviour<AdmobAdsManager> {
 public:
  // The registered manager.
  static inline engine::EngineRef<AdmobAdsManager> instance;
  static inline engine::EngineValue<std::function<void()>> onRewardedInterstitialCompleteAction;
  static inline engine::EngineValue<std::function<void()>> onRewardedInterstitialSkipAction;

  // The registered manager, else one found in the loaded scenes (which is
  // then registered and kept through scene loads), else nullptr.
  static AdmobAdsManager* Instance();

  // Settings.
  ads::AdsType AdsType = ads::AdsType::LiveAds;
  std::string admobRewardedInterstitialId;
  // The network's public sample unit, used with TestAds.
  std::string testRewardedInterstitialId;

  // Run-time state.
  std::string rewardedInterstitialId;
  std::shared_ptr<services::DirectFullScreenAd> rewardedInterstitialView;
  AdsViewState rewardedInterstitialViewState = AdsViewState::Idle;
  bool isAdmobInitialized = false;
  int rewardedInterFailedCount = 0;
  bool rewardedInterLoadFailed = false;
  bool isRewardedInterstitialGranted = false;

  AdmobAdsManager();

  void awake() override;
  void start() override;
  void onDestroy() override;

  void InitializeAds();
  void RequestAdmobRewardedInterstitial();
  void ShowRewardedInterstitialAd(std::function<void()> RewardFuction,
                                  std::function<void()> skipFunction,
                                  std::function<void()> ClaimBtnFunction = {});
  bool IsRewardedInterstitialAdReady() const;
  // Waits 0.2 s of real time, then requests when the store allows it.
  engine::Routine RequestAdmobAds();

  // Real seconds from the reward to the reward callback, and from a close
  // without reward (or a failure to open) to the skip callback; the skip
  // delay is also how long a delivery leaves the other callback pending.
  static constexpr double kRewardDelaySeconds = 0.1;
  static constexpr double kSkipDelaySeconds = 0.2;
  // Game seconds before the next request: after a show that found nothing
  // loaded, and after a delivered reward.
  static constexpr double kRetryDelaySeconds = 0.2;
  static constexpr double kNextRequestDelaySeconds = 0.5;
  // Failed loads from which rewardedInterLoadFailed is set.
  static constexpr int kFailedLoadsMark = 4;

 private:
  void RegisterEventHandlers(services::DirectFullScreenAd& ad);
  bool IsOnline() const;
  engine::Routine RewardedInterstitialCompleteAction(double delaySeconds);
  engine::Routine RewardedInterstitialSkipAction(double delaySeconds);
  engine::Routine ClearRewardedInterstitialActions(double delaySeconds);

  // The ad on screen, kept until it reports its close (or failure to open)
  // even when a new request has replaced rewardedInterstitialView meanwhile.
  std::shared_ptr<services::DirectFullScreenAd> shownAd_;
};

}  // namespace ads
