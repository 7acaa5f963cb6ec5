/*
 * Asks the player for a star rating in the open world and passes high ratings on to the review
 * service. Starting the component schedules the prompt, and a star click marks it as answered for
 * good. Four or five stars start the review request together with a closing timer; fewer stars
 * only start a timer that leads to the thank-you screen. Both ways end in DisableSelf, where
 * `thank` decides whether that screen appears.
 */
#include "menus/rate_us_manager.h"

#include "ads/vkt_ads_manager.h"
#include "config/remote_config_manager.h"
#include "config/update_notification.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "services/in_app_review.h"
#include "state/pref_keys.h"

namespace menus {

namespace {

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

engine::WaitUntil untilDone(services::ReviewOperationPtr operation) {
  // The condition is polled after this function has returned, so it keeps its own pointer to the
  // operation.
  return engine::WaitUntil{[operation = std::move(operation)] { return operation->done(); }};
}

}  // namespace

RateUsManager::RateUsManager() {
  registerOperation("NoThanks", &RateUsManager::NoThanks);
  registerOperation("ShowLocalRateUsScreen", &RateUsManager::ShowLocalRateUsScreen);
  registerOperation("DisableSelf", &RateUsManager::DisableSelf);
  for (int stars = 1; stars <= kStars; ++stars) {
    addOperation("OnStarClick" + std::to_string(stars), [stars](engine::Component& self) {
      static_cast<RateUsManager&>(self).OnStarClick(stars);
    });
  }
}

bool RateUsManager::PromptAnswered() const {
  return game::prefs::get(engine().prefs(), game::PrefKeys::RateUsShown) != 0;
}

void RateUsManager::start() {
  if (!ads::VKT_AdsManager::IsInternetAvailable() || !isOpenWorld) return;
  if (const config::RemoteConfigManager* remote = config::RemoteConfigManager::Instance.get()) {
    const int remoteTime =
        remote->GetRemoteConfigIntegerValue(config::AD_Placeholders::OpenWorldRateUsTime);
    // A negative time is refused and the scene's value stays in force; 0 is accepted and means no
    // added wait.
    if (remoteTime < 0) {
      engine::log::warning("rating prompt: OpenWorldRateUsTime " + std::to_string(remoteTime) +
                           " refused; waiting " + std::to_string(timeToShow) + " s");
    } else {
      timeToShow = remoteTime;
    }
  }
  if (!PromptAnswered()) invoke("ShowLocalRateUsScreen", timeToShow);
}

void RateUsManager::ShowLocalRateUsScreen() {
  // Both conditions are tested again because the delay lies between scheduling and showing: the
  // connection may have dropped or the prompt been answered meanwhile.
  if (ads::VKT_AdsManager::IsInternetAvailable() && !PromptAnswered()) {
    setActive(localReviewPanel, true);
  }
}

void RateUsManager::OnStarClick(int index) {
  engine::PreferenceStore& store = engine().prefs();
  // Stored at the click and not after the review, so a failed review request does not bring the
  // prompt back.
  game::prefs::set(store, game::PrefKeys::RateUsShown, 1);
  for (std::size_t i = 0; i < starsObjects.size(); ++i) {
    // `index` is a count of stars and `i` starts at 0, so a click on 3 lights objects 0, 1 and 2.
    setActive(starsObjects[i], static_cast<int>(i) < index);
  }
  if (index == 4 || index == 5) {
    setActive(localReviewPanel, false);
    setActive(loadingImage, true);
    // This timer is what removes the loading image when the review request fails or never
    // finishes, because the error paths of RequestReviews return without closing anything.
    startRoutine(CallAfterRealtime(kReviewCloseSeconds));
    startRoutine(RequestReviews());
    return;
  }
  // Must be set before DisableSelf runs, which reads it when the timer ends.
  thank = true;
  startRoutine(CallAfterRealtime(kThanksSeconds));
}

engine::Routine RateUsManager::CallAfterRealtime(double seconds) {
  co_await engine::WaitRealtime{seconds};
  DisableSelf();
}

std::string RateUsManager::StoreAddress() const {
  if (!storeAddress.empty()) return storeAddress;
  return std::string(config::kDefaultStoreLinkPrefix) + engine().app().packageIdentifier();
}

engine::Routine RateUsManager::RequestReviews() {
  // A local of the routine, so it lives on across both waits below.
  services::ReviewManager reviews(engine(), StoreAddress());
  services::ReviewOperationPtr request = reviews.RequestReviewFlow();
  co_await untilDone(request);
  if (!request->succeeded()) {
    engine::log::error("RequestReviewFlowError: " + request->error());
    co_return;
  }
  // Launching needs the info from the finished request, so the two steps cannot run side by side.
  services::ReviewOperationPtr launch = reviews.LaunchReviewFlow(request->info());
  co_await untilDone(launch);
  if (!launch->succeeded()) {
    engine::log::error("LaunchReviewFlowError: " + launch->error());
    co_return;
  }
  DisableSelf();
}

// After a high rating this can run twice, from the timer and from the finished review; the second
// run sets the same states again.
void RateUsManager::DisableSelf() {
  setActive(loadingImage, false);
  setActive(localReviewPanel, false);
  if (thank) setActive(thankYouScreen, true);
}

// Does not write RateUsShown, so the prompt can appear again after a later start.
void RateUsManager::NoThanks() { DisableSelf(); }

}  // namespace menus
