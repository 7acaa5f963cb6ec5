#pragma once
// Small types shared by the ad components.

namespace ads {

// Which ad-unit identifiers a network component uses.
enum class AdsType { TestAds = 0, LiveAds = 1 };

// Where a direct-network rewarded interstitial stands.
enum class AdsViewState { Idle = 0, IsLoading = 1, IsLoaded = 2, IsShowing = 3 };

}  // namespace ads
