// The rewarded continuations of an outcome (revive, double reward), the
// paid reposition and its no-video box, the repair button, and putting the
// vehicle back on the road.

#include <functional>

#include "ads/vkt_ads_manager.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"

namespace game {

namespace {

// Shows "03", "02", "01" and "00" on `text`, one second of real time apart.
engine::Routine countDown(engine::Ref<engine::Text> text, engine::WaitRealtime step) {
  for (const char* figure : {"03", "02", "01"}) {
    if (engine::Text* label = text.get()) label->text = figure;
    co_await step;
  }
  if (engine::Text* label = text.get()) label->text = "00";
}

// A callback that reaches the controller only while it lives.
template <class Operation>
std::function<void()> whileAlive(VKT_GameController& controller, Operation operation) {
  return [self = engine::Ref<VKT_GameController>(controller), operation] {
    if (VKT_GameController* live = self.get()) (live->*operation)();
  };
}

}  // namespace

// ---------------------------------------------------------------------------
// Revive (lost parking level)

void VKT_GameController::ReviveCountdownPanel() {
  show(Game_Elements.Revive, true);
  if (ads::VKT_AdsManager::IsRewardedInterstitialAvailable()) {
    reviveCountdown_ = startRoutine(ReviveCountdownStart());
  } else {
    ReviveSkipReward();
  }
}

engine::Routine VKT_GameController::ReviveCountdownStart() {
  co_await countDown(Game_Elements.ReviveCountdown, countDownTimerDelay);
  ads::VKT_AdsManager::ShowRewardedInterstitial(
      whileAlive(*this, &VKT_GameController::ReviveRewardOnRewardedInterAd),
      whileAlive(*this, &VKT_GameController::ReviveSkipReward));
}

void VKT_GameController::ReviveSkipReward() {
  stopRoutine(reviveCountdown_);
  startRoutine(DelayFail());
}

void VKT_GameController::ReviveRewardOnRewardedInterAd() {
  rewardedInterShown = true;
  show(Game_Elements.Revive, false);
  show(Game_Elements.RepositionedBox, true);
  invoke("RepPanelDeactive", 3);
  ads::VKT_AdsManager::ShowBanner();
  OneMoreChance();
}

void VKT_GameController::OneMoreChance() {
  if (!player) return;
  engine().setTimeScale(1);
  show(player, true);
  show(Controlls, true);
  GameManager::Instance().GameStatus.reset();
  // The music and the level timer stay off for the rest of the level.
  RepositionPlayer();
}

// ---------------------------------------------------------------------------
// Double reward (completed level)

void VKT_GameController::StartCountdownPanel() {
  show(CountdownForRewardedInterAd, true);
  if (ads::VKT_AdsManager::IsRewardedInterstitialAvailable()) {
    doubleRewardCountdown_ = startRoutine(countdownStart());
  } else {
    SkipDoubleReward();
  }
}

engine::Routine VKT_GameController::countdownStart() {
  co_await countDown(CountdownText, countDownTimerDelay);
  show(CountdownForRewardedInterAd, false);
  ads::VKT_AdsManager::ShowRewardedInterstitial(
      whileAlive(*this, &VKT_GameController::RewardOnRewardedInterAd),
      whileAlive(*this, &VKT_GameController::SkipDoubleReward));
}

void VKT_GameController::SkipDoubleReward() {
  stopRoutine(doubleRewardCountdown_);
  startRoutine(CompleteMethod());
}

void VKT_GameController::RewardOnRewardedInterAd() {
  rewardedInterShown = true;
  show(rewardedInterSuccessPopUp, true);
  CoinsCount *= 2;
}

void VKT_GameController::CloseSuccessPanel() {
  show(rewardedInterSuccessPopUp, false);
  startRoutine(CompleteMethod());
}

void VKT_GameController::ContinueRegular() {
  show(rewardedInterSuccessPopUp, false);
  invoke("DelayedCompleteMethod", 0.5);
}

void VKT_GameController::GiveDoubleReward() { CoinsCount *= 2; }

// ---------------------------------------------------------------------------
// Paid reposition, repair button, no-video box

void VKT_GameController::ShowRewardedVideo() {
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    ShowNoVideoBox();
    return;
  }
  isRepByAd = true;
  ads::VKT_AdsManager::ShowRewardedVideo(whileAlive(*this, &VKT_GameController::RepositionPlayer));
}

void VKT_GameController::ShowNoVideoBox() {
  show(Game_Elements.NoNetBox, true);
  invoke("NoNetPanelDeactive", 2);
}

void VKT_GameController::NoNetPanelDeactive() { show(Game_Elements.NoNetBox, false); }

void VKT_GameController::RepPanelDeactive() { show(Game_Elements.RepositionedBox, false); }

void VKT_GameController::EnableRepairButton() {
  if (mode() == CurrentMode::OpenWorld && remoteBool(config::AD_Placeholders::IsRepairBtn)) {
    show(Game_Elements.RepairButton, true);
  }
}

void VKT_GameController::DisableRepairButton() { show(Game_Elements.RepairButton, false); }

// ---------------------------------------------------------------------------
// Reposition

void VKT_GameController::ResetPosition() {
  if (mode() == CurrentMode::Stunt) {
    RepositionPlayer();
  } else if (resetNum >= 2) {
    ShowRewardedVideo();
  } else {
    ++resetNum;
    RepositionPlayer();
    if (resetNum == 2) {
      if (engine::Image* image = Game_Elements.resetBtnImg.get()) {
        image->sprite = Game_Elements.resetAd;
      }
    }
  }

  if (mode() != CurrentMode::OpenWorld) return;
  GameManager& state = GameManager::Instance();
  if (state.isWaterEnter) {
    state.isWaterEnter = false;
    state.dragIncrease = false;
    // open world: the vehicle's CarHandler hides its water and mud particles.
    if (engine::AudioSource* water = SFX_Elements.WaterBGMusicLoops.get();
        water && water->isPlaying()) {
      water->stop();
    }
  }
  // open world: during an active transport challenge the trolley's lid is raised for 4 s.
}

void VKT_GameController::RepositionPlayer() {
  if (isRepByAd) {
    show(Game_Elements.RepositionedBox, true);
    invoke("RepPanelDeactive", 2);
  }
  engine::GameObject* vehicle = player.get();
  if (engine::Rigidbody* body = rb.get(); vehicle && body) {
    // open world: an active transport challenge hides the trolley here.
    body->setVelocity(engine::Vec3::zero());
    vehicle->setActive(false);
  }
  if (engine::GameObject* point = lastSpawnPoint.get(); point && vehicle) {
    // open world: once a mission has started, currentMissionSpawnPoint is the point instead.
    vehicle->transform().setPosition(point->transform().position());
    vehicle->transform().setRotation(point->transform().rotation());
    // open world: an active transport challenge straightens the trolley and shows it again.
    vehicle->setActive(true);
  }
  isRepByAd = false;
}

void VKT_GameController::LandSlidingIndicator() {
  if (engine::Image* image = LandSlidingImage.get()) image->gameObject().setActive(true);
  invoke("ImageDelay", 2);
}

void VKT_GameController::ImageDelay() {
  if (engine::Image* image = LandSlidingImage.get()) image->gameObject().setActive(false);
}

}  // namespace game
