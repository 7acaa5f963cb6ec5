/*
 * Simulates an ad SDK on top of one AdNetwork, which supplies the delays, the fill answers and the
 * presentation of full-screen ads. A full-screen unit moves through slots_ from Idle to Loading,
 * Ready and Showing, and back to Idle when closed, while banners live as views in banners_.
 * Outcomes are not returned: they go out through events(format), from closures queued with
 * network_->post() or from presentation callbacks, so update() has to run each frame.
 */
#include "services/mediation_sdk.h"

#include "engine/log.h"

namespace services {
namespace {

const char* kTag = "Mediation SDK: ";

}  // namespace

MediationSdk::MediationSdk(engine::Engine& engine, AdNetworkSettings settings)
    : network_(std::make_unique<AdNetwork>(engine, "Mediation", std::move(settings))) {}

AdInfo MediationSdk::info(AdFormat format, const std::string& adUnitId,
                          const std::string& placement) const {
  return AdInfo{network_->settings().networkName, adUnitId, format, placement,
                network_->settings().revenueUsd(format)};
}

void MediationSdk::initializeSdk() {
  if (sdkKey_.empty()) {
    engine::log::error(std::string(kTag) + "initialisation refused: no SDK key set");
    return;
  }
  if (initDone_) {
    network_->post(0, [this] { initialized_(); });
    return;
  }
  // A start is already under way; a second timer would run the handlers twice.
  if (initStarted_) return;
  initStarted_ = true;
  network_->post(network_->settings().initDelaySeconds, [this] {
    initDone_ = true;
    engine::log::info(std::string(kTag) + "initialised");
    initialized_();
  });
}

void MediationSdk::showMediationDebugger() {
  ++debuggerOpenings_;
  engine::log::info(std::string(kTag) + "mediation debugger opened");
}

void MediationSdk::failLoad(AdFormat format, const std::string& adUnitId, MediationError error) {
  network_->post(0,
                 [this, format, adUnitId, error] { events(format).loadFailed(adUnitId, error); });
}

void MediationSdk::failDisplay(AdFormat format, const std::string& adUnitId,
                               const std::string& placement, MediationError error) {
  network_->post(0, [this, format, adUnitId, error, info = info(format, adUnitId, placement)] {
    events(format).displayFailed(adUnitId, error, info);
  });
}

void MediationSdk::loadAd(AdFormat format, const std::string& adUnitId) {
  if (!isFullScreen(format) || format == AdFormat::RewardedInterstitial) {
    engine::log::warning(std::string(kTag) + "load of format " + std::string(toString(format)) +
                         " refused; banners load when created");
    return;
  }
  if (adUnitId.empty()) {
    engine::log::error(std::string(kTag) + "load refused: empty ad-unit identifier");
    return;
  }
  if (!initDone_) {
    failLoad(format, adUnitId, {kErrorNotInitialized, "the SDK is not initialised"});
    return;
  }
  // The first load of a unit creates its entry here, value-initialised to Idle, the first
  // SlotState.
  SlotState& state = slots_[{format, adUnitId}];
  if (state == SlotState::Loading || state == SlotState::Showing) return;
  // The ad in hand is kept: loaded is announced again without a new fill draw or the load latency.
  if (state == SlotState::Ready) {
    network_->post(0, [this, format, adUnitId, info = info(format, adUnitId, "")] {
      events(format).loaded(adUnitId, info);
    });
    return;
  }
  state = SlotState::Loading;
  // The answer is fixed at the request, so setFill() during the latency can affect a later load,
  // not this one.
  const bool filled = network_->drawFill(format);
  network_->post(network_->settings().loadLatencySeconds, [this, format, adUnitId, filled] {
    SlotState& slot = slots_[{format, adUnitId}];
    if (slot != SlotState::Loading) return;
    if (filled) {
      // The state changes before the notification, so a handler can act at once: showAd() from
      // loaded finds Ready, and loadAd() from loadFailed finds Idle and starts a new attempt.
      slot = SlotState::Ready;
      events(format).loaded(adUnitId, info(format, adUnitId, ""));
    } else {
      slot = SlotState::Idle;
      events(format).loadFailed(adUnitId, {kErrorNoFill, "no fill"});
    }
  });
}

bool MediationSdk::isAdReady(AdFormat format, const std::string& adUnitId) const {
  const auto found = slots_.find({format, adUnitId});
  return initDone_ && found != slots_.end() && found->second == SlotState::Ready;
}

void MediationSdk::showAd(AdFormat format, const std::string& adUnitId,
                          const std::string& placement) {
  if (!isAdReady(format, adUnitId)) {
    engine::log::warning(std::string(kTag) + std::string(toString(format)) + " " + adUnitId +
                         " is not ready to show");
    failDisplay(format, adUnitId, placement, {kErrorNotReady, "the ad is not ready"});
    return;
  }
  const AdInfo shown = info(format, adUnitId, placement);
  const Key key{format, adUnitId};
  FullScreenCallbacks callbacks;
  callbacks.opened = [this, shown] { events(shown.format).displayed(shown.adUnitId, shown); };
  callbacks.paid = [this, shown] { events(shown.format).revenuePaid(shown.adUnitId, shown); };
  callbacks.rewarded = [this, shown] {
    events(shown.format).rewardReceived(shown.adUnitId, MediationReward{}, shown);
  };
  callbacks.closed = [this, shown, key] {
    // Idle comes first, so a hidden handler can already call loadAd() for the next ad; with
    // Showing still set that load would be ignored.
    slots_[key] = SlotState::Idle;
    events(shown.format).hidden(shown.adUnitId, shown);
  };
  // A refusal leaves the slot Ready, so the same ad can be shown once the other one has closed.
  if (!network_->presentFullScreen(format, adUnitId, std::move(callbacks))) {
    failDisplay(format, adUnitId, placement, {kErrorAlreadyShowing, "another ad is showing"});
    return;
  }
  // Set only after the presentation is accepted. This counts on closed not running inside
  // presentFullScreen(): its Idle would be overwritten with Showing, and loadAd() would ignore the
  // unit from then on.
  slots_[key] = SlotState::Showing;
}

AdBanner* MediationSdk::findBanner(AdFormat format, const std::string& adUnitId) {
  const auto found = banners_.find({format, adUnitId});
  return found == banners_.end() ? nullptr : found->second.get();
}

const AdBanner* MediationSdk::banner(AdFormat format, const std::string& adUnitId) const {
  const auto found = banners_.find({format, adUnitId});
  return found == banners_.end() ? nullptr : found->second.get();
}

void MediationSdk::createBanner(AdFormat format, const std::string& adUnitId, AdPosition position) {
  if (isFullScreen(format)) {
    engine::log::warning(std::string(kTag) + "banner of format " + std::string(toString(format)) +
                         " refused");
    return;
  }
  if (adUnitId.empty()) {
    engine::log::error(std::string(kTag) + "banner refused: empty ad-unit identifier");
    return;
  }
  auto& slot = banners_[{format, adUnitId}];
  if (slot) slot->destroy();
  slot = std::make_shared<AdBanner>(*network_, format, adUnitId, position, false);
  loadBanner(format, adUnitId);
}

void MediationSdk::loadBanner(AdFormat format, const std::string& adUnitId) {
  // Held weakly so a pending load does not keep a replaced view alive. If createBanner() runs
  // twice within the latency, the first reply finds its view gone or destroyed and stays silent;
  // only the second reports.
  std::weak_ptr<AdBanner> view = banners_[{format, adUnitId}];
  // The view stays in banners_ unloaded. Since only createBanner() leads here, the unit must be
  // created again after initialisation to load.
  if (!initDone_) {
    failLoad(format, adUnitId, {kErrorNotInitialized, "the SDK is not initialised"});
    return;
  }
  const bool filled = network_->drawFill(format);
  network_->post(network_->settings().loadLatencySeconds, [this, view, filled] {
    auto banner = view.lock();
    if (!banner || banner->destroyed()) return;
    const AdInfo loadedInfo = info(banner->format(), banner->adUnitId(), "");
    if (!filled) {
      events(banner->format()).loadFailed(banner->adUnitId(), {kErrorNoFill, "no fill"});
      return;
    }
    // The locked pointer keeps this view alive even if a loaded handler replaces it.
    events(banner->format()).loaded(banner->adUnitId(), loadedInfo);
    // Revenue is reported from two places, here and in showBanner(), depending on whether loading
    // or showing comes last.
    if (banner->setLoaded(true))
      events(banner->format()).revenuePaid(banner->adUnitId(), loadedInfo);
  });
}

void MediationSdk::setBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                           const std::string& value) {
  // Kept per ad unit and key, without the format, and with no need for a banner to exist yet.
  bannerExtras_[{adUnitId, key}] = value;
}

std::string MediationSdk::bannerExtraParameter(const std::string& adUnitId,
                                               const std::string& key) const {
  const auto found = bannerExtras_.find({adUnitId, key});
  return found == bannerExtras_.end() ? std::string() : found->second;
}

void MediationSdk::showBanner(AdFormat format, const std::string& adUnitId) {
  AdBanner* view = findBanner(format, adUnitId);
  if (!view) {
    engine::log::warning(std::string(kTag) + "show of banner " + adUnitId +
                         " ignored: it was never created");
    return;
  }
  if (view->setShown(true)) {
    network_->post(0, [this, format, adUnitId, paid = info(format, adUnitId, "")] {
      events(format).revenuePaid(adUnitId, paid);
    });
  }
}

void MediationSdk::hideBanner(AdFormat format, const std::string& adUnitId) {
  // An unknown banner is passed over silently, unlike in showBanner(), which logs a warning.
  if (AdBanner* view = findBanner(format, adUnitId)) view->setShown(false);
}

}  // namespace services
