/*
 * Drives a vehicle showroom in which one index, current, decides what is shown. Next and Previous
 * move the index, and UpdateUI wraps it and derives the visible model, stat bars and buttons from
 * it. start launches Init, which brings the lock flags and the save record into line, then
 * DelayOff, which hides the pickers and repaints the bodies. A vehicle's paint lives in the
 * record's factory flag, a stored paint key and the body material, and the colour methods must
 * keep these in step. Rewarded videos report back through callbacks that grant coins, start a test
 * drive or confirm a paint. The drag area writes the camera's yaw, while update sets the field of
 * view it eases towards.
 */
#include "menus/vkt_player_selection.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "ads/vkt_ads_manager.h"
#include "config/ad_placeholders.h"
#include "config/firebase_analytics.h"
#include "effects/tween.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/math.h"
#include "menus/paint_table.h"
#include "state/coins.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_load.h"

namespace menus {

namespace {

using game::GameManager;
using game::SaveData;

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

// ("name", "name", value), only when the analytics wrapper exists.
void logEvent(const std::string& name, std::string_view value) {
  if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
    analytics->Event(name, name, value);
  }
}

void fill(const engine::Ref<engine::Image>& bar, float amount) {
  if (engine::Image* image = bar.get()) image->setFillAmount(amount);
}

// The picker of a vehicle, or nullptr.
kits::FlexibleColorPicker* picker(const PlayerAttributes& player) { return player.fcp.get(); }

// The flag goes first because update copies the picker's colour onto the body while CanChangeColor
// is set; once it is clear, a colour set with SetBodyColor stays.
void hidePicker(kits::FlexibleColorPicker& fcp) {
  fcp.CanChangeColor = false;
  fcp.gameObject().setActive(false);
}

}  // namespace

// --- ShowroomCamera -------------------------------------------------------------

void ShowroomCamera::lateUpdate() {
  place();
  if (engine::Camera* camera = gameObject().getComponent<engine::Camera>()) {
    const double dt = engine().clock().unscaledDeltaTime();
    // The exponential makes the ease independent of frame rate: two half-length frames cover the
    // same share as one full frame. With fovSpeed 8 and dt 0.016 the blend is about 0.12, so a
    // move from 60 towards 45 degrees covers about 1.8 degrees in that frame.
    const float blend = 1.0f - static_cast<float>(std::exp(-fovSpeed * dt));
    camera->fieldOfView += (TPSMinimumFOV - camera->fieldOfView) * blend;
  }
}

void ShowroomCamera::snap() {
  place();
  if (engine::Camera* camera = gameObject().getComponent<engine::Camera>()) {
    camera->fieldOfView = TPSMinimumFOV;
  }
}

// Only the pivot's position is read, so yaw turns about the world's vertical axis even if the
// model rotates. With the default distances the eye sits 2.4 above the pivot and aims at 0.9, a
// drop of 1.5 over 7.5, or about 11 degrees downwards. The settings must keep eye and aim apart,
// since the look direction is their difference.
void ShowroomCamera::place() {
  engine::GameObject* target = pivot.get();
  if (!target) return;
  const engine::Vec3 centre = target->transform().position();
  const engine::Quat turn = engine::Quat::euler(0, yaw, 0);
  const engine::Vec3 offset = turn * engine::Vec3{0, 0, -distance};
  const engine::Vec3 eye = centre + offset + engine::Vec3{0, height, 0};
  transform().setPosition(eye);
  const engine::Vec3 aim = centre + engine::Vec3{0, lookHeight, 0};
  transform().setRotation(engine::Quat::lookRotation(aim - eye));
}

// --- ShowroomDrag ---------------------------------------------------------------

void ShowroomDrag::update() {
  const engine::Input& input = engine().input();
  const engine::Vec2 at = input.pointerPosition();
  if (input.pointerDown()) {
    // The hit test happens only on the frame the press begins, so a drag that later slides over a
    // button keeps turning the camera. Storing the position and returning means this first frame
    // adds no turn from an old pointer position.
    engine::Graphic* top = engine::raycastUi(engine(), at);
    pressing = top && &top->gameObject() == &gameObject();
    last_ = at;
    return;
  }
  if (!input.pointerHeld()) {
    pressing = false;
    return;
  }
  if (!pressing) return;
  // Movement is measured since the previous frame, not since the press began: 120 pixels at 0.25
  // add 30 degrees. The yaw may grow past 360, which describes the same direction.
  if (ShowroomCamera* camera = orbit.get()) camera->yaw += (at.x - last_.x) * degreesPerPixel;
  last_ = at;
}

// --- VKT_PlayerSelection --------------------------------------------------------

VKT_PlayerSelection::VKT_PlayerSelection() {
  using C = VKT_PlayerSelection;
  // start refers to CheckVideoAvailable by its string, so a renamed operation needs its text
  // changed wherever it is used by name.
  registerOperation("Next", &C::Next);
  registerOperation("Previous", &C::Previous);
  registerOperation("PlayLevels", &C::PlayLevels);
  registerOperation("BackBtn", &C::BackBtn);
  registerOperation("BuyCurrentPlayerWithCashPrice", &C::BuyCurrentPlayerWithCashPrice);
  registerOperation("ShowRewardedVideoToTryJeep", &C::ShowRewardedVideoToTryJeep);
  registerOperation("ShowRewardedVideo", &C::ShowRewardedVideo);
  registerOperation("RewardVideoCompleted", &C::RewardVideoCompleted);
  registerOperation("CheckVideoAvailable", &C::CheckVideoAvailable);
  registerOperation("ChangeColor", &C::ChangeColor);
  registerOperation("ConfirmColorBtn", &C::ConfirmColorBtn);
  registerOperation("ColorChange", &C::ColorChange);
  registerOperation("ColorChangeRewarded", &C::ColorChangeRewarded);
  registerOperation("ResetColor", &C::ResetColor);
  registerOperation("NoVideDisableColorPallete", &C::NoVideDisableColorPallete);
  registerOperation("UpdateUI", &C::UpdateUI);
}

// Switches to the global record when it has been replaced, and keeps the last known one when the
// global is empty. The pointer is borrowed from saveDataInstance, and a later call may release
// that object by switching, so fetch it again after a wait instead of holding it.
game::SaveData* VKT_PlayerSelection::record() {
  if (SaveData::Instance && SaveData::Instance != saveDataInstance) {
    saveDataInstance = SaveData::Instance;
  }
  return saveDataInstance.get();
}

void VKT_PlayerSelection::save() {
  if (record()) game::VKT_SaveLoad::SaveProgress();
}

// Returns nullptr for an empty list or an index out of range. The result points into Players, so
// it lasts only until that vector is resized.
PlayerAttributes* VKT_PlayerSelection::currentPlayer() {
  if (current < 0 || current >= static_cast<int>(Players.size())) return nullptr;
  return &Players[static_cast<std::size_t>(current)];
}

void VKT_PlayerSelection::onEnable() {
  saveDataInstance = SaveData::Instance;
  GameManager& state = GameManager::Instance();
  if (!state.isReturnedToGarageFromGameplay) return;
  if (saveDataInstance) current = saveDataInstance->CurrentPlayer;
  if (current >= 0 && current < static_cast<int>(Players.size())) {
    // Changes the list in memory only; nothing is saved here. For a vehicle with LevelRequired
    // above 0, UpdateUI works the flag out again straight away.
    Players[static_cast<std::size_t>(current)].Locked = false;
  }
  UpdateUI();
}

void VKT_PlayerSelection::start() {
  engine::Engine& e = engine();
  ads::VKT_AdsManager::HideAdaptiveBanner();
  initDelay = engine::WaitRealtime{kInitDelaySeconds};
  // LoadScene may wait in game time, so a time scale of 0 carried over from another scene would
  // keep that wait from ending.
  e.setTimeScale(1);
  e.audio().setPaused(false);
  fill(Selection_UI.FillBar, 0);
  setActive(Selection_UI.LoadingScreen, false);
  ads::VKT_AdsManager::ShowBanner();
  logEvent("playerselectionstart_", "playerselectionstared");
  // The coins-for-video button follows the offer's availability.
  invokeRepeating("CheckVideoAvailable", 0, 1);
  startRoutine(Init());
}

engine::Routine VKT_PlayerSelection::Init() {
  GameManager& state = GameManager::Instance();
  if (!state.Initialized) game::InitializeGame();
  SaveData* data = record();
  // The record is used only if it covers every vehicle. With twelve in the scene, a saved list of
  // twelve or more is loaded, while an empty or shorter one is rewritten from the flags in
  // Players.
  if (data && data->players.size() >= Players.size()) {
    LocalLoadSavedPlayersData();
  } else {
    LocalSavePlayersData();
  }
  co_await initDelay;
  // The first visit starts the vehicle on show in its factory colour, but a
  // paint that was paid for is never undone by it.
  if (!game::prefs::has(engine().prefs(), game::PrefKeys::FirstTimeColor) && !AnyCustomPaint()) {
    // ChangeColor has to come first because it activates the picker. A hidden picker stores
    // nothing, so it is the hiding inside ResetColor that writes the factory colour to the paint
    // key.
    ChangeColor();
    ResetColor();
  }
  UpdateUI();
  startRoutine(DelayOff());
  // This second wait of 0.2 s outlasts the 0.1 s in DelayOff, so the pickers are hidden before an
  // interstitial can appear.
  co_await initDelay;
  engine::PreferenceStore& prefs = engine().prefs();
  if (!game::prefs::has(prefs, game::PrefKeys::IsPlayerSelection)) {
    game::prefs::set(prefs, game::PrefKeys::IsPlayerSelection, 1);
  }
  logEvent("gameplaygarage_started", "started");
  // BackBtn clears this flag, so the visit after leaving that way skips the interstitial; setting
  // it below brings the ad back for the next one.
  if (state.IsBackButton) {
    ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::PlayerSelection, false);
  }
  state.IsBackButton = true;
}

engine::Routine VKT_PlayerSelection::DelayOff() {
  co_await engine::WaitRealtime{kDelayOffSeconds};
  for (PlayerAttributes& player : Players) {
    if (kits::FlexibleColorPicker* fcp = picker(player)) hidePicker(*fcp);
  }
  // Must follow the hiding loop, because ShowSavedPaints readies only pickers that are inactive.
  ShowSavedPaints();
}

// A vehicle for which paintReset gives no flag counts as factory painted, and so does every
// vehicle when there is no record.
bool VKT_PlayerSelection::AnyCustomPaint() {
  SaveData* data = record();
  if (!data) return false;
  for (int i = 0; i < static_cast<int>(Players.size()); ++i) {
    const bool* factory = data->paintReset(i);
    if (factory && !*factory) return true;
  }
  return false;
}

// The index must be within Players; it is not checked here. A vehicle without a picker or a flag,
// or with the factory flag set, gives Defcolor. Otherwise the stored key decides, and the picker's
// current colour is used only when the key is absent or its text does not parse.
engine::Color VKT_PlayerSelection::SavedPaint(int index) {
  const PlayerAttributes& player = Players[static_cast<std::size_t>(index)];
  SaveData* data = record();
  const bool* factory = data ? data->paintReset(index) : nullptr;
  kits::FlexibleColorPicker* fcp = picker(player);
  if (!fcp || !factory || *factory) return player.Defcolor;
  // The paint key holds what was paid for; a picker that was never shown
  // has not restored it yet.
  if (const PaintEntry* entry = paintEntry(index)) {
    if (auto stored = engine::parseHtmlColor(engine().prefs().getString(entry->key)))
      return *stored;
  }
  return fcp->color();
}

void VKT_PlayerSelection::ShowSavedPaints() {
  for (int i = 0; i < static_cast<int>(Players.size()); ++i) {
    const engine::Color paint = SavedPaint(i);
    if (kits::FlexibleColorPicker* fcp = picker(Players[static_cast<std::size_t>(i)])) {
      // A hidden picker stores nothing, so this only readies it for the next opening.
      if (!fcp->gameObject().activeSelf()) fcp->SetColor(paint);
    }
    SetBodyColor(i, paint);
  }
}

void VKT_PlayerSelection::LocalLoadSavedPlayersData() {
  SaveData* data = record();
  if (!data) return;
  const std::size_t count = std::min(Players.size(), data->players.size());
  for (std::size_t i = 0; i < count; ++i) Players[i].Locked = data->players[i].Locked;
}

// Rebuilds the whole saved list in the order of Players. Loading matches entries by position and
// ignores the stored name, so reordering the vehicles would hand old lock flags to different ones.
void VKT_PlayerSelection::LocalSavePlayersData() {
  SaveData* data = record();
  if (!data) {
    engine::log::warning("vehicle selection: no progress record; the vehicle list is not saved");
    return;
  }
  data->players.clear();
  for (const PlayerAttributes& player : Players) {
    data->players.push_back({player.Name, player.Locked});
  }
  game::VKT_SaveLoad::SaveProgress();
}

void VKT_PlayerSelection::ShowCoins() {
  const SaveData* data = record();
  const std::string balance = std::to_string(data ? data->Coins : 0);
  for (const auto& text : Selection_UI.coins) {
    if (engine::Text* label = text.get()) label->text = balance;
  }
}

void VKT_PlayerSelection::UpdateUI() {
  ShowCoins();
  const int count = static_cast<int>(Players.size());
  if (count == 0) return;
  // Next and Previous can leave current one step outside the list, and it wraps here. With twelve
  // vehicles, 12 becomes 0 and -1 becomes 11.
  if (current >= count) current = 0;
  if (current < 0) current = count - 1;
  for (int i = 0; i < count; ++i) {
    setActive(Players[static_cast<std::size_t>(i)].PlayerObject, i == current);
  }
  PlayerAttributes& player = Players[static_cast<std::size_t>(current)];
  // Browsing updates the record in memory only; the choice is written out with whichever save
  // comes next.
  if (SaveData* data = record()) data->CurrentPlayer = current;
  if (engine::Text* name = Selection_UI.vehicleName.get()) name->text = player.Name;

  // The cast comes before the division, so a Speed of 180 fills half the bar instead of being cut
  // to 0 by integer division.
  fill(Selection_UI.Speed_Bar, static_cast<float>(player.Speed) / kSpeedScale);
  fill(Selection_UI.Handling_Bar, static_cast<float>(player.Handling) / kHandlingScale);
  fill(Selection_UI.Acceleration_Bar, static_cast<float>(player.Acceleration) / kAccelerationScale);

  Selection_Elements& ui = Selection_UI;
  if (player.LevelRequired > 0) {
    const SaveData* data = record();
    const int progress = data ? data->Level : 1;
    // Level-gated vehicles have their lock recomputed on every refresh, whatever was loaded or
    // saved. With LevelRequired 5, level 4 locks and level 5 unlocks; a missing record counts as
    // level 1. The buy and test-drive buttons stay off in both cases, while the colour button
    // stays on.
    player.Locked = progress < player.LevelRequired;
    setActive(ui.lockedIndicator, player.Locked);
    setActive(ui.PlayLevelsBtn, !player.Locked);
    setActive(ui.buyBtn, false);
    setActive(ui.tryJeepBtn, false);
    setActive(ui.colorBtn, true);
  } else if (player.Locked) {
    setActive(ui.PlayLevelsBtn, false);
    setActive(ui.lockedIndicator, true);
    setActive(ui.buyBtn, true);
    if (engine::GameObject* price = ui.buyCoinsBtn.get()) {
      if (auto* text = price->getComponentInChildren<engine::Text>(true)) {
        text->text = std::to_string(player.cashPrice);
      }
    }
    setActive(ui.tryJeepBtn, true);
    setActive(ui.colorBtn, false);
  } else {
    setActive(ui.PlayLevelsBtn, true);
    setActive(ui.lockedIndicator, false);
    setActive(ui.buyBtn, false);
    setActive(ui.tryJeepBtn, false);
    setActive(ui.colorBtn, true);
  }
}

void VKT_PlayerSelection::update() {
  if (async && !async->isDone()) {
    const float progress = async->progress();
    fill(Selection_UI.FillBar, progress >= kFullBarProgress ? 1.0f : progress);
  }
  if (PlayerAttributes* player = currentPlayer()) {
    kits::FlexibleColorPicker* fcp = picker(*player);
    // This is the live preview: the body follows the open picker each frame. Nothing is stored
    // here, so a colour being tried can still be dropped.
    if (fcp && fcp->CanChangeColor) SetBodyColor(current, fcp->color());
  }
  ShowroomDrag* drag = rccuiMobDrag.get();
  engine::GameObject* background = BG1.get();
  if (!drag || !background) return;
  engine::GameObject* stats = BGStats.get();
  // The active state of BG1 serves as the memory of the last state, so each branch runs once when
  // a drag begins or ends and not on every frame. Both the drag area and BG1 are required; the
  // stats panel is optional and only alters which field of view is chosen.
  if (drag->pressing && background->activeSelf()) {
    background->setActive(false);
    if (stats) stats->setActive(true);
    if (ShowroomCamera* camera = rccCam.get())
      camera->TPSMinimumFOV = stats ? kDragFov : kDragFovNoStats;
  } else if (!drag->pressing && !background->activeSelf()) {
    background->setActive(true);
    if (stats) stats->setActive(false);
    if (ShowroomCamera* camera = rccCam.get())
      camera->TPSMinimumFOV = stats ? kIdleFov : kIdleFovNoStats;
  }
}

void VKT_PlayerSelection::RestartEffect(const engine::Ref<engine::GameObject>& effect) {
  engine::GameObject* object = effect.get();
  if (!object) return;
  // Switching an object that is already active on again would change nothing, so it goes off first
  // to make the effect start over.
  object->setActive(false);
  object->setActive(true);
}

void VKT_PlayerSelection::Next() {
  ++current;
  RestartEffect(Selection_UI.CloudParticle);
  UpdateUI();
}

void VKT_PlayerSelection::Previous() {
  --current;
  RestartEffect(Selection_UI.CloudParticle);
  UpdateUI();
}

// The lock is not tested here, because a test drive arrives with a vehicle that is still locked.
// For the ordinary path, UpdateUI keeps the play button hidden while the vehicle is locked.
void VKT_PlayerSelection::PlayLevels() {
  GameManager& state = GameManager::Instance();
  state.CurrentPlayer = current;
  const std::string player = "player_" + std::to_string(current);
  logEvent(player, "selected");
  const game::Scenes target =
      state.isReturnedToGarageFromGameplay ? game::Scenes::GamePlay : NextScene;
  // A second press replaces a departure that is still waiting, so two loads are not left pending
  // side by side.
  stopRoutine(loading_.handle);
  loading_.handle = startRoutine(LoadScene(std::string(toString(target))));
}

// The name is taken by value because the routine outlives the call: PlayLevels passes a temporary,
// and a reference to it would dangle after the first wait.
engine::Routine VKT_PlayerSelection::LoadScene(std::string sceneName) {
  setActive(Selection_UI.LoadingScreen, true);
  // The loading screen shows one ad: the medium rectangle takes the banner's turn.
  ads::VKT_AdsManager::HideBanner();
  ads::VKT_AdsManager::ShowAdaptiveBanner();
  logEvent("playerselection_closed", "closed");
  co_await engine::WaitRealtime{kLeaveSeconds};
  // With LoadingSequence set, the load begins about 5 s after the button: 2 s of real time, then 3
  // s of game time.
  if (LoadingSequence) co_await engine::WaitSeconds{kLoadingSequenceSeconds};
  async = engine().loadSceneAsync(sceneName);
  // A null operation means the load never began. Taking the loading screen away returns the player
  // to the showroom, and update skips its progress bar while async is empty.
  if (!async) {
    engine::log::error("vehicle selection: scene \"" + sceneName + "\" is not in the build list");
    setActive(Selection_UI.LoadingScreen, false);
  }
}

void VKT_PlayerSelection::BackBtn() {
  GameManager& state = GameManager::Instance();
  state.IsBackButton = false;
  state.MainMenuAd = true;
  engine().loadScene(toString(PreviousScene));
}

void VKT_PlayerSelection::BuyCurrentPlayerWithCashPrice() {
  PlayerAttributes* player = currentPlayer();
  SaveData* data = record();
  if (!player || !data) return;
  // A balance equal to the price is enough. When coins are short, only the panel opens and neither
  // the record nor the vehicle changes.
  if (data->Coins < player->cashPrice) {
    setActive(Selection_UI.NoEnougPanel, true);
    return;
  }
  // The price is widened before it is negated, so the negation cannot overflow an int.
  data->Coins = game::addCoins(data->Coins, -static_cast<std::int64_t>(player->cashPrice));
  player->Locked = false;
  engine::PreferenceStore& prefs = engine().prefs();
  // These two keys depend on positions 2 and 3 in Players, so moving vehicles in the list changes
  // which purchases set them.
  if (current == 2) game::prefs::set(prefs, game::PrefKeys::PlayerJeep3, 1);
  if (current == 3) game::prefs::set(prefs, game::PrefKeys::PlayerJeep4, 1);
  setActive(Selection_UI.BuyPanel, false);
  RestartEffect(Selection_UI.UnlockParticle);
  // Set before LocalSavePlayersData, which ends in SaveProgress, so the reduced balance, this
  // index and the new lock flag are all in the record for one save. UpdateUI follows to swap the
  // buy controls for the play button.
  data->UnlockCar = current;
  LocalSavePlayersData();
  UpdateUI();
}

void VKT_PlayerSelection::ShowRewardedVideo() {
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    setActive(Selection_UI.NoNetPanel, true);
    return;
  }
  // The callback holds a Ref instead of a bare this, because the scene may be gone by the time the
  // video ends; get then yields null and the reward code is skipped.
  ads::VKT_AdsManager::ShowRewardedVideo([self = engine::Ref<VKT_PlayerSelection>(this)] {
    if (VKT_PlayerSelection* selection = self.get()) selection->RewardVideoCompleted();
  });
}

void VKT_PlayerSelection::RewardVideoCompleted() {
  if (SaveData* data = record()) {
    // The reward is saved before the panel opens. ShowCoins alone is enough afterwards, since a
    // new balance does not alter the lock state or the stats.
    data->Coins = game::addCoins(data->Coins, kCoinsByVideo);
    game::VKT_SaveLoad::SaveProgress();
  }
  setActive(Selection_UI.CongratulationPanel, true);
  ShowCoins();
}

// The vehicle stays locked in Players and in the record: the reward only leads to PlayLevels,
// which uses the index that is current when the callback runs.
void VKT_PlayerSelection::ShowRewardedVideoToTryJeep() {
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    setActive(Selection_UI.NoNetPanel, true);
    return;
  }
  GameManager::Instance().isTryJeep = true;
  ads::VKT_AdsManager::ShowRewardedVideo([self = engine::Ref<VKT_PlayerSelection>(this)] {
    if (VKT_PlayerSelection* selection = self.get()) selection->PlayLevels();
  });
}

void VKT_PlayerSelection::CheckVideoAvailable() {
  if (engine::Button* button = WatchVideobtn.get()) {
    button->interactable = ads::VKT_AdsManager::IsRewardedVideoAvailable();
  }
}

// Touches the visible material only; the paint key and the factory flag are left to the callers.
// An index out of range is ignored.
void VKT_PlayerSelection::SetBodyColor(int index, engine::Color color) {
  if (index < 0 || index >= static_cast<int>(Players.size())) return;
  if (engine::MeshRenderer* body = Players[static_cast<std::size_t>(index)].bodyMat.get()) {
    body->material.color = color;
  }
}

void VKT_PlayerSelection::ChangeColor() {
  PlayerAttributes* player = currentPlayer();
  if (!player) return;
  if (kits::FlexibleColorPicker* fcp = picker(*player)) {
    fcp->setMode(kits::MainPickingMode::HS);
    fcp->SetPointerFocusColors(player->Defcolor);
    fcp->setMode(kits::MainPickingMode::VH);
    // The picker starts from the colour the body is wearing, so opening it causes no jump in the
    // preview. This must happen before the loop below, which may repaint that same body with
    // Defcolor.
    if (const engine::MeshRenderer* body = player->bodyMat.get())
      fcp->setColor(body->material.color);
    engine::GameObject& window = fcp->gameObject();
    // Scaled to zero before it is activated, so the window does not flash at its old size during
    // the short delay before the tween.
    window.transform().setLocalScale(engine::Vec3::zero());
    window.setActive(true);
    effects::TweenOptions opening;
    opening.delay = kPickerDelay;
    opening.time = effects::TweenTime::Real;
    effects::scaleTo(window, engine::Vec3::one() * kPickerScale, kPickerSeconds, opening);
  } else {
    engine::log::warning("vehicle selection: vehicle " + std::to_string(current) +
                         " has no colour picker");
  }
  setActive(Selection_UI.playerUI, false);
  SaveData* data = record();
  for (int i = 0; i < static_cast<int>(Players.size()); ++i) {
    PlayerAttributes& other = Players[static_cast<std::size_t>(i)];
    const bool* factory = data ? data->paintReset(i) : nullptr;
    kits::FlexibleColorPicker* fcp = picker(other);
    // Repaints a vehicle with Defcolor if its flag says factory, or if it has a picker whose
    // VidWithoutTapColor is false. Without a record only the second test can apply. A vehicle with
    // no picker and a cleared flag keeps its colour.
    if ((factory && *factory) || (fcp && !fcp->VidWithoutTapColor)) {
      if (fcp) fcp->CanChangeColor = false;
      SetBodyColor(i, other.Defcolor);
    }
  }
}

void VKT_PlayerSelection::ConfirmColorBtn() { ColorChange(); }

// When no video is available, the picker stays open and the colour being tried is kept, so the
// player can confirm again later.
void VKT_PlayerSelection::ColorChange() {
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    setActive(Selection_UI.NoNetPanel, true);
    return;
  }
  ads::VKT_AdsManager::ShowRewardedVideo([self = engine::Ref<VKT_PlayerSelection>(this)] {
    if (VKT_PlayerSelection* selection = self.get()) selection->ColorChangeRewarded();
  });
}

void VKT_PlayerSelection::ColorChangeRewarded() {
  game::prefs::set(engine().prefs(), game::PrefKeys::FirstTimeColor, 1);
  PlayerAttributes* player = currentPlayer();
  if (player) {
    // Hiding the picker stores its colour under the vehicle's paint key.
    if (kits::FlexibleColorPicker* fcp = picker(*player)) hidePicker(*fcp);
  }
  setActive(Selection_UI.playerUI, true);
  if (SaveData* data = record()) {
    // Clearing the flag is what makes SavedPaint read the paint key that hiding the picker has
    // just written. The body needs no repaint, as it still wears the last previewed colour.
    if (bool* factory = data->paintReset(current)) *factory = false;
  }
  save();
  // The controls follow the lock state again: paint on a locked vehicle
  // does not make it drivable.
  UpdateUI();
}

void VKT_PlayerSelection::ResetColor() {
  PlayerAttributes* player = currentPlayer();
  if (SaveData* data = record()) {
    // The flag must be set before AnyCustomPaint is asked below; otherwise this vehicle would
    // still count as custom and the FirstTimeColor key would stay.
    if (bool* factory = data->paintReset(current)) *factory = true;
  }
  // The mark goes with the last paid paint, so the first-visit reset can
  // never take one that is still worn.
  if (!AnyCustomPaint()) game::prefs::remove(engine().prefs(), game::PrefKeys::FirstTimeColor);
  if (player) {
    kits::FlexibleColorPicker* fcp = picker(*player);
    if (fcp) {
      // The picker takes the factory colour while it is still active, so hiding it further down
      // stores that colour and not the one being tried.
      fcp->setColor(player->Defcolor);
      fcp->SetColor(player->Defcolor);
    }
    SetBodyColor(current, player->Defcolor);
    if (fcp) fcp->CanChangeColor = false;
    setActive(Selection_UI.playerUI, true);
    // Hiding the picker stores the factory colour under the paint key.
    if (fcp) fcp->gameObject().setActive(false);
  } else {
    setActive(Selection_UI.playerUI, true);
  }
  save();
}

void VKT_PlayerSelection::NoVideDisableColorPallete() {
  // Closing without a video drops only the colour being tried: every vehicle
  // goes back to the paint it wears (a paid one stays), and each picker is
  // set to it before it hides, so its persistence stores nothing new.
  for (int i = 0; i < static_cast<int>(Players.size()); ++i) {
    // Read before the picker is touched: hiding it writes the paint key, and SavedPaint may fall
    // back on the picker's own colour, so a later read could return the colour being dropped.
    const engine::Color paint = SavedPaint(i);
    if (kits::FlexibleColorPicker* fcp = picker(Players[static_cast<std::size_t>(i)])) {
      fcp->setColor(paint);
      hidePicker(*fcp);
    }
    SetBodyColor(i, paint);
  }
  setActive(Selection_UI.playerUI, true);
}

}  // namespace menus
