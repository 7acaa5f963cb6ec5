#pragma once
// Stand-in for the direct ad-network SDK, simulated by AdNetwork
// (ad_network.h, which also describes the timing): a request configuration
// with test devices, initialisation with a completion handler, per-format
// loads that hand over an ad object (or an error), the ad objects' readiness,
// show (rewarded formats with a reward handler) and destroy, banner views
// (standard banner or medium rectangle at an anchor) with load, show, hide
// and destroy, and the per-ad notifications. Main thread only.
//
// Timing (real seconds, never inside the causing call):
//   initialisation complete     init_delay_seconds after initialize()
//   load completion             load_latency_seconds after load()
//   opened, impression, paid    the frame after a successful show()
//   failed to open              the frame after a show() that cannot show
//   reward handler              full_screen_seconds after the show when the
//                               network pays rewards, or the frame after
//                               earnReward(); always before closed
//   closed                      the frame after the ad was closed
//   banner loaded / failed      load_latency_seconds after load(); a loaded
//                               view that is shown reports its impression
//                               and paid in the same frame
// An ad object shows once; after that (or destroy()) canShowAd() is false.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/ad_network.h"

namespace services {

struct DirectAdValue {
  std::int64_t valueMicros = 0;
  std::string currencyCode = "USD";
  double valueUsd() const { return static_cast<double>(valueMicros) / 1e6; }
};

struct DirectReward {
  std::string type = "coins";
  double amount = 1;
};

struct DirectAdError {
  int code = 0;
  std::string message;
};

struct DirectRequestConfiguration {
  std::vector<std::string> testDeviceIds;
};

// The notifications one ad object (or banner view) reports.
struct DirectAdEvents {
  AdSignal<DirectAdValue> paid;
  AdSignal<> impressionRecorded;
  AdSignal<> clicked;
  AdSignal<> fullScreenContentOpened;
  AdSignal<> fullScreenContentClosed;
  AdSignal<DirectAdError> fullScreenContentFailed;
};

class DirectAdSdk;

// A loaded interstitial, rewarded, rewarded-interstitial or app-open ad.
class DirectFullScreenAd : public std::enable_shared_from_this<DirectFullScreenAd> {
 public:
  using RewardHandler = std::function<void(const DirectReward&)>;

  DirectFullScreenAd(std::weak_ptr<AdNetwork> network, AdFormat format, std::string adUnitId);

  AdFormat format() const { return format_; }
  const std::string& adUnitId() const { return adUnitId_; }
  // What the network says about the fill, as text.
  std::string responseInfo() const;
  bool canShowAd() const;
  void show(RewardHandler onReward = {});
  // The object stays readable; it can no longer be shown and reports nothing more.
  void destroy() { destroyed_ = true; }
  bool destroyed() const { return destroyed_; }

  DirectAdEvents events;

 private:
  std::weak_ptr<AdNetwork> network_;
  AdFormat format_;
  std::string adUnitId_;
  bool used_ = false;
  bool destroyed_ = false;
};

enum class DirectBannerSize { Banner, MediumRectangle };

class DirectBannerView : public std::enable_shared_from_this<DirectBannerView> {
 public:
  DirectBannerView(std::shared_ptr<AdNetwork> network, std::shared_ptr<const bool> initialized,
                   std::string adUnitId, DirectBannerSize size, AdPosition position);

  const std::string& adUnitId() const { return banner_.adUnitId(); }
  DirectBannerSize size() const { return size_; }
  void load();
  void show();
  void hide();
  void destroy();
  const AdBanner& banner() const { return banner_; }
  std::string responseInfo() const;

  AdSignal<> bannerLoaded;
  AdSignal<DirectAdError> bannerLoadFailed;
  DirectAdEvents events;

 private:
  void reportImpression();

  std::weak_ptr<AdNetwork> network_;
  std::shared_ptr<const bool> initialized_;
  DirectBannerSize size_;
  AdBanner banner_;
};

class DirectAdSdk {
 public:
  static constexpr int kErrorNoFill = 3;
  static constexpr int kErrorNotInitialized = 1;
  static constexpr int kErrorCannotShow = 4;
  static constexpr int kErrorWrongFormat = 8;

  using LoadCompletion =
      std::function<void(std::shared_ptr<DirectFullScreenAd>, std::optional<DirectAdError>)>;

  DirectAdSdk(engine::Engine& engine, AdNetworkSettings settings);

  void setRequestConfiguration(DirectRequestConfiguration configuration) {
    configuration_ = std::move(configuration);
  }
  const DirectRequestConfiguration& requestConfiguration() const { return configuration_; }
  // The completion runs once initialisation completes (in the next frame when
  // it already has).
  void initialize(std::function<void()> completion);
  bool isInitialized() const { return *initialized_; }

  // Full-screen formats only. Completes with an ad object or an error.
  void load(AdFormat format, const std::string& adUnitId, LoadCompletion completion);
  std::shared_ptr<DirectBannerView> createBannerView(const std::string& adUnitId,
                                                     DirectBannerSize size, AdPosition position);

  // --- Controls for scripts and tests ---
  bool closeShownAd() { return network_->closeShownAd(); }
  bool earnReward() { return network_->earnReward(); }
  bool clickShownAd() { return network_->clickShownAd(); }
  void setFill(AdFormat format, bool filled) { network_->setFill(format, filled); }
  void clearFill(AdFormat format) { network_->clearFill(format); }

  AdNetwork& network() { return *network_; }
  void update() { network_->update(); }

 private:
  std::shared_ptr<AdNetwork> network_;
  std::shared_ptr<bool> initialized_ = std::make_shared<bool>(false);
  bool initStarted_ = false;
  std::vector<std::function<void()>> waiting_;
  DirectRequestConfiguration configuration_;
};

}  // namespace services
