#pragma once
// The one door through which screens and gameplay ask for ads.
//
// Every request checks reachability and the remote flags of the
// configuration store, decides whether the placement is switched on, picks
// the network of the format by its flag and hands the request to that
// network's component: AdsManagerWrapper (mediation network) or
// AdmobManagerWrapper's format controllers and AdmobAdsManager (direct
// network). A format is served by one network at a time; when that network
// has nothing ready the request is not passed to the other one. Gates run in
// order and the first that fails ends the request quietly unless a log line
// is named next to it in the .cpp. Main thread only.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "config/ad_placeholders.h"
#include "engine/component.h"
#include "engine/process_state.h"

namespace ads {

class VKT_AdsManager {
 public:
  VKT_AdsManager() = delete;

  // Seconds since the open world's in-game ad last ran; the open world keeps
  // it, the facade never reads it.
  static inline engine::EngineValue<float> AdLapsedTime{0};
  // Real time (seconds) the last direct-network interstitial was shown; -1:
  // none yet. It keeps the next one InterstitialCapTime away.
  static inline engine::EngineValue<double> lastDirectInterstitialAt{-1};

  // Online: reachable through carrier data or a local network.
  static bool IsInternetAvailable();

  static void ShowInterstitial(config::AD_Placeholders sequenceID, bool showAdaptive);
  static bool IsInterstitialLoaded();
  static void LoadInterstaitial();

  static void ShowBanner();
  static void HideBanner();
  // The "adaptive banner" is the medium rectangle, bottom left on both networks.
  static void ShowAdaptiveBanner();
  static void HideAdaptiveBanner();

  static bool IsRewardedVideoAvailable();
  // `rewardedFuction` runs at most once, only after the network reports the
  // reward; never when the ad is closed early, cannot show or is unavailable.
  static void ShowRewardedVideo(std::function<void()> rewardedFuction);
  static void RequestRewardVideo();

  static bool IsRewardedInterstitialAvailable();
  // When the ad shows, exactly one of `rewardedFuction` (0.1 s of real time
  // after the reward) and `SkipFunction` (0.2 s after a close without reward
  // or a failure to open) runs. `claimBtnFunction` is never used.
  static void ShowRewardedInterstitial(std::function<void()> rewardedFuction,
                                       std::function<void()> SkipFunction,
                                       std::function<void()> claimBtnFunction = {});
  static void RequestRewardedInterstitial();

  static void ShowAppOpen(config::AD_Placeholders sequenceID);
  static bool IsAppOpenReady();

  static void CheckNetworkConnection();
};

// Process-wide names used by the ad and analytics code; each text is its own name.
struct MYSTATIC {
#define OFFROAD_MYSTATIC_NAMES(X)  \
  X(INTERSTITIAL)                  \
  X(REWARDED_VIDEO)                \
  X(REWARDED_INTERSTITIAL)         \
  X(LEVEL)                         \
  X(AD_DETAIL)                     \
  X(MAIN_MENU_AD_DETAIL)           \
  X(GAMEPLAY_AD_DETAIL)            \
  X(GAME_SCENE)                    \
  X(MAIN_MENU)                     \
  X(GAMEPLAY)                      \
  X(LOCATION)                      \
  X(SUB_LOCATION)                  \
  X(LEVEL_ID)                      \
  X(AD_TYPE)                       \
  X(AD_NETWORK)                    \
  X(AD_UNIT_IDENTIFIER)            \
  X(NETWORK_PLACEMENT)             \
  X(STORE)                         \
  X(HOME)                          \
  X(SHOP)                          \
  X(INACTIVE_AD)                   \
  X(CAREER_MODE)                   \
  X(CARGO_MODE)                    \
  X(PARKING_MODE)                  \
  X(STUNT_MODE)                    \
  X(OPEN_WORLD_MODE)               \
  X(OPEN_WORLD_MODE_RACING)        \
  X(OPEN_WORLD_MODE_STUNT)         \
  X(OPEN_WORLD_MODE_TIME_TRIAL)    \
  X(OPEN_WORLD_MODE_HIDDEN_FLAG)   \
  X(OPEN_WORLD_MODE_TRANSPORT)     \
  X(OPEN_WORLD_MODE_HUNTING)       \
  X(OPEN_WORLD_MODE_COINS_COLLECT) \
  X(PAUSE_AD)                      \
  X(FAILED_AD)                     \
  X(COMPLETE_AD)                   \
  X(COMPLETE_AD_R)                 \
  X(AD_PLATFORM)                   \
  X(AppLovin)                      \
  X(Admob)
#define OFFROAD_MYSTATIC_CONSTANT(name) static constexpr std::string_view name = #name;
  OFFROAD_MYSTATIC_NAMES(OFFROAD_MYSTATIC_CONSTANT)
#undef OFFROAD_MYSTATIC_CONSTANT
  // All of them, in their order.
  static constexpr std::array all = {
#define OFFROAD_MYSTATIC_ITEM(name) std::string_view(#name),
      OFFROAD_MYSTATIC_NAMES(OFFROAD_MYSTATIC_ITEM)
#undef OFFROAD_MYSTATIC_ITEM
  };
#undef OFFROAD_MYSTATIC_NAMES
};

// Marks which shop-like screen is open; bound to the screens' buttons.
class CurrentScreen : public engine::Behaviour<CurrentScreen> {
 public:
  std::string currentScreen;
  // The index the "SetCurrentScreen" operation passes (scene data).
  int m_currentScreenIndex = 0;

  CurrentScreen();
  // 0 STORE, 1 HOME, 2 SHOP; any other index is ignored.
  void SetCurrentScreen(int m_currentScreenIndex);

 private:
  void SetCurrentScreenFromIndex();
};

}  // namespace ads
