#pragma once
// The ad components every run carries, built into the start-up scene and
// kept through scene loads: the mediation network's wrapper with the banner
// backdrops, and the direct network's wrapper with its six format
// controllers and the rewarded-interstitial manager. Their ad-unit
// identifiers come from assets/ads/ad_units.json.

#include <filesystem>
#include <string>

#include "ads/admob_manager_wrapper.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/storage/json_record.h"

namespace content {

inline constexpr const char* kAdUnitsFile = "ads/ad_units.json";

struct MediationAdUnits {
  std::string adType = "LiveAds";  // "LiveAds" or "TestAds"
  std::string SdkKey;
  std::string InterID;
  std::string RewardedID;
  std::string BannerID;
  std::string RectBannerID;
  std::string AppOpenID;
  OFFROAD_RECORD(MediationAdUnits, adType, SdkKey, InterID, RewardedID, BannerID, RectBannerID,
                 AppOpenID)
};

struct AdUnitSettings {
  MediationAdUnits mediation;
  ads::DirectAdUnits direct;
  OFFROAD_RECORD(AdUnitSettings, mediation, direct)
};

// Reads the file. A missing or bad file is logged naming it and leaves every
// identifier empty (the networks then load nothing); an unknown ad type is
// logged and replaced by "LiveAds".
AdUnitSettings loadAdUnitSettings(const std::filesystem::path& file);

// Adds the two wrappers' objects to `scene`.
void buildAdObjects(engine::Scene& scene, const AdUnitSettings& settings);

// A no-internet panel under `canvas` with its checker; the panel starts hidden.
engine::GameObject& buildNoInternetPanel(engine::GameObject& canvas);
// The idle-ad countdown overlay under `canvas` with its component.
engine::GameObject& buildInteractiveAdOverlay(engine::GameObject& canvas);

}  // namespace content
