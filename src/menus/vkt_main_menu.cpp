/*
 * Runs the main menu scene and the store panel's coin offer. VKT_MainMenu::start resets the time
 * scale and audio pause, then starts Init, which makes sure a progress record exists before it
 * paints vehicles and fills the achievement rows, and after a short wait brings up the banner and
 * balance. Button handlers then change the shared record game::SaveData::Instance, save it through
 * VKT_SaveLoad and refresh the labels. Rewarded videos answer later through callbacks, which
 * credit the coins even if the component that asked is gone by then.
 */
#include "menus/vkt_main_menu.h"

#include <algorithm>

#include "ads/vkt_ads_manager.h"
#include "config/ad_placeholders.h"
#include "config/firebase_analytics.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "menus/coins_counter.h"
#include "state/coins.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_load.h"

namespace menus {
namespace {

using config::AD_Placeholders;

// The entry of `list` for `index`, or nullptr when the list is too short or
// the entry is gone.
template <class T>
T* entry(const std::vector<engine::Ref<T>>& list, int index) {
  // The size is cast to int so that the comparison stays signed; compared as unsigned, a negative
  // index would turn into a huge one.
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

// The fallback keeps rows past the end of a short list usable: with five entries in
// AchievementCoins, row 6 shows and pays 0 coins.
template <class T>
T valueAt(const std::vector<T>& list, int index, T fallback) {
  if (index < 0 || index >= static_cast<int>(list.size())) return fallback;
  return list[static_cast<std::size_t>(index)];
}

// Accepts nullptr so that callers can pass the result of entry() or Ref::get() straight in;
// optional scene objects need no check of their own.
void setActive(engine::GameObject* object, bool active) {
  if (object) object->setActive(active);
}

void setText(engine::Text* label, const std::string& text) {
  if (label) label->text = text;
}

// Without an analytics instance the event is dropped, not queued, and the caller goes on as usual.
void logEvent(const std::string& name, const std::string& parameter, const std::string& value) {
  if (auto* analytics = config::FirebaseAnalytics::Instance.get()) {
    analytics->Event(name, parameter, value);
  }
}

}  // namespace

// --- VKT_MainMenu ---

VKT_MainMenu::VKT_MainMenu() {
  // These strings are the names by which operations are called. "CheckVideoAvailable" is also used
  // by invokeRepeating in start, so renaming it here means renaming it there.
  registerOperation("PlayBtn", &VKT_MainMenu::PlayBtn);
  registerOperation("SettingsButtonInterstitial", &VKT_MainMenu::SettingsButtonInterstitial);
  registerOperation("AchievementButtonInterstitial", &VKT_MainMenu::AchievementButtonInterstitial);
  registerOperation("DailyRewardButtonInterstitial", &VKT_MainMenu::DailyRewardButtonInterstitial);
  registerOperation("StoreButtonInterstitial", &VKT_MainMenu::StoreButtonInterstitial);
  // Registers the seven claim operations with 1-based numbers. The lambda captures i by value,
  // because the loop variable is gone by the time a button is pressed.
  for (int i = 1; i <= Achievements::kRows; ++i) {
    addOperation("ClaimButton" + std::to_string(i),
                 [i](engine::Component& self) { static_cast<VKT_MainMenu&>(self).ClaimButton(i); });
  }
  registerOperation("ShowRewardedVideo", &VKT_MainMenu::ShowRewardedVideo);
  registerOperation("CheckVideoAvailable", &VKT_MainMenu::CheckVideoAvailable);
  registerOperation("ShowRateUs", &VKT_MainMenu::ShowRateUs);
  registerOperation("MoreFunBtn", &VKT_MainMenu::MoreFunBtn);
  registerOperation("Privacy", &VKT_MainMenu::Privacy);
  registerOperation("Exit", &VKT_MainMenu::Exit);
}

// The record pointer taken here can still be null when this is the first scene to run; Init reads
// it again after loading. Both waits are set before startRoutine because Init and DelayEnableCar
// await them.
void VKT_MainMenu::start() {
  engine::Engine& e = engine();
  ads::VKT_AdsManager::HideAdaptiveBanner();
  saveDataInstance = game::SaveData::Instance;
  saveLoadDelay = engine::WaitRealtime{kSaveLoadDelaySeconds};
  initDelay = engine::WaitRealtime{kInitDelaySeconds};
  game::GameManager::Instance().LevelPlayedWithRewarded = false;
  // A time scale or audio pause left over from the scene before would carry on into the menu. The
  // repeated video check below counts game time, so it depends on a running time scale.
  e.setTimeScale(1);
  e.audio().setPaused(false);
  startRoutine(Init());
  if (videoCheckInterval > 0) {
    invokeRepeating("CheckVideoAvailable", 0, videoCheckInterval);
  }
}

// The order matters: the record has to exist before colours, vehicle and achievements are read
// from it. DelayEnableCar runs as a routine of its own alongside this one, so its longer wait
// doesn't hold up the banner or the balance.
engine::Routine VKT_MainMenu::Init() {
  if (!game::GameManager::Instance().Initialized) {
    game::InitializeGame();
    saveDataInstance = game::SaveData::Instance;
  }
  AssignMaterialColors();
  if (!players.empty()) startRoutine(DelayEnableCar());
  SetAchievementClaimButtons();
  CheckAchievementClaimButtons();
  SetAchievementTexts();
  co_await initDelay;
  ads::VKT_AdsManager::ShowBanner();
  InitializeUI();
  co_await initDelay;
  LogClick("mainmenustarted_", "mainmenustarted");
  game::GameManager& state = game::GameManager::Instance();
  // The entry interstitial needs both flags. They are reset below whether or not it was shown:
  // MainMenuAd goes back to false, so the next visit shows one only if other code sets it again,
  // while IsBackButton returns to its normal value, true.
  if (state.MainMenuAd && state.IsBackButton) {
    ads::VKT_AdsManager::ShowInterstitial(AD_Placeholders::MainMenu, false);
  }
  state.IsBackButton = true;
  state.MainMenuAd = false;
  if (state.IsGameplayBack) {
    ads::VKT_AdsManager::HideAdaptiveBanner();
    state.IsGameplayBack = false;
  }
}

void VKT_MainMenu::InitializeUI() {
  engine::PreferenceStore& store = engine().prefs();
  game::prefs::set(store, game::PrefKeys::LEFT_HANDED, 1);
  // Without a stored volume the audio keeps its current one; reading the key unchecked would apply
  // a value the player never chose.
  if (game::prefs::has(store, game::PrefKeys::MASTER_VOLUME)) {
    engine().audio().setVolume(game::prefs::get(store, game::PrefKeys::MASTER_VOLUME));
  }
  engine::GameObject* showcases = CarsParent.get();
  if (saveDataInstance && showcases) {
    // UnlockCar picks a child of CarsParent by position, so the order of the showcases in the
    // scene must match the vehicle indices. An index outside the children is logged and no
    // showcase is switched on.
    const int index = saveDataInstance->UnlockCar;
    if (index >= 0 && index < showcases->childCount()) {
      // A showcase that is also a menu model stays for DelayEnableCar, so
      // the stage never shows another vehicle before the one driven.
      engine::GameObject& showcase = showcases->child(index);
      const bool menuModel = std::any_of(players.begin(), players.end(), [&](const auto& model) {
        return model.get() == &showcase;
      });
      if (!menuModel) showcase.setActive(true);
    } else {
      engine::log::warning("main menu: no showcase for UnlockCar " + std::to_string(index));
    }
  }
  setActive(ExitDialogue.get(), false);
  UpdateCoins();
}

// Brings the current vehicle's model onto the stage in two steps: its height is set at once,
// keeping x and z, and the models are switched after saveLoadDelay. Without a record vehicle 0 is
// used. If the model is missing the routine ends before hiding anything, so the stage stays as it
// was.
engine::Routine VKT_MainMenu::DelayEnableCar() {
  const int current = saveDataInstance ? saveDataInstance->CurrentPlayer : 0;
  engine::GameObject* model = entry(players, current);
  if (!model) {
    engine::log::warning("main menu: no menu model for vehicle " + std::to_string(current));
    co_return;
  }
  engine::Transform& place = model->transform();
  const engine::Vec3 at = place.position();
  place.setPosition({at.x, kMenuModelHeight, at.z});
  co_await saveLoadDelay;
  // Only the current vehicle stays on the stage: the menu models may be the
  // same objects as the showcases, one of which InitializeUI showed.
  for (int i = 0; i < static_cast<int>(players.size()); ++i) {
    if (i != current) setActive(entry(players, i), false);
  }
  // Looked up again because the object may have gone during the wait. Showing comes after hiding
  // so that a model listed twice ends up visible: with players A, B, A and current 0, the loop
  // hides A at index 2 and this line shows it again.
  if (engine::GameObject* shown = entry(players, current)) shown->setActive(true);
}

// A vehicle gets its factory colour when its reset flag is true or can't be read, for instance
// without a record. Only a flag that is present and false leads to the stored colour under the key
// in kPaintTable.
void VKT_MainMenu::AssignMaterialColors() {
  game::SaveData* record = saveDataInstance.get();
  for (int v = 0; v < kPaintedVehicles; ++v) {
    const PaintEntry& paint = kPaintTable[static_cast<std::size_t>(v)];
    BodyRenderer* mesh = jeepColors.mesh[static_cast<std::size_t>(v)].get();
    const bool* reset = record ? record->paintReset(v) : nullptr;
    if (!reset || *reset) {
      if (mesh) mesh->setColor(paint.bodySlot, jeepColors.Defcolor[static_cast<std::size_t>(v)]);
    } else {
      AssignColor(mesh, paint.bodySlot, paint.key);
    }
  }
}

void VKT_MainMenu::AssignColor(BodyRenderer* mesh, int materialIndex, const std::string& pref) {
  const engine::PreferenceStore& store = engine().prefs();
  colorString = store.getString(pref);
  // The namespace is needed: inside the class, plain AssignColor finds this three-argument member
  // and hides the free function.
  menus::AssignColor(mesh, materialIndex, pref, store);
}

// Reads the shared record rather than saveDataInstance, so it shows the coins that the reward and
// claim code has just changed. Without a record the labels keep their text.
void VKT_MainMenu::UpdateCoins() {
  if (!game::SaveData::Instance) return;
  const std::string balance = std::to_string(game::SaveData::Instance->Coins);
  for (const auto& label : coins) setText(label.get(), balance);
}

// The count comes from the preference store, not from the progress record.
int VKT_MainMenu::LevelsCompleted() const {
  return game::prefs::get(engine().prefs(), game::PrefKeys::LevelsCompleted);
}

// A missing record or an index outside the players list counts as locked.
bool VKT_MainMenu::VehicleUnlocked(int index) const {
  const game::SaveData* record = saveDataInstance.get();
  if (!record || index < 0 || index >= static_cast<int>(record->players.size())) return false;
  return !record->players[static_cast<std::size_t>(index)].Locked;
}

// Two kinds of row: rows 2 and 4 ask whether vehicles 2 and 3 are unlocked, and also need the
// IsPlayerSelection key to be stored; the others compare completed levels with the row's total.
// With a total of 10, nine levels give false and ten give true. A row without a total can't be
// met.
bool VKT_MainMenu::AchievementConditionMet(int row) const {
  const engine::PreferenceStore& store = engine().prefs();
  if (row == Achievements::kVehicle2Row || row == Achievements::kVehicle3Row) {
    const int vehicle = row == Achievements::kVehicle2Row ? 2 : 3;
    return game::prefs::has(store, game::PrefKeys::IsPlayerSelection) && VehicleUnlocked(vehicle);
  }
  if (row < 0 || row >= static_cast<int>(achievements.AchievementProgressTotal.size())) {
    return false;
  }
  return LevelsCompleted() >= achievements.AchievementProgressTotal[static_cast<std::size_t>(row)];
}

void VKT_MainMenu::SetAchievementTexts() {
  Achievements& a = achievements;
  const engine::PreferenceStore& store = engine().prefs();
  const int completed = LevelsCompleted();
  // totalAchievements is the index of the last row, not a count, hence <=. Its default of kRows -
  // 1 covers the rows 0 to kRows - 1.
  for (int i = 0; i <= a.totalAchievements; ++i) {
    setText(entry(a.achievementDescriptionTexts, i),
            valueAt(a.achievementDescriptions, i, std::string()));
    setText(entry(a.achievementNumText, i), "0" + std::to_string(i + 1));
    setText(entry(a.achievementCoinsText, i), std::to_string(valueAt(a.AchievementCoins, i, 0)));
    int value = 0, target = 0;
    if (i == Achievements::kVehicle2Row || i == Achievements::kVehicle3Row) {
      // Vehicle rows show 0/1 or 1/1 from the PlayerJeep3 and PlayerJeep4 keys, while
      // AchievementConditionMet looks at the record's Locked flag. Code that unlocks a vehicle has
      // to keep both in step for the bar and the claim button to agree.
      const auto bought = i == Achievements::kVehicle2Row ? game::PrefKeys::PlayerJeep3
                                                          : game::PrefKeys::PlayerJeep4;
      target = 1;
      value = game::prefs::has(store, bought) ? 1 : 0;
    } else {
      target = valueAt(a.AchievementProgressTotal, i, 0);
      // Capped so that the text and bar stop at the goal: 12 completed levels against a target of
      // 10 show "10/10".
      value = std::min(completed, target);
    }
    if (engine::Slider* bar = entry(a.progressSliders, i)) {
      bar->maxValue = static_cast<float>(target);
      bar->setValueWithoutNotify(static_cast<float>(value));
    }
    setText(entry(a.progressTexts, i), std::to_string(value) + "/" + std::to_string(target));
  }
}

// Only switches buttons on. A row that is neither claimed nor met keeps the state the scene gave
// it, so claim buttons are expected to start hidden. Rows count from 0 but the record's
// achievements from 1, hence i + 1.
void VKT_MainMenu::SetAchievementClaimButtons() {
  for (int i = 0; i <= achievements.totalAchievements; ++i) {
    const bool* claimed = saveDataInstance ? saveDataInstance->achievement(i + 1) : nullptr;
    if (claimed && !*claimed && AchievementConditionMet(i)) {
      setActive(entry(achievements.claimButtons, i), true);
    }
  }
}

// Handles the claimed rows, which SetAchievementClaimButtons leaves alone; as no row falls under
// both, the two can run in either order.
void VKT_MainMenu::CheckAchievementClaimButtons() {
  for (int i = 0; i <= achievements.totalAchievements; ++i) {
    const bool* claimed = saveDataInstance ? saveDataInstance->achievement(i + 1) : nullptr;
    if (!claimed || !*claimed) continue;
    setActive(entry(achievements.claimButtons, i), false);
    setActive(entry(achievements.selectedImages, i), true);
    setActive(entry(achievements.Blacklayer, i), true);
  }
}

void VKT_MainMenu::ClaimButton(int i) {
  LogClick("achievement" + std::to_string(i), "claimed");
  // This range is what lets the flag below be written without a null check: kRows is the record's
  // own achievement count.
  if (i >= 1 && i <= Achievements::kRows) {
    game::SaveData* record = game::SaveData::Instance.get();
    if (!record) {
      engine::log::warning("main menu: no progress record; achievement " + std::to_string(i) +
                           " not claimed");
    } else {
      const int row = i - 1;
      *record->achievement(i) = true;
      record->Coins = game::addCoins(record->Coins, valueAt(achievements.AchievementCoins, row, 0));
      setActive(entry(achievements.selectedImages, row), true);
      setActive(entry(achievements.claimButtons, row), false);
      setActive(entry(achievements.Blacklayer, row), true);
      // Saved once, after both the claimed flag and the coins have changed, so that the two are
      // stored together.
      game::VKT_SaveLoad::SaveProgress();
    }
  }
  UpdateCoins();
}

// The name is sent both as the event and as its parameter's name.
void VKT_MainMenu::LogClick(const std::string& name, const std::string& value) const {
  logEvent(name, name, value);
}

void VKT_MainMenu::PlayBtn() {
  LogClick("playbutton_", "clicked");
  // A second press while the loading routine is still waiting is logged but starts no second load.
  if (loading_.handle && engine().routines().isRunning(loading_.handle)) return;
  loading_.handle = startRoutine(LoadScenes());
}

engine::Routine VKT_MainMenu::LoadScenes() {
  // The loading screen shows one ad: the medium rectangle takes the banner's turn.
  ads::VKT_AdsManager::HideBanner();
  ads::VKT_AdsManager::ShowAdaptiveBanner();
  co_await engine::WaitRealtime{kLoadSceneSeconds};
  engine().loadScene(game::toString(NextScene));
}

void VKT_MainMenu::SettingsButtonInterstitial() {
  LogClick("settingsbutton_", "clicked");
  ads::VKT_AdsManager::ShowInterstitial(AD_Placeholders::SettingsButton, false);
}

void VKT_MainMenu::AchievementButtonInterstitial() {
  LogClick("achievementbutton_", "clicked");
  UpdateCoins();
  ads::VKT_AdsManager::ShowInterstitial(AD_Placeholders::AchievementButton, false);
}

void VKT_MainMenu::DailyRewardButtonInterstitial() {
  ads::VKT_AdsManager::ShowInterstitial(AD_Placeholders::DailyReward, false);
}

void VKT_MainMenu::StoreButtonInterstitial() {
  LogClick("storebutton_", "clicked");
  ads::VKT_AdsManager::ShowInterstitial(AD_Placeholders::StoreButton, false);
}

void VKT_MainMenu::ShowRewardedVideo() {
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) return;
  // The callback may run after the menu is destroyed, so it holds an engine reference that can be
  // tested, not a raw this pointer.
  const engine::Ref<VKT_MainMenu> self(this);
  ads::VKT_AdsManager::ShowRewardedVideo([self] {
    if (VKT_MainMenu* menu = self.get()) {
      menu->RewardVideoCompleted();
    } else if (game::SaveData::Instance) {
      // The menu went while the video played; the coins are still the player's.
      game::SaveData::Instance->Coins = game::addCoins(game::SaveData::Instance->Coins, kCoinsByVideo);
      game::VKT_SaveLoad::SaveProgress();
    }
  });
}

// The coins are credited and saved before any widget is touched, so a missing panel doesn't affect
// the reward.
void VKT_MainMenu::RewardVideoCompleted() {
  if (game::SaveData::Instance) {
    game::SaveData::Instance->Coins = game::addCoins(game::SaveData::Instance->Coins, kCoinsByVideo);
    game::VKT_SaveLoad::SaveProgress();
  }
  setActive(CongratulationPanel.get(), true);
  UpdateCoins();
}

void VKT_MainMenu::CheckVideoAvailable() {
  if (engine::Button* button = WatchVideoBtn.get()) {
    button->interactable = ads::VKT_AdsManager::IsRewardedVideoAvailable();
  }
}

void VKT_MainMenu::ShowRateUs() {
  LogClick("rateus_", "clicked");
  // The identifier is appended with nothing in between, so the prefix has to end exactly where the
  // identifier belongs.
  engine().app().openUrl(appStorePrefix + engine().app().packageIdentifier());
}

void VKT_MainMenu::MoreFunBtn() {
  LogClick("moregames_", "clicked");
  engine().app().openUrl(makerPageAddress);
}

void VKT_MainMenu::Privacy() { engine().app().openUrl(privacyPolicyAddress); }

void VKT_MainMenu::Exit() {
  LogClick("exitbutton_", "clicked");
  engine().app().quit();
}

// --- Store ---

Store::Store() {
  registerOperation("ShowRewardedVideo", &Store::ShowRewardedVideo);
  registerOperation("ShowBalance", &Store::ShowBalance);
}

void Store::start() { ShowBalance(); }

// Unlike the main menu's button, which does nothing when no video is available, this one opens
// NoNetPanel. kCoinsByVideo here is Store's own constant, 4000, not the menu's 1000, in the
// callback too.
void Store::ShowRewardedVideo() {
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    setActive(NoNetPanel.get(), true);
    return;
  }
  const engine::Ref<Store> self(this);
  ads::VKT_AdsManager::ShowRewardedVideo([self] {
    if (Store* store = self.get()) {
      store->OnRewardEarned();
    } else if (game::SaveData::Instance) {
      game::SaveData::Instance->Coins = game::addCoins(game::SaveData::Instance->Coins, kCoinsByVideo);
      game::VKT_SaveLoad::SaveProgress();
    }
  });
}

void Store::OnRewardEarned() {
  if (game::SaveData::Instance) {
    game::SaveData::Instance->Coins = game::addCoins(game::SaveData::Instance->Coins, kCoinsByVideo);
    game::VKT_SaveLoad::SaveProgress();
  }
  setActive(CongratulationPanel.get(), true);
  // The count-up needs both the counter and the label; if either is missing, ShowBalance below
  // still puts the new balance on screen.
  if (CoinsCounter* counter = CoinsCounter::instance.get(); counter && availableCoinsText) {
    counter->StartCounting(kCountUpCoins, availableCoinsText);
  }
  ShowBalance();
}

// Writes both labels from one reading of the record, so the store panel and the main menu show the
// same balance.
void Store::ShowBalance() {
  if (!game::SaveData::Instance) return;
  const std::string balance = std::to_string(game::SaveData::Instance->Coins);
  setText(availableCoinsText.get(), balance);
  setText(TextMainMenu.get(), balance);
}

}  // namespace menus
