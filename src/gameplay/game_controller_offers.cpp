// The rewarded continuations of an outcome (revive, double reward), the
// paid reposition and its no-video box, the repair button, the HUD's other
// rewarded videos (time, repair, camera, controls, the open world's test
// drive and fuel), and putting the vehicle back on the road.

#include <functional>

#include "ads/vkt_ads_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/player_manager.h"
#include "state/coins.h"

namespace game {

namespace {

// Shows "03", "02", "01" and "00" on `text`, one second of real time apart.
engine::Routine countDown(engine::Ref<engine::Text> text, engine::WaitRealtime step) {
  // The text is looked up again for each figure because it may be gone after a wait; the count
  // goes on without it. With a step of one second the caller resumes after three, as "00" has no
  // wait of its own.
  for (const char* figure : {"03", "02", "01"}) {
    if (engine::Text* label = text.get()) label->text = figure;
    co_await step;
  }
  if (engine::Text* label = text.get()) label->text = "00";
}

// A callback that reaches the controller only while it lives.
template <class Operation>
std::function<void()> whileAlive(VKT_GameController& controller, Operation operation) {
  // The reference is resolved when the callback fires, not when it is made, since a video can
  // outlast the controller that asked for it.
  return [self = engine::Ref<VKT_GameController>(controller), operation] {
    if (VKT_GameController* live = self.get()) (live->*operation)();
  };
}

}  // namespace

// ---------------------------------------------------------------------------
// Revive (lost parking level)

void VKT_GameController::ReviveCountdownPanel() {
  run_.advance(RunPhase::Panels);
  show(Game_Elements.Revive, true);
  // With no ad ready there is nothing to count down to, so the loss takes the same way as a
  // skipped ad and goes on to the failure panel.
  if (ads::VKT_AdsManager::IsRewardedInterstitialAvailable()) {
    reviveCountdown_ = startRoutine(ReviveCountdownStart());
  } else {
    ReviveSkipReward();
  }
}

engine::Routine VKT_GameController::ReviveCountdownStart() {
  co_await countDown(Game_Elements.ReviveCountdown, countDownTimerDelay);
  // The ad is given both ways out: the reward revives the run, a skip leads to DelayFail.
  ads::VKT_AdsManager::ShowRewardedInterstitial(
      whileAlive(*this, &VKT_GameController::ReviveRewardOnRewardedInterAd),
      whileAlive(*this, &VKT_GameController::ReviveSkipReward));
}

void VKT_GameController::ReviveSkipReward() {
  // Ends a count that is still running, so that a skip during it is not followed by the ad.
  // DelayFail has its own guard, so a repeated skip opens no second failure panel.
  stopRoutine(reviveCountdown_);
  startRoutine(DelayFail());
}

void VKT_GameController::ReviveRewardOnRewardedInterAd() {
  // This flag also makes CompleteMethod leave out its interstitial if the revived run is completed
  // later.
  rewardedInterShown = true;
  show(Game_Elements.Revive, false);
  show(Game_Elements.RepositionedBox, true);
  invoke("RepPanelDeactive", 3);
  ads::VKT_AdsManager::ShowBanner();
  OneMoreChance();
}

// Puts a lost run back into play: time runs, the vehicle and the controls return, and the loss is
// wiped from both the game state and run_. Without a vehicle nothing is changed and the loss
// stands.
void VKT_GameController::OneMoreChance() {
  if (!player) return;
  engine().setTimeScale(1);
  show(player, true);
  show(Controlls, true);
  // isLost() reads this status. Left in place, it would stop GameTimer from counting and make
  // OnLevelCheck take the next completion for a loss.
  GameManager::Instance().GameStatus.reset();
  run_.revive();
  // The music and the level timer stay off for the rest of the level.
  RepositionPlayer();
}

// ---------------------------------------------------------------------------
// Double reward (completed level)

void VKT_GameController::StartCountdownPanel() {
  run_.advance(RunPhase::Panels);
  show(CountdownForRewardedInterAd, true);
  // Follows the revive's pattern: a count and an ad when one is ready, otherwise straight on to
  // the completion panel with the coins as they are.
  if (ads::VKT_AdsManager::IsRewardedInterstitialAvailable()) {
    doubleRewardCountdown_ = startRoutine(countdownStart());
  } else {
    SkipDoubleReward();
  }
}

engine::Routine VKT_GameController::countdownStart() {
  co_await countDown(CountdownText, countDownTimerDelay);
  // The count's panel goes before the ad is asked for, so both the reward popup and the completion
  // panel find it closed.
  show(CountdownForRewardedInterAd, false);
  ads::VKT_AdsManager::ShowRewardedInterstitial(
      whileAlive(*this, &VKT_GameController::RewardOnRewardedInterAd),
      whileAlive(*this, &VKT_GameController::SkipDoubleReward));
}

void VKT_GameController::SkipDoubleReward() {
  // As with the revive, a skip during the count must stop it, or the ad would still come up over
  // the completion panel.
  stopRoutine(doubleRewardCountdown_);
  startRoutine(CompleteMethod());
}

// The completion panel is not opened here: the popup stays until CloseSuccessPanel or
// ContinueRegular hides it and goes on to CompleteMethod. The flag set first spares the player the
// interstitial that CompleteMethod would otherwise add.
void VKT_GameController::RewardOnRewardedInterAd() {
  rewardedInterShown = true;
  show(rewardedInterSuccessPopUp, true);
  DoubleLevelCoins();
}

void VKT_GameController::CloseSuccessPanel() {
  show(rewardedInterSuccessPopUp, false);
  startRoutine(CompleteMethod());
}

void VKT_GameController::ContinueRegular() {
  show(rewardedInterSuccessPopUp, false);
  // invoke reaches a method by its name, so DelayedCompleteMethod stands between it and the
  // CompleteMethod routine.
  invoke("DelayedCompleteMethod", 0.5);
}

void VKT_GameController::GiveDoubleReward() { DoubleLevelCoins(); }

// The ad's reward and GiveDoubleReward share this guard. Whichever comes second gets false and
// leaves the count alone, so a level's coins are never multiplied by four.
bool VKT_GameController::DoubleLevelCoins() {
  if (coinsDoubled_) {
    engine::log::warning("VKT_GameController: this level's coins are doubled already");
    return false;
  }
  coinsDoubled_ = true;
  CoinsCount = doubleCoins(CoinsCount);
  if (engine::Text* text = CoinsCollect.get()) text->text = std::to_string(CoinsCount);
  return true;
}

// ---------------------------------------------------------------------------
// Paid reposition, repair button, no-video box

void VKT_GameController::ShowRewardedVideo() {
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    ShowNoVideoBox();
    return;
  }
  // Raised only once a video is known to be ready. RepositionPlayer reads it to show the
  // repositioned box and then clears it.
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
  // Showing the button depends on the mode, while hiding it does not, so DisableRepairButton can
  // be called in every mode.
  if (modePart().offersRepair()) show(Game_Elements.RepairButton, true);
}

void VKT_GameController::DisableRepairButton() { show(Game_Elements.RepairButton, false); }

// ---------------------------------------------------------------------------
// The HUD's rewarded videos

namespace {

// Shows the rewarded video with `reward`, or the controller's no-video box.
void offerVideo(VKT_GameController& controller, std::function<void()> reward) {
  // When no video is ready the reward is dropped, not kept for later; the player has to ask again.
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    controller.ShowNoVideoBox();
    return;
  }
  ads::VKT_AdsManager::ShowRewardedVideo(std::move(reward));
}

}  // namespace

void VKT_GameController::DoubleTimeVideo() {
  if (!modePart().offersDoubleTime()) return;
  offerVideo(*this, whileAlive(*this, &VKT_GameController::DoubleTimeRewarded));
}

void VKT_GameController::DoubleTimeRewarded() {
  // The button goes away with the reward, so the offer is not made again from it. The box that
  // replaces it is closed five seconds later by HideDoubleTimeBox.
  show(Game_Elements.doubleTimeBtn, false);
  show(Game_Elements.doubleTimeBox, true);
  modePart().doubleTimeRewarded();
  ads::VKT_AdsManager::HideAdaptiveBanner();
  invoke("HideDoubleTimeBox", 5);
}

void VKT_GameController::HideDoubleTimeBox() {
  show(Game_Elements.doubleTimeBox, false);
  ads::VKT_AdsManager::HideAdaptiveBanner();
}

void VKT_GameController::TimerPauseVideo() {
  // Too late for the video once the last two seconds run.
  if (!modePart().offersUnlimitedTime(LevelTime)) {
    ShowNoVideoBox();
    return;
  }
  offerVideo(*this, whileAlive(*this, &VKT_GameController::PauseTimerRewarded));
}

void VKT_GameController::PauseTimerRewarded() {
  isTimerEnabled = false;
  // GameTimer is what counts LevelTime down and loses the level at 0. With its invoke cancelled
  // the time keeps its value and no longer ends the run.
  cancelInvoke("GameTimer");
  show(Game_Elements.Timer, false);
  show(Game_Elements.unlimitedTimeBtn, false);
  show(Game_Elements.UnlimitedTimeBox, true);
  modePart().timerStopped();
  ads::VKT_AdsManager::HideAdaptiveBanner();
  invoke("HideUnlimitedTimeBox", 2);
}

void VKT_GameController::HideUnlimitedTimeBox() {
  show(Game_Elements.UnlimitedTimeBox, false);
  ads::VKT_AdsManager::HideAdaptiveBanner();
}

void VKT_GameController::RepairJeepWithRewardedVideo() {
  offerVideo(*this, whileAlive(*this, &VKT_GameController::RepairJeep));
}

void VKT_GameController::RepairJeep() {
  // The kit raises OnJeepRepair once the body is whole, which hides the button.
  if (engine::GameObject* vehicle = player.get()) {
    if (auto* controller = vehicle->getComponent<kits::VehicleController>()) controller->Repair();
  }
}

void VKT_GameController::ChangeCameraByAD() {
  offerVideo(*this, whileAlive(*this, &VKT_GameController::ChangeCam));
}

void VKT_GameController::ChangeCam() {
  if (kits::ChaseCamera* camera = MainCamera.get()) camera->ChangeCamera();
}

void VKT_GameController::ChangeControlRewardedVideo(int nbr) {
  // The reward callback takes no argument, so the choice waits here until ChangeController reads
  // it. A second request before the first reward arrives also changes what the first one gives.
  controlNum = nbr;
  offerVideo(*this, whileAlive(*this, &VKT_GameController::ChangeController));
}

void VKT_GameController::ChangeController() {
  kits::VehicleKitSettings& kit = kits::VehicleKitSettings::Instance();
  // 1 selects the steering wheel and 0 the touch screen; any other number keeps the layout and
  // only straightens the wheels.
  if (controlNum == 1) {
    kit.SetMobileController(kits::MobileController::SteeringWheel);
  } else if (controlNum == 0) {
    kit.SetMobileController(kits::MobileController::TouchScreen);
  }
  // Whatever the layout, the wheels come back to straight.
  if (engine::GameObject* vehicle = player.get()) {
    if (auto* controller = vehicle->getComponent<kits::VehicleController>()) {
      controller->input.steer = 0;
      controller->steerAngleNow = 0;
    }
  }
}

// ---------------------------------------------------------------------------
// The open world's test drive and fuel

void VKT_GameController::TestDriveByAD(std::function<void()> reward) {
  // The caller's reward is passed on without the whileAlive guard, so the caller must make sure it
  // can still run after the objects it uses are gone. RefillByAD works the same way.
  offerVideo(*this, std::move(reward));
}

void VKT_GameController::RefillByAD(std::function<void()> reward) {
  offerVideo(*this, std::move(reward));
}

void VKT_GameController::TestDriveADClicked() {
  // The manager exists only in the open world, so the reference is tested on each use here and in
  // the fuel methods below.
  if (auto* world = OpenWorld_GameplayManager::Instance.get()) world->ShowADForTestDrive();
}

void VKT_GameController::CloseTestDriveADPanel() { show(Game_Elements.testDriveByADPanel, false); }

// The fuel panels' buttons go to the open world's manager; without one
// (every other mode) they do nothing.
void VKT_GameController::GiveFreeFuelWithInter() {
  if (auto* world = OpenWorld_GameplayManager::Instance.get()) world->GiveFreeFuelWithInter();
}

void VKT_GameController::RefillFuelForExtraCash() {
  if (auto* world = OpenWorld_GameplayManager::Instance.get()) world->RefillFuelForExtraCash();
}

void VKT_GameController::RefillFuelForAD() {
  if (auto* world = OpenWorld_GameplayManager::Instance.get()) world->RefillFuelForAD();
}

void VKT_GameController::RefillFuelForCash() {
  if (auto* world = OpenWorld_GameplayManager::Instance.get()) world->RefillFuelForCash();
}

void VKT_GameController::CloseFuelPanels() {
  if (auto* world = OpenWorld_GameplayManager::Instance.get()) world->CloseFuelPanels();
}

namespace {

// Rejects a negative index, one past the end and an empty slot. It has to be asked before the
// current vehicle is taken out of play.
bool hasTemplate(const std::vector<const engine::GameObject*>& templates, int index) {
  if (index >= 0 && index < static_cast<int>(templates.size()) && templates[index]) return true;
  engine::log::error("VKT_GameController: openWorldPlayers has no vehicle " +
                     std::to_string(index) + "; the vehicle stays");
  return false;
}

}  // namespace

void VKT_GameController::ReSpawnTestVehicle(int index) {
  // The place of the last spawn serves when the open world has no testCarPos.
  engine::Vec3 position = spawnPos;
  engine::Quat rotation = spawnRot;
  if (const OpenWorld_GameplayManager* world = OpenWorld_GameplayManager::Instance.get()) {
    if (const engine::GameObject* point = world->testCarPos.get()) {
      position = point->transform().position();
      rotation = point->transform().rotation();
    }
  }
  // The routine is this controller's, so `this` outlives it.
  SwapPlayerVehicle(index, position, rotation, [this](engine::GameObject&) {
    // Each test-drive car is taken once per visit of the open world.
    if (engine::GameObject* trigger = GameManager::Instance().currentTestDriveTrigger.get()) {
      engine().destroy(*trigger);
    }
  });
}

// Starts the exchange and returns true at once; the new vehicle appears later, in
// PlayerSpawnDelay, which calls `done` at its end. An empty `player` marks a swap that has not yet
// produced its vehicle, so a second request is refused in that time. Both checks come before any
// member is changed, so a refusal leaves the current vehicle in play.
bool VKT_GameController::SwapPlayerVehicle(int index, engine::Vec3 position, engine::Quat rotation,
                                           std::function<void(engine::GameObject&)> done) {
  if (!player) {
    engine::log::warning("VKT_GameController: no vehicle in play (a swap is under way); vehicle " +
                         std::to_string(index) + " is not swapped in");
    return false;
  }
  if (!hasTemplate(openWorldPlayers, index)) return false;
  spawnPos = position;
  spawnRot = rotation;
  // The old vehicle must be handed over before `player` is emptied: PlayerSpawnDelay destroys it
  // through this reference.
  lastSpawnPlayer = player;
  player.reset();
  startRoutine(PlayerSpawnDelay(index, std::move(done)));
  return true;
}

// Spreads the swap over several short waits, at about 0.02, 0.03, 0.04 and 0.05 seconds from the
// start: the new vehicle is made and attached, the player manager is told, the old vehicle is
// destroyed, and last the fuel warning and water sound end and `done` runs. Between the first and
// third step both vehicles exist.
engine::Routine VKT_GameController::PlayerSpawnDelay(
    int index, std::function<void(engine::GameObject&)> done) {
  co_await engine::WaitSeconds{0.02};
  // The index was checked by SwapPlayerVehicle before the wait, so openWorldPlayers must not
  // shrink while a swap is under way.
  player = &engine().instantiate(*openWorldPlayers[index], spawnPos, spawnRot);
  rb = player->getComponent<engine::Rigidbody>();
  // A kinematic body is not moved by gravity or contacts, which holds the new vehicle at its spawn
  // place while the old one may still stand there.
  if (engine::Rigidbody* body = rb.get()) body->setKinematic(true);
  attachToVehicle();
  co_await engine::WaitSeconds{0.01};
  // Every reference is tested again after a wait, because the vehicle or the manager may have been
  // destroyed in the meantime.
  if (PlayerManager* players = PlayerManager::Instance.get(); players && player) {
    players->SetPlayerCar(*player);
  }
  co_await engine::WaitSeconds{0.01};
  if (engine::GameObject* previous = lastSpawnPlayer.get()) engine().destroy(*previous);
  co_await engine::WaitSeconds{0.01};
  if (auto* world = OpenWorld_GameplayManager::Instance.get()) world->HandleFuelWarningPanel(false);
  if (engine::AudioSource* water = SFX_Elements.WaterBGMusicLoops.get();
      water && water->isPlaying()) {
    water->stop();
  }
  // `done` needs the new vehicle, so it is left out if that was destroyed during the waits.
  if (engine::GameObject* vehicle = player.get(); vehicle && done) done(*vehicle);
}

// ---------------------------------------------------------------------------
// Reposition

void VKT_GameController::ResetPosition() {
  // Outside the modes with free resets, two are free and the rest cost a video. The first call
  // takes resetNum from 0 to 1, the second from 1 to 2 and puts the ad picture on the button, and
  // the third finds 2 and asks for the video.
  if (modePart().freeResets()) {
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
  // Runs on every path, also when a video was only asked for and the vehicle has not moved yet.
  modePart().afterReset();
}

void VKT_GameController::RepositionPlayer() {
  if (isRepByAd) {
    show(Game_Elements.RepositionedBox, true);
    invoke("RepPanelDeactive", 2);
  }
  engine::GameObject* vehicle = player.get();
  if (engine::Rigidbody* body = rb.get(); vehicle && body) {
    // Speed from before the reset would otherwise carry on at the new place. The vehicle is also
    // switched off while it is moved and comes back on once it stands at the point.
    body->setVelocity(engine::Vec3::zero());
    vehicle->setActive(false);
  }
  if (engine::GameObject* point = modePart().repositionPoint(); point && vehicle) {
    vehicle->transform().setPosition(point->transform().position());
    vehicle->transform().setRotation(point->transform().rotation());
    vehicle->setActive(true);
  }
  // Cleared on each call, so the next free reset does not show the box that belongs to a paid one.
  isRepByAd = false;
}

void VKT_GameController::LandSlidingIndicator() {
  if (engine::Image* image = LandSlidingImage.get()) image->gameObject().setActive(true);
  // ImageDelay takes the picture away again, so it needs no call from whoever shows it.
  invoke("ImageDelay", 2);
}

void VKT_GameController::ImageDelay() {
  if (engine::Image* image = LandSlidingImage.get()) image->gameObject().setActive(false);
}

}  // namespace game
