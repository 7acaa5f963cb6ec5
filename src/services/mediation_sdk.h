#pragma once
// Stand-in for the mediation ad SDK, simulated by AdNetwork (ad_network.h,
// which also describes the timing): consent, SDK key, initialisation with
// completion handlers, per-format load / readiness / show of interstitial,
// rewarded and app-open ads, a banner and a medium rectangle created at a
// position (shown and hidden, with extra parameters), the mediation debugger,
// and per-format notifications. Main thread only.
//
// Timing of the notifications (real seconds, never inside the causing call):
//   initialisation complete   init_delay_seconds after initializeSdk()
//   loaded / load failed      load_latency_seconds after loadAd() or createBanner()
//   displayed, revenue paid   the frame after a successful showAd()
//   display failed            the frame after a showAd() that cannot show
//   reward received           full_screen_seconds after the show when the
//                             network pays rewards, or the frame after
//                             earnReward(); always before hidden
//   hidden                    the frame after the ad was closed
//   banner revenue paid       each time a banner comes on screen: the frame
//                             after showBanner(), or with its loaded
//                             notification when it was shown already
// Loads before initialisation has completed fail with kErrorNotInitialized.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "services/ad_network.h"

namespace services {

struct MediationError {
  int code = 0;
  std::string message;
};

struct MediationReward {
  std::string label = "coins";
  int amount = 1;
};

// The notifications of one format. Every one carries the ad-unit identifier.
struct MediationEvents {
  AdSignal<std::string, AdInfo> loaded;
  AdSignal<std::string, MediationError> loadFailed;
  AdSignal<std::string, AdInfo> displayed;
  AdSignal<std::string, MediationError, AdInfo> displayFailed;
  AdSignal<std::string, AdInfo> hidden;
  AdSignal<std::string, AdInfo> revenuePaid;
  AdSignal<std::string, MediationReward, AdInfo> rewardReceived;
};

class MediationSdk {
 public:
  static constexpr int kErrorNoFill = 204;
  static constexpr int kErrorNotInitialized = -1;
  static constexpr int kErrorNotReady = -23;
  static constexpr int kErrorAlreadyShowing = -24;

  MediationSdk(engine::Engine& engine, AdNetworkSettings settings);

  // --- Set-up ---
  void setHasUserConsent(bool consent) { consent_ = consent; }
  bool hasUserConsent() const { return consent_; }
  void setSdkKey(std::string key) { sdkKey_ = std::move(key); }
  // Runs once initialisation completes (and again for a later initializeSdk()).
  void addInitializationCompleteHandler(std::function<void()> handler) {
    initialized_.add(std::move(handler));
  }
  // Refused with an error line without an SDK key. Calls while initialising
  // are ignored; after it, the handlers run again in the next frame.
  void initializeSdk();
  bool isInitialized() const { return initDone_; }
  void showMediationDebugger();
  int debuggerOpenings() const { return debuggerOpenings_; }

  // --- Full-screen formats: Interstitial, Rewarded, AppOpen (others are refused) ---
  void loadAd(AdFormat format, const std::string& adUnitId);
  bool isAdReady(AdFormat format, const std::string& adUnitId) const;
  void showAd(AdFormat format, const std::string& adUnitId, const std::string& placement = "");

  // --- Banner and medium rectangle (AdFormat::Banner / AdFormat::MRec) ---
  // Creates the view hidden and loads it; a view of the same unit is replaced.
  void createBanner(AdFormat format, const std::string& adUnitId, AdPosition position);
  void setBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                               const std::string& value);
  std::string bannerExtraParameter(const std::string& adUnitId, const std::string& key) const;
  void showBanner(AdFormat format, const std::string& adUnitId);
  void hideBanner(AdFormat format, const std::string& adUnitId);
  // The view, or nullptr when none was created.
  const AdBanner* banner(AdFormat format, const std::string& adUnitId) const;

  MediationEvents& events(AdFormat format) { return events_[static_cast<int>(format)]; }

  // --- Controls for scripts and tests ---
  bool closeShownAd() { return network_->closeShownAd(); }
  bool earnReward() { return network_->earnReward(); }
  bool clickShownAd() { return network_->clickShownAd(); }
  void setFill(AdFormat format, bool filled) { network_->setFill(format, filled); }
  void clearFill(AdFormat format) { network_->clearFill(format); }

  AdNetwork& network() { return *network_; }
  // Once a frame (the hub calls it).
  void update() { network_->update(); }

 private:
  enum class SlotState { Idle, Loading, Ready, Showing };
  using Key = std::pair<AdFormat, std::string>;

  AdInfo info(AdFormat format, const std::string& adUnitId, const std::string& placement) const;
  void failLoad(AdFormat format, const std::string& adUnitId, MediationError error);
  void failDisplay(AdFormat format, const std::string& adUnitId, const std::string& placement,
                   MediationError error);
  void loadBanner(AdFormat format, const std::string& adUnitId);
  AdBanner* findBanner(AdFormat format, const std::string& adUnitId);

  std::unique_ptr<AdNetwork> network_;
  bool consent_ = false;
  std::string sdkKey_;
  bool initStarted_ = false;
  bool initDone_ = false;
  int debuggerOpenings_ = 0;
  AdSignal<> initialized_;
  std::array<MediationEvents, kAdFormatCount> events_;
  std::map<Key, SlotState> slots_;
  std::map<Key, std::shared_ptr<AdBanner>> banners_;
  std::map<std::pair<std::string, std::string>, std::string> bannerExtras_;
};

}  // namespace services
