/*
 * Simulates loading and showing ads by deciding each outcome up front and posting its report to
 * the AdNetwork that the SDK owns. Ads and banner views hold that network weakly, so once the SDK
 * has gone their calls return without effect. Initialisation is a shared flag that the views read
 * directly, which lets a view be created before it completes. A posted report looks at the
 * object's destroyed state when it runs, not only when it was queued. A full-screen ad is kept
 * alive by its own callbacks, whereas a banner view is not.
 */
#include "services/direct_ad_sdk.h"

#include <cmath>

#include "engine/log.h"

namespace services {
namespace {

const char* kTag = "Direct ad SDK: ";

// Converts dollars to whole micros, rounding to the nearest: 0.0125 USD becomes 12500.
DirectAdValue valueOf(const AdNetwork& network, AdFormat format) {
  return DirectAdValue{std::llround(network.settings().revenueUsd(format) * 1e6), "USD"};
}

std::string response(const AdNetwork& network, AdFormat format, const std::string& adUnitId) {
  return "{\"network\": \"" + network.settings().networkName + "\", \"format\": \"" +
         std::string(toString(format)) + "\", \"ad_unit\": \"" + adUnitId + "\"}";
}

}  // namespace

// --- DirectFullScreenAd ---

DirectFullScreenAd::DirectFullScreenAd(std::weak_ptr<AdNetwork> network, AdFormat format,
                                       std::string adUnitId)
    : network_(std::move(network)), format_(format), adUnitId_(std::move(adUnitId)) {}

std::string DirectFullScreenAd::responseInfo() const {
  const auto network = network_.lock();
  return network ? response(*network, format_, adUnitId_) : std::string();
}

// An ad that is neither used nor destroyed still cannot show while the same network has another
// full-screen ad up.
bool DirectFullScreenAd::canShowAd() const {
  const auto network = network_.lock();
  return network && !used_ && !destroyed_ && !network->fullScreenShowing();
}

// The ad must be owned by a shared_ptr, as the ones from load() are, because shared_from_this()
// throws otherwise. Each callback holds `self`, so a caller may drop its own pointer while the ad
// is on screen.
void DirectFullScreenAd::show(RewardHandler onReward) {
  const auto network = network_.lock();
  if (!network) return;
  auto self = shared_from_this();
  if (!canShowAd()) {
    engine::log::warning(std::string(kTag) + std::string(toString(format_)) + " " + adUnitId_ +
                         " cannot be shown");
    // The refusal is posted rather than raised here, so a handler does not run inside show(). An
    // ad destroyed in the meantime reports nothing.
    network->post(0, [self] {
      if (!self->destroyed_) {
        self->events.fullScreenContentFailed(
            DirectAdError{DirectAdSdk::kErrorCannotShow, "the ad cannot be shown"});
      }
    });
    return;
  }
  // Set before presenting, so a second show() is refused even if the first has not opened yet.
  // Nothing resets it; another show needs a newly loaded ad.
  used_ = true;
  FullScreenCallbacks callbacks;
  callbacks.opened = [self] {
    if (self->destroyed_) return;
    self->events.fullScreenContentOpened();
    self->events.impressionRecorded();
  };
  // The value is computed now and captured by copy, so the callback needs no pointer to the
  // network.
  callbacks.paid = [self, value = valueOf(*network, format_)] {
    if (!self->destroyed_) self->events.paid(value);
  };
  // The handler is optional, and calling an empty std::function would throw. The reward is the
  // default one, 1 "coins".
  callbacks.rewarded = [self, onReward = std::move(onReward)] {
    if (!self->destroyed_ && onReward) onReward(DirectReward{});
  };
  callbacks.clicked = [self] {
    if (!self->destroyed_) self->events.clicked();
  };
  callbacks.closed = [self] {
    if (!self->destroyed_) self->events.fullScreenContentClosed();
  };
  network->presentFullScreen(format_, adUnitId_, std::move(callbacks));
}

// --- DirectBannerView ---

DirectBannerView::DirectBannerView(std::shared_ptr<AdNetwork> network,
                                   std::shared_ptr<const bool> initialized, std::string adUnitId,
                                   DirectBannerSize size, AdPosition position)
    : network_(network),
      initialized_(std::move(initialized)),
      size_(size),
      banner_(*network,
              size == DirectBannerSize::MediumRectangle ? AdFormat::MRec : AdFormat::Banner,
              std::move(adUnitId), position, true) {}

std::string DirectBannerView::responseInfo() const {
  const auto network = network_.lock();
  return network ? response(*network, banner_.format(), banner_.adUnitId()) : std::string();
}

// Keeps the order of the two reports, impression first and then paid, the same for load() and
// show().
void DirectBannerView::reportImpression() {
  const auto network = network_.lock();
  if (!network) return;
  events.impressionRecorded();
  events.paid(valueOf(*network, banner_.format()));
}

// With the network gone or the banner destroyed, this returns without any event, so a caller must
// not wait for one.
void DirectBannerView::load() {
  const auto network = network_.lock();
  if (!network || banner_.destroyed()) return;
  // A weak pointer, so a pending load does not keep a view alive that its owner has released.
  std::weak_ptr<DirectBannerView> self = weak_from_this();
  // Tested before the fill is drawn, so a load that comes too early uses up no draw.
  if (!*initialized_) {
    network->post(0, [self] {
      if (auto view = self.lock(); view && !view->banner_.destroyed()) {
        view->bannerLoadFailed(
            DirectAdError{DirectAdSdk::kErrorNotInitialized, "the SDK is not initialised"});
      }
    });
    return;
  }
  // The fill is decided when the load starts and carried into the callback, so a fill setting
  // changed during the latency affects later loads only.
  const bool filled = network->drawFill(banner_.format());
  network->post(network->settings().loadLatencySeconds, [self, filled] {
    auto view = self.lock();
    if (!view || view->banner_.destroyed()) return;
    if (!filled) {
      view->bannerLoadFailed(DirectAdError{DirectAdSdk::kErrorNoFill, "no fill"});
      return;
    }
    view->bannerLoaded();
    // bannerLoaded has already been raised at this point, so its handlers run before the
    // impression and paid reports.
    if (view->banner_.setLoaded(true)) view->reportImpression();
  });
}

void DirectBannerView::show() {
  if (!banner_.setShown(true)) return;
  const auto network = network_.lock();
  if (!network) return;
  // Visibility is tested again when the report runs, so a view that has stopped being visible by
  // then records no impression.
  network->post(0, [self = weak_from_this()] {
    if (auto view = self.lock(); view && view->banner_.visible()) view->reportImpression();
  });
}

void DirectBannerView::hide() { banner_.setShown(false); }

void DirectBannerView::destroy() {
  // Once the SDK has gone, so has the engine that held the panel.
  if (network_.lock()) banner_.destroy();
}

// --- DirectAdSdk ---

DirectAdSdk::DirectAdSdk(engine::Engine& engine, AdNetworkSettings settings)
    : network_(std::make_shared<AdNetwork>(engine, "Direct", std::move(settings))) {}

// Can be called repeatedly. Calls made before completion join the waiting list behind a single
// delayed start, and later calls have their completion posted with no delay.
void DirectAdSdk::initialize(std::function<void()> completion) {
  if (*initialized_) {
    if (completion) network_->post(0, std::move(completion));
    return;
  }
  if (completion) waiting_.push_back(std::move(completion));
  if (initStarted_) return;
  initStarted_ = true;
  network_->post(network_->settings().initDelaySeconds, [this] {
    *initialized_ = true;
    engine::log::info(std::string(kTag) + "initialised");
    // The flag is already true here, so a completion that calls initialize() again is posted and
    // does not add to the list being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) done();
  });
}

// Refusals are tested in a fixed order: format, empty identifier, then initialisation. A load that
// fails several tests reports only the first, and a refused load draws no fill.
void DirectAdSdk::load(AdFormat format, const std::string& adUnitId, LoadCompletion completion) {
  if (!completion) {
    engine::log::warning(std::string(kTag) + "load without a completion ignored");
    return;
  }
  // Captures by reference because it is used only during this call. The posted lambda outlives the
  // call and therefore copies the completion and the error.
  auto fail = [&](DirectAdError error) {
    network_->post(0, [completion, error] { completion(nullptr, error); });
  };
  if (!isFullScreen(format)) {
    engine::log::warning(std::string(kTag) + "load of format " + std::string(toString(format)) +
                         " refused; banners load through their view");
    fail({kErrorWrongFormat, "banners load through a banner view"});
    return;
  }
  if (adUnitId.empty()) {
    engine::log::error(std::string(kTag) + "load refused: empty ad-unit identifier");
    fail({kErrorWrongFormat, "empty ad-unit identifier"});
    return;
  }
  if (!*initialized_) {
    fail({kErrorNotInitialized, "the SDK is not initialised"});
    return;
  }
  const bool filled = network_->drawFill(format);
  network_->post(
      network_->settings().loadLatencySeconds, [this, format, adUnitId, filled, completion] {
        if (!filled) {
          completion(nullptr, DirectAdError{kErrorNoFill, "no fill"});
          return;
        }
        // nullopt in the error slot marks success; a failure passes a null ad together with an
        // error. The ad receives the network as a weak pointer.
        completion(std::make_shared<DirectFullScreenAd>(network_, format, adUnitId), std::nullopt);
      });
}

std::shared_ptr<DirectBannerView> DirectAdSdk::createBannerView(const std::string& adUnitId,
                                                                DirectBannerSize size,
                                                                AdPosition position) {
  // The view shares the flag itself, not its present value, so a view created early sees
  // initialisation complete later.
  return std::make_shared<DirectBannerView>(network_, initialized_, adUnitId, size, position);
}

}  // namespace services
