/*
 * Runs the offer as a cycle of delayed calls: ShowRandomJeep draws a vehicle and schedules
 * HideRandomCarBtn, whose routine waits and calls ShowRandomJeep again. The draw is kept in
 * randomJeep, which the reward and the swap read later. Code that restarts the cycle calls
 * cancelOffers first, or two cycles would run side by side. With a randomJeepTime of 60 the button
 * shows at 60 s, hides at 120 s and returns at 123 s.
 */
#include "openworld/random_car_manager.h"

#include <cmath>

#include "ads/vkt_ads_manager.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "gameplay/vkt_game_controller.h"
#include "openworld/vehicle_swap_in_place.h"
#include "state/current_mode.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace game {

namespace {

// An unset reference, or one whose object is gone, is passed over.
void show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.get()) o->setActive(active);
}

}  // namespace

// The strings given to invoke and cancelInvoke below must match the names registered here. The
// reward step has no entry because the video's callback calls it directly.
RandomCarManager::RandomCarManager() {
  using C = RandomCarManager;
  registerOperation("ShowRandomJeep", &C::ShowRandomJeep);
  registerOperation("HideRandomCarBtn", &C::HideRandomCarBtn);
  registerOperation("WatchVideoToGetRandomJeep", &C::WatchVideoToGetRandomJeep);
  registerOperation("DisableRandomJeepsButton", &C::DisableRandomJeepsButton);
  registerOperation("EnableRandomJeepsButton", &C::EnableRandomJeepsButton);
  registerOperation("HideNoVideoBox", &C::HideNoVideoBox);
}

void RandomCarManager::onEnable() { Instance = this; }

void RandomCarManager::onDestroy() {
  // Another offer may have replaced this one in Instance by being enabled later; that entry must
  // stay.
  if (Instance.get() == this) Instance.reset();
}

void RandomCarManager::start() {
  if (const auto* store = config::RemoteConfigManager::Instance.get()) {
    canShowRandomJeeps =
        store->GetRemoteConfigBoolValue(config::AD_Placeholders::IsRewardedJeepsTopBtn);
    const float remote = store->GetRemoteConfigFloatValue(config::AD_Placeholders::RandomJeepTime);
    // Zero, a negative value, NaN or infinity cannot serve as a delay, so the scene's own value
    // survives them.
    if (std::isfinite(remote) && remote > 0) {
      randomJeepTime = remote;
    } else {
      engine::log::warning("RandomCarManager: RandomJeepTime " + std::to_string(remote) +
                           " is not a time; the offer keeps " + std::to_string(randomJeepTime) +
                           " s");
    }
  }
  isOpenWorld = GameManager::Instance().currentmode == CurrentMode::OpenWorld;
  if (const SaveData* data = SaveData::Instance.get()) {
    currentJeepIndex = data->CurrentPlayer;
    totalJeeps = static_cast<int>(data->players.size());
  }
  // A record that never went through the vehicle selection lists no
  // vehicles yet: the open world's own are the ones to offer.
  if (const VKT_GameController* level = VKT_GameController::instance.get();
      totalJeeps == 0 && level) {
    totalJeeps = static_cast<int>(level->openWorldPlayers.size());
  }
  if (isOpenWorld && canShowRandomJeeps) invoke("ShowRandomJeep", randomJeepTime);
}

void RandomCarManager::ShowRandomJeep() {
  // The redraw loop below ends only if there is an index other than the current one. Returning
  // here also ends the cycle, as nothing further is scheduled.
  if (totalJeeps < 2) {
    engine::log::warning("RandomCarManager: " + std::to_string(totalJeeps) +
                         " vehicle(s), none other to offer");
    return;
  }
  // A draw equal to the vehicle in use is thrown away and repeated: with currentJeepIndex 2, a 2
  // is never offered.
  do {
    randomJeep = engine().random().range(0, totalJeeps);
  } while (randomJeep == currentJeepIndex);
  const auto at = static_cast<std::size_t>(randomJeep);
  // The lists are scene data and may be shorter than the vehicle list; an index past their end
  // leaves the image or the name unchanged.
  if (engine::Image* image = RandomJeepImage.get(); image && at < JeepSprites.size()) {
    image->sprite = JeepSprites[at];
  }
  if (engine::Text* name = RandomJeepName.get(); name && at < JeepNames.size()) {
    name->text = JeepNames[at];
  }
  show(RandomCarButton, true);
  invoke("HideRandomCarBtn", randomJeepTime);
}

void RandomCarManager::HideRandomCarBtn() {
  // A wait already running is stopped first, so only one routine leads to the next offer.
  stopRoutine(hiding_);
  hiding_ = startRoutine(HideRandomCarBtnRoutine());
}

engine::Routine RandomCarManager::HideRandomCarBtnRoutine() {
  show(RandomCarButton, false);
  co_await engine::WaitSeconds{kHiddenSeconds};
  ShowRandomJeep();
}

void RandomCarManager::WatchVideoToGetRandomJeep() {
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    if (VKT_GameController* level = VKT_GameController::instance.get()) {
      show(level->Game_Elements.NoNetBox, true);
    }
    invoke("HideNoVideoBox", kNoVideoSeconds);
    return;
  }
  // The component may be gone by the time the video ends, so the callback holds a reference and
  // checks it instead of capturing `this`.
  ads::VKT_AdsManager::ShowRewardedVideo([self = engine::Ref<RandomCarManager>(this)] {
    if (RandomCarManager* offer = self.get()) offer->GetRandomJeepWithRewardedVideo();
  });
}

void RandomCarManager::HideNoVideoBox() {
  if (VKT_GameController* level = VKT_GameController::instance.get()) {
    show(level->Game_Elements.NoNetBox, false);
  }
}

void RandomCarManager::GetRandomJeepWithRewardedVideo() {
  GameManager::Instance().testVehicleIndex = randomJeep;
  if (const VKT_GameController* level = VKT_GameController::instance.get()) {
    // Holds the vehicle about to be replaced; `swapped` puts the new one in its place.
    currentJeepRCC = level->player;
  }
  SwapVehicleInPlace(randomJeep,
                     [self = engine::Ref<RandomCarManager>(this)](engine::GameObject& vehicle) {
                       if (RandomCarManager* offer = self.get()) offer->swapped(vehicle);
                     });
}

void RandomCarManager::swapped(engine::GameObject& vehicle) {
  currentJeepRCC = vehicle;
  // From here on the next draw excludes the vehicle just received.
  currentJeepIndex = randomJeep;
  // The vehicle in use from now on, also after the scene is loaded again.
  GameManager::Instance().CurrentPlayer = randomJeep;
  if (SaveData* data = SaveData::Instance.get()) data->CurrentPlayer = randomJeep;
  // The order matters: cancelOffers also stops hiding_, so called second it would end the routine
  // that HideRandomCarBtn has just started. The next offer comes kHiddenSeconds after the swap.
  cancelOffers();
  HideRandomCarBtn();
}

// The cycle can be waiting in three places: before an offer, while the button shows, and while it
// is hidden. Each has its own cancellation here.
void RandomCarManager::cancelOffers() {
  cancelInvoke("HideRandomCarBtn");
  cancelInvoke("ShowRandomJeep");
  stopRoutine(hiding_);
}

void RandomCarManager::DisableRandomJeepsButton() {
  show(RandomCarButton, false);
  cancelOffers();
}

// Starts with a full randomJeepTime wait, not with an offer at once. Repeated calls restart that
// wait and do not add a second cycle.
void RandomCarManager::EnableRandomJeepsButton() {
  if (!isOpenWorld || !canShowRandomJeeps) return;
  cancelOffers();
  invoke("ShowRandomJeep", randomJeepTime);
}

}  // namespace game
