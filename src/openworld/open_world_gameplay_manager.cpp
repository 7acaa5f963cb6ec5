// The open world's manager apart from the missions: start-up, the mission
// timer, coins, fuel, nitrous, the vehicle-control settings, the respawn,
// the periodic interstitial, the minimap switch and the ways out. The
// missions are in open_world_mission_flow.cpp.

#include "openworld/open_world_gameplay_manager.h"

#include <cmath>
#include <cstdio>

#include "ads/vkt_ads_manager.h"
#include "config/remote_config_manager.h"
#include "effects/ui_fader.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "openworld/car_handler.h"
#include "openworld/mission_handler.h"
#include "openworld/player_manager.h"
#include "state/game_manager.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace game {

// Buttons and delayed calls reach these methods through the registered string, so a name here has
// to match the one used in the scene or in a call such as invoke("HideNoCashPanel"). Renaming a
// method does not require renaming its string; changing the string breaks its callers.
OpenWorld_GameplayManager::OpenWorld_GameplayManager() {
  using M = OpenWorld_GameplayManager;
  registerOperation("InitializeOpenWorld", &M::InitializeOpenWorld);
  registerOperation("UpdateCoinsText", &M::UpdateCoinsText);
  registerOperation("HideNoCashPanel", &M::HideNoCashPanel);
  registerOperation("RefillFuelForCash", &M::RefillFuelForCash);
  registerOperation("RefillFuelForExtraCash", &M::RefillFuelForExtraCash);
  registerOperation("RefillFuelForAD", &M::RefillFuelForAD);
  registerOperation("RefillReward", &M::RefillReward);
  registerOperation("GiveFreeFuelWithInter", &M::GiveFreeFuelWithInter);
  registerOperation("CloseFuelPanels", &M::CloseFuelPanels);
  registerOperation("NosButton", &M::NosButton);
  registerOperation("RewardNOS", &M::RewardNOS);
  registerOperation("NosRewardVideo", &M::NosRewardVideo);
  registerOperation("SetControllerBehaviour", &M::SetControllerBehaviour);
  // Operations take no argument, so the layout index is baked into three names, SetController0 to
  // SetController2. It is captured by value because the loop variable is gone when a button fires.
  for (int layout : {0, 1, 2}) {
    addOperation("SetController" + std::to_string(layout), [layout](engine::Component& self) {
      static_cast<M&>(self).SetController(layout);
    });
  }
  registerOperation("RespawnAtRandomPoint", &M::RespawnAtRandomPoint);
  registerOperation("MainMenu", &M::MainMenu);
  registerOperation("Home_BTN", &M::Home_BTN);
  registerOperation("Settings_Btn", &M::Settings_Btn);
  registerOperation("Radio_BTN", &M::Radio_BTN);
  registerOperation("ChallangeAcceptBtn", &M::ChallangeAcceptBtn);
  registerOperation("ChallangeRejecetBtn", &M::ChallangeRejecetBtn);
  registerOperation("Next_BTN", &M::Next_BTN);
  registerOperation("Quit_Mission", &M::Quit_Mission);
  registerOperation("Restart_BTN", &M::Restart_BTN);
  registerOperation("Pause_Mission", &M::Pause_Mission);
  registerOperation("Resume_Mission", &M::Resume_Mission);
  registerOperation("Next_Btn_RacePanel", &M::Next_Btn_RacePanel);
  registerOperation("RewardedAd_NextLvl", &M::RewardedAd_NextLvl);
  registerOperation("DoubleRewarded", &M::DoubleRewarded);
  registerOperation("SkipLVLRewarded", &M::SkipLVLRewarded);
  registerOperation("Coins300RewardedAD", &M::Coins300RewardedAD);
  registerOperation("NOSRewarded", &M::NOSRewarded);
}

// ---------------------------------------------------------------------------
// Helpers

VKT_GameController* OpenWorld_GameplayManager::controller() {
  return VKT_GameController::instance.get();
}

// An empty reference is skipped, so callers can pass optional scene objects without testing them
// first.
void OpenWorld_GameplayManager::show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

// Looked up afresh on each call rather than cached, because the controller's player can change,
// for instance when a test vehicle is spawned. The result is nullptr before the first spawn, so
// callers have to test it.
engine::GameObject* OpenWorld_GameplayManager::playerVehicle() const {
  VKT_GameController* level = controller();
  return level ? level->player.get() : nullptr;
}

CarHandler* OpenWorld_GameplayManager::playerCarHandler() const {
  engine::GameObject* vehicle = playerVehicle();
  return vehicle ? vehicle->getComponent<CarHandler>() : nullptr;
}

kits::VehicleController* OpenWorld_GameplayManager::playerController() const {
  engine::GameObject* vehicle = playerVehicle();
  return vehicle ? vehicle->getComponent<kits::VehicleController>() : nullptr;
}

void OpenWorld_GameplayManager::fadeOut(float seconds) {
  effects::UIFader::FadeIfPresent(effects::UIFader::FADE::FadeOut, seconds, 0);
}

void OpenWorld_GameplayManager::fadeIn(float seconds) {
  effects::UIFader::FadeIfPresent(effects::UIFader::FADE::FadeIn, seconds, 0);
}

void OpenWorld_GameplayManager::stopWaterLoop() {
  VKT_GameController* level = controller();
  engine::AudioSource* water = level ? level->SFX_Elements.WaterBGMusicLoops.get() : nullptr;
  if (water && water->isPlaying()) water->stop();
}

// Ad callbacks may arrive after the scene has gone. The closure therefore holds an engine
// reference instead of a raw this, and does nothing once that reference no longer yields a live
// manager.
std::function<void()> OpenWorld_GameplayManager::whileAlive(void (OpenWorld_GameplayManager::*op)()) {
  return [self = engine::Ref<OpenWorld_GameplayManager>(*this), op] {
    if (OpenWorld_GameplayManager* live = self.get()) (live->*op)();
  };
}

// ---------------------------------------------------------------------------
// Lifecycle and start-up

void OpenWorld_GameplayManager::awake() {
  Instance = this;
  // A scene left while paused can leave the time scale at 0, which would stall the game-time waits
  // of the start-up below.
  engine().setTimeScale(1);
}

void OpenWorld_GameplayManager::onDestroy() {
  // Instance is cleared only if it still points here; when another manager has already taken it
  // over in awake, the newer registration must survive this one's destruction.
  if (Instance.get() == this) Instance.reset();
}

void OpenWorld_GameplayManager::start() {
  show(envoirment, true);
  kits::VehicleKitSettings::Instance().mobileControllerEnabled = true;
  startRoutine(InitializeAfterDelay());
  UpdateCoinsText();
}

// Start-up has two stages: a fixed wait, then a poll for the vehicle. Without a gameplay
// controller the poll ends at once, and InitializeOpenWorld then finds no controller and changes
// nothing, so the routine cannot hang on a missing controller.
engine::Routine OpenWorld_GameplayManager::InitializeAfterDelay() {
  co_await engine::WaitSeconds{kInitializeDelay};
  // The gameplay controller spawns the vehicle a little after this scene
  // has loaded; it is taken over once it is there.
  co_await engine::WaitUntil{[] {
    const VKT_GameController* level = controller();
    return !level || level->player;
  }};
  InitializeOpenWorld();
}

// Runs once the vehicle exists, since it hands that vehicle to the PlayerManager. It also takes
// the HUD's timer text, which UpdateTimeText writes to from then on; until then timerText is
// whatever the scene set.
void OpenWorld_GameplayManager::InitializeOpenWorld() {
  if (VKT_GameController* level = controller()) {
    show(level->Game_Elements.Timer, false);
    timerText = level->Game_Elements.Timer_txt;
    // The open world's one-shot nitrous.
    show(level->Game_Elements.NosBtn, true);
    // The button object was activated just above; this call restores its scale, image and press
    // component, and withdraws the reward offer. nitrousAvailable needs both an active object and
    // a non-zero scale.
    GiveNOS();
    // The HUD's pause button pauses a mission too.
    if (!missionPauseBtn) missionPauseBtn = level->Game_Elements.pauseBtn;
    show(level->Game_Elements.unlimitedTimeBtn, false);
    showPrices(*level);
    if (PlayerManager* players = PlayerManager::Instance.get()) {
      if (engine::GameObject* vehicle = level->player.get()) players->SetPlayerCar(*vehicle);
    }
  }
}

// ---------------------------------------------------------------------------
// Coins and the mission timer

void OpenWorld_GameplayManager::showPrices(VKT_GameController& level) {
  auto label = [](const engine::Ref<engine::GameObject>& panel, const char* button,
                  const std::string& text) {
    engine::GameObject* found = panel ? panel->findChild(std::string(button) + "/Label") : nullptr;
    if (auto* shown = found ? found->getComponent<engine::Text>() : nullptr) shown->text = text;
  };
  label(level.Game_Elements.fuelRefillPanel, "FillUp",
        "Fill Up: " + std::to_string(fuelPricePerRefill));
  label(level.Game_Elements.fuelRefillByADPanel, "BuyFuel",
        "Buy a Tank: " + std::to_string(3 * fuelPricePerRefill));
}

void OpenWorld_GameplayManager::UpdateCoinsText() {
  VKT_GameController* level = controller();
  engine::Text* text = level ? level->CoinsCollect.get() : nullptr;
  if (text && SaveData::Instance) text->text = std::to_string(SaveData::Instance->Coins);
}

// The new balance is shown and saved straight away. Without save data the call drops the coins, as
// there is no balance to add them to.
void OpenWorld_GameplayManager::AddCoins(int coinsToAdd) {
  if (!SaveData::Instance) return;
  SaveData::Instance->Coins += coinsToAdd;
  UpdateCoinsText();
  VKT_SaveLoad::SaveProgress();
}

// The timer's visibility is set again every frame from useTimer, so showing or hiding it elsewhere
// does not last. useTimer governs the display, while timerIsRunning governs the countdown; a
// stopped timer can therefore stay visible.
void OpenWorld_GameplayManager::update() {
  VKT_GameController* level = controller();
  if (useTimer) {
    if (level) show(level->Game_Elements.Timer, true);
    TimerStatus();
  } else if (level) {
    show(level->Game_Elements.Timer, false);
  }
}

void OpenWorld_GameplayManager::TimerStatus() {
  if (!timerIsRunning) return;
  // The count stops at 1 rather than 0 because the text drops fractions. From 1.01 a frame of 0.02
  // s leaves 0.99, shown as 00:00, and the next frame ends the timer, so the player does not wait
  // a further second at 00:00.
  if (timeRemaining > 1) {
    timeRemaining -= static_cast<float>(engine().clock().deltaTime());
    UpdateTimeText();
    return;
  }
  timeRemaining = 0;
  // Cleared before the outcome is chosen, so expiry is handled once and not again on the next
  // frame.
  timerIsRunning = false;
  OpenWorldMissionType kind;
  // kind is set only when currentKind returns true; with no current mission the timer just stops.
  // Running out of time completes a coin collection but fails a time trial, and other kinds get no
  // outcome here. isMissionOver keeps a mission that has already ended from getting a second one.
  if (!currentKind(kind)) return;
  if (kind == OpenWorldMissionType::CoinsCollect_Challange) {
    if (!isMissionOver) ChallangeCompleted();
  } else if (kind == OpenWorldMissionType::TimeTrial_Challange) {
    if (!isMissionOver) ChallangeFailed();
  }
}

std::string formatMissionTime(float seconds) {
  // Fractions are cut, not rounded, and negative times count as zero: 75.9 becomes 75 and gives
  // "01:15", while -2 gives "00:00".
  const int whole = static_cast<int>(std::max(0.0f, seconds));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
  return text;
}

void OpenWorld_GameplayManager::UpdateTimeText() {
  if (engine::Text* text = timerText.get()) text->text = formatMissionTime(timeRemaining);
}

// ---------------------------------------------------------------------------
// Fuel

void OpenWorld_GameplayManager::UpdateFuelMeter(int fuelAmount) {
  if (engine::Text* text = fuelText.get()) text->text = std::to_string(fuelAmount) + " %";
  // The slider receives the same percent number as the text, so its range has to run to 100 for
  // the two to agree.
  if (engine::Slider* slider = fuelSlider.get()) slider->setValue(static_cast<float>(fuelAmount));
}

void OpenWorld_GameplayManager::HandleFuelWarningPanel(bool status) {
  if (VKT_GameController* level = controller()) show(level->Game_Elements.fuelWarningPanel, status);
}

void OpenWorld_GameplayManager::HandleTestDriveByADPanel(bool status) {
  if (VKT_GameController* level = controller()) {
    show(level->Game_Elements.testDriveByADPanel, status);
  }
}

void OpenWorld_GameplayManager::ShowADForTestDrive() {
  if (VKT_GameController* level = controller()) {
    level->TestDriveByAD(whileAlive(&OpenWorld_GameplayManager::RewardTestDrive));
  }
}

// Called when the test-drive ad pays out, possibly well after the button press. The panels are
// closed and the controller then spawns the vehicle chosen by GameManager's testVehicleIndex.
void OpenWorld_GameplayManager::RewardTestDrive() {
  HandleFuelWarningPanel(false);
  HandleTestDriveByADPanel(false);
  if (VKT_GameController* level = controller()) {
    level->ReSpawnTestVehicle(GameManager::Instance().testVehicleIndex);
  }
  HandleFuelWarningPanel(false);
}

void OpenWorld_GameplayManager::HandleFuelRefillPanel(bool status) {
  if (VKT_GameController* level = controller()) show(level->Game_Elements.fuelRefillPanel, status);
}

void OpenWorld_GameplayManager::HandleFuelRefillByADPanel(bool status) {
  if (VKT_GameController* level = controller()) {
    show(level->Game_Elements.fuelRefillByADPanel, status);
  }
}

void OpenWorld_GameplayManager::HandleNoCashPanel(bool status) {
  if (VKT_GameController* level = controller()) show(level->Game_Elements.noCashPanel, status);
  if (status) {
    // A pending hide is dropped first so that a repeated notice gets its full time. Shown at 0 s
    // and again at 1 s, it closes at 2.5 s instead of 1.5 s.
    cancelInvoke("HideNoCashPanel");
    invoke("HideNoCashPanel", kNoCashSeconds);
  }
}

void OpenWorld_GameplayManager::HideNoCashPanel() { HandleNoCashPanel(false); }

void OpenWorld_GameplayManager::CloseFuelPanels() {
  HandleFuelRefillPanel(false);
  HandleFuelWarningPanel(false);
  HandleFuelRefillByADPanel(false);
}

namespace {

// Missing save data counts as zero coins. As long as the price is not negative, the comparisons
// below then fail, so the branches that dereference SaveData are reached only when it exists.
int coinBalance() { return SaveData::Instance ? SaveData::Instance->Coins : 0; }

}  // namespace

void OpenWorld_GameplayManager::RefillFuelForCash() {
  if (coinBalance() > fuelPricePerRefill) {
    SaveData::Instance->Coins -= fuelPricePerRefill;
    UpdateCoinsText();
    if (CarHandler* car = playerCarHandler()) car->RefillFuel();
    CloseFuelPanels();
  } else {
    HandleFuelRefillByADPanel(true);
  }
}

void OpenWorld_GameplayManager::RefillFuelForExtraCash() {
  const int price = 3 * fuelPricePerRefill;
  if (coinBalance() > price) {
    SaveData::Instance->Coins -= price;
    UpdateCoinsText();
    if (CarHandler* car = playerCarHandler()) car->RefillFuel();
    CloseFuelPanels();
  } else {
    HandleNoCashPanel(true);
  }
}

// With a video available, the full tank comes later through RefillReward; without one, the car
// gets a little fuel at once so the player is not stranded. The ad panel closes in both cases,
// without waiting for the reward.
void OpenWorld_GameplayManager::RefillFuelForAD() {
  if (ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    if (VKT_GameController* level = controller()) {
      level->RefillByAD(whileAlive(&OpenWorld_GameplayManager::RefillReward));
    }
  } else if (CarHandler* car = playerCarHandler()) {
    car->GiveLittleFuel();
  }
  HandleFuelRefillByADPanel(false);
}

void OpenWorld_GameplayManager::RefillReward() {
  CloseFuelPanels();
  if (CarHandler* car = playerCarHandler()) car->RefillFuel();
}

void OpenWorld_GameplayManager::GiveFreeFuelWithInter() {
  // The fuel is given before the ad is even checked, so it does not depend on an interstitial
  // being loaded or shown.
  if (CarHandler* car = playerCarHandler()) car->GiveLittleFuel();
  CloseFuelPanels();
  if (ads::VKT_AdsManager::IsInterstitialLoaded()) {
    ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::Gameplay, false);
  }
}

// ---------------------------------------------------------------------------
// Nitrous

namespace {

// The button is hidden by zero scale and disabled components while its object stays active. Code
// that asks whether it is visible must therefore look at the scale too, as nitrousAvailable does.
void setButtonShown(engine::GameObject* button, bool shown) {
  if (!button) return;
  button->transform().setLocalScale(shown ? engine::Vec3::one() : engine::Vec3::zero());
  if (auto* image = button->getComponent<engine::Image>()) image->setEnabled(shown);
  if (auto* press = button->getComponent<engine::Button>()) press->setEnabled(shown);
}

}  // namespace

engine::GameObject* OpenWorld_GameplayManager::nitrousButton() const {
  if (engine::GameObject* button = nosBtn.get()) return button;
  VKT_GameController* level = controller();
  return level ? level->Game_Elements.NosBtn.get() : nullptr;
}

bool OpenWorld_GameplayManager::nitrousAvailable() const {
  const engine::GameObject* button = nitrousButton();
  return button && button->activeInHierarchy() && button->transform().localScale().x > 0;
}

void OpenWorld_GameplayManager::NosButton() {
  setButtonShown(nitrousButton(), false);
  // Any earlier countdown is stopped before a new one starts, so repeated presses leave a single
  // pending offer. It appears 3 + 1 = 4 s of game time after the last press.
  stopRoutine(nosOffer_);
  nosOffer_ = startRoutine(NosOfferDelay());
}

engine::Routine OpenWorld_GameplayManager::NosOfferDelay() {
  co_await engine::WaitSeconds{3};
  co_await engine::WaitSeconds{1};
  show(nosRewardBtn, true);
}

void OpenWorld_GameplayManager::NosRewardVideo() {
  VKT_GameController* level = controller();
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    if (level) level->ShowNoVideoBox();
    return;
  }
  ads::VKT_AdsManager::ShowRewardedVideo(whileAlive(&OpenWorld_GameplayManager::RewardNOS));
}

void OpenWorld_GameplayManager::RewardNOS() { GiveNOS(); }

void OpenWorld_GameplayManager::GiveNOS() {
  setButtonShown(nitrousButton(), true);
  show(nosRewardBtn, false);
}

// The nitrous button goes away whatever the status is; status decides only about the offer.
// Stopping the countdown matters when it is false, as a pending NosOfferDelay would otherwise
// bring the offer back.
void OpenWorld_GameplayManager::HandleNosRewardBtn(bool status) {
  setButtonShown(nitrousButton(), false);
  stopRoutine(nosOffer_);
  show(nosRewardBtn, status);
}

// ---------------------------------------------------------------------------
// Vehicle controls, minimap, respawn

void OpenWorld_GameplayManager::SetControllerBehaviour() {
  // The enumerator's number is passed on unchanged, Semi_Arcade as 3, so reordering
  // ControllerBehaviourType would select a different behaviour in the kit.
  kits::VehicleKitSettings::Instance().SetBehavior(static_cast<int>(ref_BehaviourType));
}

void OpenWorld_GameplayManager::SetController(int index) {
  if (index < 0 || index > 2) return;
  kits::VehicleKitSettings::Instance().SetMobileController(index);
}

void OpenWorld_GameplayManager::HandleMiniMapCanvas(bool status) {
  showMinimap = status;
  if (engine::GameObject* map = minimapCanvas.get()) {
    // Only the Canvas component is switched, so the map object and its other components stay
    // active while it is hidden.
    if (auto* canvas = map->getComponent<engine::Canvas>()) canvas->setEnabled(status);
  }
}

void OpenWorld_GameplayManager::RespawnAtRandomPoint() {
  VKT_GameController* level = controller();
  PlayerManager* players = PlayerManager::Instance.get();
  if (!level || !players) return;
  // Empty slots are filtered out first, so whichever index is drawn names a real point. The check
  // for an empty list keeps the draw from running on a range with nothing in it.
  std::vector<engine::GameObject*> points;
  for (const auto& point : level->openWorldSpawnPoints) {
    if (point) points.push_back(point.get());
  }
  if (points.empty()) {
    engine::log::warning("OpenWorld_GameplayManager: no open-world spawn points to respawn at");
    return;
  }
  players->ReSpawnPlayerCar(*points[engine().random().range(0, static_cast<int>(points.size()))]);
}

// ---------------------------------------------------------------------------
// The in-game interstitial

void OpenWorld_GameplayManager::fixedUpdate() {
  // The counter is static on the ads manager, not held by this scene's manager, and it also grows
  // while the remote switch is off. Turning the switch on late can therefore make an ad due
  // immediately.
  ads::VKT_AdsManager::AdLapsedTime += static_cast<float>(engine::Clock::kFixedDeltaTime);
  const config::RemoteConfigManager* remote = config::RemoteConfigManager::Instance.get();
  if (!remote || !remote->GetRemoteConfigBoolValue(config::AD_Placeholders::ShowOpenWorldInGameAd)) {
    return;
  }
  const int period = remote->GetRemoteConfigIntegerValue(config::AD_Placeholders::OpenWorldAdTimer);
  if (ads::VKT_AdsManager::AdLapsedTime < static_cast<float>(period)) return;
  // Reset before availability is checked, so a missed chance costs a whole period. With a period
  // of 120 s and no ad loaded at 120, the next attempt comes after another 120 s rather than on
  // the next step.
  ads::VKT_AdsManager::AdLapsedTime = 0;
  if (ads::VKT_AdsManager::IsInterstitialLoaded() && ads::VKT_AdsManager::IsInternetAvailable()) {
    startRoutine(ShowInGameAD());
  }
}

engine::Routine OpenWorld_GameplayManager::ShowInGameAD() {
  show(AdBreakScreen, true);
  // Real time keeps the break screen moving even at time scale 0. It covers the game for half a
  // second before the ad is requested and for one second after.
  co_await engine::WaitRealtime{0.5};
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::ShowOpenWorldInGameAd, false);
  co_await engine::WaitRealtime{1};
  show(AdBreakScreen, false);
}

// ---------------------------------------------------------------------------
// Leaving

void OpenWorld_GameplayManager::MainMenu() {
  GameManager::Instance().MainMenuAd = true;
  LoadScene(std::string(toString(Scenes::MainMenu)));
}

void OpenWorld_GameplayManager::Home_BTN() {
  // This way out loads the menu immediately, without the mission shutdown, loading screen and
  // delay of LoadScene, and undoes a pause's time scale first.
  engine().setTimeScale(1);
  engine().loadScene(toString(Scenes::MainMenu));
}

void OpenWorld_GameplayManager::LoadScene(const std::string& sceneName) {
  startRoutine(IEm_LoadScene(sceneName));
}

// The name is taken by value because the routine outlives its caller: the temporary string built
// in MainMenu is gone by the time the wait ends, and a reference would dangle.
engine::Routine OpenWorld_GameplayManager::IEm_LoadScene(std::string sceneName) {
  // Deactivating the mission object runs its onDisable while this manager and the scene still
  // exist, before the load begins.
  if (MissionHandler* mission = currentMission.get()) mission->gameObject().setActive(false);
  ads::VKT_AdsManager::HideAdaptiveBanner();
  GameManager::Instance().IsGameplayBack = true;
  if (VKT_GameController* level = controller()) show(level->Game_Elements.LoadingScreen, true);
  // Waits in real time so that leaving also works from a paused game, and gives the loading screen
  // time to appear before the load starts.
  co_await engine::WaitRealtime{kSceneChangeDelay};
  engine().loadSceneAsync(sceneName, engine::LoadSceneMode::Single);
}

}  // namespace game
