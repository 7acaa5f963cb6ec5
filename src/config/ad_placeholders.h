#pragma once
// The remote configuration keys. A value's name is its key, both at the
// remote configuration service and in the preference store, and the ad
// placements are values too (each placement is switched on by the Boolean of
// its own name).

#include <array>
#include <optional>
#include <string_view>

namespace config {

// Settings the game reads, the placement flags (InteractiveAd and
// ShowOpenWorldInGameAd are both), then keys the game keeps but no code reads.
#define OFFROAD_AD_PLACEHOLDERS(X) \
  X(HideAllAds)                    \
  X(BannerShow)                    \
  X(AdaptiveBanner)                \
  X(AppOpen)                       \
  X(CanShowInterstitial)           \
  X(canShowRewarded)               \
  X(RewardedInterstitial)          \
  X(IsRewardedInterstitial)        \
  X(UseAdmobInterstitial)          \
  X(UseAdmobRewarded)              \
  X(UseAdmobBanner)                \
  X(useAdmobAdaptive)              \
  X(useAdmobAppOpen)               \
  X(InterstitialCapTime)           \
  X(IsNoInternetPanel)             \
  X(IsInternetPanelFlexible)       \
  X(InteractiveAd)                 \
  X(InteractiveAdIdleTime)         \
  X(ShowOpenWorldInGameAd)         \
  X(OpenWorldAdTimer)              \
  X(Revive)                        \
  X(RateUsLevel)                   \
  X(OpenWorldRateUsTime)           \
  X(CareerMode)                    \
  X(CargoMode)                     \
  X(ParkingMode)                   \
  X(StuntMode)                     \
  X(IsRewardedJeepsTopBtn)         \
  X(RandomJeepTime)                \
  X(IsGarageBtn)                   \
  X(IsRepairBtn)                   \
  X(IsUpdateVersionpanel)          \
  X(CurrentVersion)                \
  X(MainMenu)                      \
  X(ModeSelection)                 \
  X(LevelSelection)                \
  X(PlayerSelection)               \
  X(Gameplay)                      \
  X(OnPause)                       \
  X(OnComplete)                    \
  X(OnFailed)                      \
  X(AppOpenResume)                 \
  X(OpenAppOnStart)                \
  X(StoreButton)                   \
  X(AchievementButton)             \
  X(SettingsButton)                \
  X(DailyReward)                   \
  X(StoreClose)                    \
  X(SettingClose)                  \
  X(DailyrewardClose)              \
  X(ExitOpen)                      \
  X(ExitClose)                     \
  X(AchievementClose)              \
  X(ModeSelectionBack)             \
  X(LevelSelectionBack)            \
  X(PlayerSelectionBack)           \
  X(GamePlayMenu)                  \
  X(GamePlayNext)                  \
  X(GamePlayRestart)               \
  X(Customize)                     \
  X(CustomizeBack)                 \
  X(IsAdmobPriority)               \
  X(IsGameplayPauseBtn)            \
  X(CareerIndex)                   \
  X(CargoIndex)                    \
  X(ChallengeIndex)                \
  X(BonusIndex)                    \
  X(ParkingIndex)                  \
  X(StuntIndex)                    \
  X(OnCompleteLevel1)              \
  X(useAdomobBanner)               \
  X(LevelSelect)                   \
  X(GamePlayFuelPanel)             \
  X(OpenWorldMode)

enum class AD_Placeholders {
#define OFFROAD_AD_PLACEHOLDER_VALUE(name) name,
  OFFROAD_AD_PLACEHOLDERS(OFFROAD_AD_PLACEHOLDER_VALUE)
#undef OFFROAD_AD_PLACEHOLDER_VALUE
};

inline constexpr std::array kAllAdPlaceholders = {
#define OFFROAD_AD_PLACEHOLDER_ITEM(name) AD_Placeholders::name,
    OFFROAD_AD_PLACEHOLDERS(OFFROAD_AD_PLACEHOLDER_ITEM)
#undef OFFROAD_AD_PLACEHOLDER_ITEM
};

inline constexpr std::size_t kAdPlaceholderCount = kAllAdPlaceholders.size();

// The key: "HideAllAds", "InterstitialCapTime", ...
std::string_view toString(AD_Placeholders key);
// The value named `key` (case-sensitive), if any.
std::optional<AD_Placeholders> parseAdPlaceholder(std::string_view key);

}  // namespace config
