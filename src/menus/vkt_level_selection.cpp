/*
 * Runs the level selection scene: it collects the level buttons, opens or locks them for the
 * chosen mode, and loads the next or previous scene behind a loading screen. start resets the
 * scene and launches Init, which fills LevelButtons before a mode's levels can be shown. Choosing
 * a mode sets GameManager's currentmode, and LevelsInit reads it back to decide which buttons play
 * directly and which first ask for a rewarded video. Level starts go through StartLoading, which
 * shares async and loading_ with BackBtn so that one load runs at a time. LevelButtons,
 * videoHandlers_ and partsWarned_ are indexed alike and must keep the same length.
 */
#include "menus/vkt_level_selection.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "ads/vkt_ads_manager.h"
#include "config/ad_placeholders.h"
#include "config/firebase_analytics.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_load.h"

namespace menus {

namespace {

constexpr const char* kLog = "level selection: ";

// Children of a level button, by index.
constexpr int kNotCompletedMarker = 1;
constexpr int kLockIcon = 2;
constexpr int kVideoBadge = 4;

// Waits until a scene load is done (checked once a frame).
engine::WaitUntil untilLoaded(std::shared_ptr<engine::AsyncOperation> load) {
  // The lambda holds its own shared_ptr, so the operation stays alive for as long as the wait
  // does.
  return engine::WaitUntil{[load = std::move(load)] { return load->isDone(); }};
}

void logEvent(std::string_view name, std::string_view parameterName,
              std::string_view parameterValue) {
  if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
    analytics->Event(name, parameterName, parameterValue);
  }
}

void show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

}  // namespace

// Searches by card number, which is a separate field from the storedValue kept in the preferences.
// An unknown number gives nullopt.
std::optional<ModeCard> modeCardByNumber(int cardNumber) {
  for (const ModeCard& card : kModeCards) {
    if (card.cardNumber == cardNumber) return card;
  }
  return std::nullopt;
}

// The whole name has to be a number that fits an int: "12" gives 12 and "007" gives 7, while
// "12a", "Level 3" and an empty name give nullopt.
std::optional<int> levelNumberOfName(const std::string& name) {
  int value = 0;
  const char* first = name.data();
  const char* last = first + name.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (name.empty() || error != std::errc() || end != last) return std::nullopt;
  return value;
}

VKT_LevelSelection::VKT_LevelSelection() {
  using C = VKT_LevelSelection;
  for (const ModeCard& card : kModeCards) {
    // Copied into a local so that the lambda keeps the number itself and not a reference to the
    // loop's card.
    const int number = card.cardNumber;
    addOperation("ModeSelect" + std::to_string(number),
                 [number](engine::Component& self) { static_cast<C&>(self).ModeSelect(number); });
  }
  registerOperation("PlayOpenWorldMode", &C::PlayOpenWorldMode);
  registerOperation("Drawline", &C::Drawline);
  registerOperation("BackBtn", &C::BackBtn);
  registerOperation("LevelsInit", &C::LevelsInit);
  registerOperation("UnlockLevelRewarded", &C::UnlockLevelRewarded);
}

// ---------------------------------------------------------------------------
// Scene start

void VKT_LevelSelection::start() {
  ads::VKT_AdsManager::HideAdaptiveBanner();
  saveDataInstance = game::SaveData::Instance;
  // Has to be set before Init starts, because Init awaits it.
  initDelay = engine::WaitRealtime{kInitDelaySeconds};
  SetFillBar(0);
  // Time scale and audio pause belong to the engine, so whatever the previous scene left there is
  // undone here.
  engine().setTimeScale(1);
  engine().audio().setPaused(false);
  SetLoadingScreen(false);
  ads::VKT_AdsManager::ShowBanner();
  // UnlockLevelRewarded sets this flag for one play; returning to this scene ends it.
  game::GameManager::Instance().LevelPlayedWithRewarded = false;
  startRoutine(Init());
}

engine::Routine VKT_LevelSelection::Init() {
  game::GameManager& state = game::GameManager::Instance();
  if (!state.Initialized) game::InitializeGame();
  // The record loaded just now replaces the one taken before it.
  saveDataInstance = game::SaveData::Instance;
  // A wrongly named level button stops the whole start-up here: no coins, no analytics event and
  // no interstitial. A missing LevelsPanel does not, since CacheButtons then returns true with an
  // empty grid.
  if (!CacheButtons()) co_return;
  // The mode cards highlight the mode chosen last; its levels show as they
  // are at once, not only after its card is pressed again.
  ShowRememberedMode();
  co_await initDelay;
  game::GameManager::Instance().isTryJeep = false;
  ShowCoins();
  logEvent("levelselection_started", "levelselection_started", "started");
  // BackBtn clears this flag, so the next arrival here after going back skips the interstitial. It
  // is set again straight afterwards, which makes the skip last for one visit.
  if (state.IsBackButton) {
    ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::ModeSelection, false);
  }
  state.IsBackButton = true;
  ads::VKT_AdsManager::HideAdaptiveBanner();
}

void VKT_LevelSelection::update() {
  // async stays null until LevelStart or GoBack has asked for the scene, so until then the bar
  // remains at the 0 given in start.
  if (async) SetFillBar(async->progress());
}

// ---------------------------------------------------------------------------
// The level buttons

bool VKT_LevelSelection::CacheButtons() {
  // Old listeners are taken off before the references are dropped, so a button left out of the new
  // list does not keep a handler for its former position.
  for (const auto& button : LevelButtons) {
    if (button) button->onClick.removeAllListeners();
  }
  LevelButtons.clear();
  videoHandlers_.clear();
  partsWarned_.clear();
  engine::GameObject* panel = LevelsPanel.get();
  if (!panel) {
    engine::log::error(std::string(kLog) + "'LevelsPanel' is not set; the level grid is empty");
    return true;
  }
  if (!panel->activeInHierarchy()) {
    engine::log::warning(std::string(kLog) + "'" + panel->name() +
                         "' is inactive at the start; its buttons are not collected");
  }
  struct Entry {
    int level;
    engine::Button* button;
  };
  std::vector<Entry> found;
  for (engine::Button* button : panel->getComponentsInChildren<engine::Button>()) {
    // A Button on the panel itself is not a level, and its name would fail the number check.
    if (&button->gameObject() == panel) continue;
    const std::string& name = button->gameObject().name();
    const std::optional<int> level = levelNumberOfName(name);
    if (!level) {
      engine::log::error(std::string(kLog) + "level button '" + button->gameObject().path() +
                         "' is not named by its level number; the level buttons get no handlers");
      // LevelButtons was emptied above and is filled only after this loop, so one bad name leaves
      // no button half set up.
      return false;
    }
    found.push_back({*level, button});
  }
  // Sorts by number, so "10" follows "9" and not "1"; buttons with equal numbers stay in the order
  // found. The names settle nothing but the order: AttachHandlers takes the level from the
  // position, so with names 1, 2 and 4 the last button starts level 3.
  std::stable_sort(found.begin(), found.end(),
                   [](const Entry& a, const Entry& b) { return a.level < b.level; });
  for (const Entry& entry : found) LevelButtons.emplace_back(entry.button);
  // Both lists need their full length before the handlers are attached, because AttachHandlers
  // writes videoHandlers_[position].
  videoHandlers_.assign(LevelButtons.size(), false);
  partsWarned_.assign(LevelButtons.size(), false);
  for (int i = 0; i < static_cast<int>(LevelButtons.size()); ++i) AttachPlayHandlers(i);
  return true;
}

void VKT_LevelSelection::AttachPlayHandlers(int position) { AttachHandlers(position, false); }

void VKT_LevelSelection::AttachVideoHandlers(int position) { AttachHandlers(position, true); }

// Replaces all of the button's listeners with one pair, the level action and the click sound, so
// switching modes back and forth never stacks handlers. position is not checked and must be a
// valid index into LevelButtons.
void VKT_LevelSelection::AttachHandlers(int position, bool byVideo) {
  engine::Button* button = LevelButtons[position].get();
  if (!button) return;
  // The listeners hold a Ref instead of this, so a click that arrives after the component is gone
  // does nothing.
  const engine::Ref<VKT_LevelSelection> self(this);
  const int level = position + 1;
  button->onClick.removeAllListeners();
  button->onClick.addListener([self, level, byVideo] {
    VKT_LevelSelection* selection = self.get();
    if (!selection) return;
    if (byVideo) {
      selection->UnlockLevelByVideo(level);
    } else {
      selection->PlayLevel(level);
    }
  });
  button->onClick.addListener([self] {
    if (VKT_LevelSelection* selection = self.get()) selection->PlayClick();
  });
  videoHandlers_[position] = byVideo;
}

// Accepts any position, unlike the attach methods; one outside the grid simply gives false.
bool VKT_LevelSelection::hasVideoHandlers(int position) const {
  return position >= 0 && position < static_cast<int>(videoHandlers_.size()) &&
         videoHandlers_[position];
}

void VKT_LevelSelection::PlayClick() {
  engine::AudioSource* sound = ButtonClick.get();
  // A scene may leave the click without a clip; that is silence, not a fault.
  if (sound && sound->clip && sound->isActiveAndEnabled()) sound->play();
}

engine::GameObject* VKT_LevelSelection::Part(int position, int index) {
  engine::Button* button = LevelButtons[position].get();
  if (!button) return nullptr;
  engine::GameObject& object = button->gameObject();
  if (index < object.childCount()) return &object.child(index);
  // LevelsInit and ShowModeLevels ask for parts again on each mode change, so the warning is given
  // once per button until CacheButtons clears the marks.
  if (!partsWarned_[position]) {
    partsWarned_[position] = true;
    engine::log::warning(std::string(kLog) + "level button '" + object.path() + "' has " +
                         std::to_string(object.childCount()) + " children, needs 5 (child " +
                         std::to_string(index) + " is missing)");
  }
  return nullptr;
}

void VKT_LevelSelection::SetPart(int position, int index, bool active) {
  if (engine::GameObject* part = Part(position, index)) part->setActive(active);
}

void VKT_LevelSelection::SetLabel(int position, const std::string& text) {
  engine::Button* button = LevelButtons[position].get();
  if (!button) return;
  engine::GameObject& object = button->gameObject();
  engine::Text* label = nullptr;
  if (object.childCount() > 0) label = object.child(0).getComponent<engine::Text>();
  // Falls back to the first Text on the button or below it, inactive ones included, when child 0
  // is missing or carries none.
  if (!label) label = object.getComponentInChildren<engine::Text>(true);
  if (label) label->text = text;
}

int VKT_LevelSelection::playableLevels(game::CurrentMode mode) const {
  // The mode serves as an index into PlayableLevels; a mode without an entry has no playable
  // levels. A negative value would become a huge index and give 0 as well.
  const auto index = static_cast<std::size_t>(mode);
  return index < PlayableLevels.size() ? PlayableLevels[index] : 0;
}

void VKT_LevelSelection::LevelsInit() {
  const int count = static_cast<int>(LevelButtons.size());
  const game::CurrentMode mode = game::GameManager::Instance().currentmode;
  const int playable = playableLevels(mode);
  // With locking off, saved progress plays no part: the first playable buttons open, and the
  // others are disabled and lose their number.
  if (!Locked) {
    for (int i = 0; i < count; ++i) {
      engine::Button* button = LevelButtons[i].get();
      if (!button) continue;
      const bool open = i < playable;
      button->interactable = open;
      SetLabel(i, open ? std::to_string(i + 1) : std::string());
    }
    return;
  }
  // Everything is closed first, so no lock, badge or open button remains from the mode shown
  // before. With 5 buttons, a progress of 2 and 5 playable levels, the loops below then open
  // levels 1 and 2 and offer 3 to 5 for a video.
  for (int i = 0; i < count; ++i) {
    if (engine::Button* button = LevelButtons[i].get()) button->interactable = false;
    SetLabel(i, std::to_string(i + 1));
    SetPart(i, kLockIcon, true);
    SetPart(i, kVideoBadge, false);
  }
  // Open world has no levels to pick, so its grid stays closed.
  if (mode == game::CurrentMode::OpenWorld) return;
  // Without a record, or without a counter for this mode, level 1 alone counts as unlocked.
  int progress = 1;
  if (saveDataInstance) {
    if (const int* unlocked = saveDataInstance->unlockedLevel(mode)) progress = *unlocked;
  }
  // The last loop starts at progress, so a negative value from the record would index before the
  // first button.
  progress = std::max(progress, 0);
  for (int i = 0; i < count && i < progress && i < playable; ++i) {
    engine::Button* button = LevelButtons[i].get();
    if (!button) continue;
    // A button that took the video handlers for a mode chosen earlier in
    // this visit gets its normal ones back, so an open level never asks for
    // a video. Buttons that never lost them keep those CacheButtons gave.
    if (videoHandlers_[i]) AttachPlayHandlers(i);
    button->interactable = true;
    SetPart(i, kLockIcon, false);
  }
  // These buttons can be pressed although their lock icon stays on; the press leads to
  // UnlockLevelByVideo instead of PlayLevel.
  for (int i = progress; i < count; ++i) {
    engine::Button* button = LevelButtons[i].get();
    if (!button) continue;
    AttachVideoHandlers(i);
    button->interactable = true;
    SetPart(i, kVideoBadge, true);
  }
}

// ---------------------------------------------------------------------------
// Mode choice

void VKT_LevelSelection::ModeSelect(int modeno) {
  const std::optional<ModeCard> card = modeCardByNumber(modeno);
  game::GameManager& state = game::GameManager::Instance();
  // Open world skips the grid and starts loading at once. currentmode is set before that, because
  // LevelStart logs the mode's name.
  if (card && card->mode == game::CurrentMode::OpenWorld) {
    game::prefs::set(engine().prefs(), game::PrefKeys::modeSelectedLast, card->storedValue);
    state.currentmode = card->mode;
    PlayOpenWorldMode();
    ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::LevelSelection, false);
    return;
  }
  if (card) {
    game::prefs::set(engine().prefs(), game::PrefKeys::modeSelectedLast, card->storedValue);
    ShowModeLevels(*card);
  } else {
    // A number without a card changes neither the stored choice nor the mode; the grid is just
    // rebuilt for the current one.
    LevelsInit();
  }
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::LevelSelection, false);
}

void VKT_LevelSelection::ShowModeLevels(const ModeCard& card) {
  // Has to precede LevelsInit, which takes the mode from GameManager and not from a parameter.
  game::GameManager::Instance().currentmode = card.mode;
  const std::vector<bool>* completed =
      saveDataInstance ? saveDataInstance->completedLevels(card.mode) : nullptr;
  // Every button but the last; the marker shows while the level is not completed.
  for (int i = 0; i + 1 < static_cast<int>(LevelButtons.size()); ++i) {
    // A missing record, or a list shorter than the grid, counts as not completed.
    const bool done = completed && i < static_cast<int>(completed->size()) && (*completed)[i];
    SetPart(i, kNotCompletedMarker, !done);
  }
  LevelsInit();
}

void VKT_LevelSelection::ShowRememberedMode() {
  const engine::PreferenceStore& prefs = engine().prefs();
  if (!game::prefs::has(prefs, game::PrefKeys::modeSelectedLast)) return;
  const int stored = game::prefs::get(prefs, game::PrefKeys::modeSelectedLast);
  for (const ModeCard& card : kModeCards) {
    // Compares the stored value, not the card number. A remembered open world is passed over, so
    // entering the scene neither starts a load nor changes currentmode.
    if (card.storedValue == stored && card.mode != game::CurrentMode::OpenWorld) {
      ShowModeLevels(card);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Starting a level

void VKT_LevelSelection::PlayLevel(int level) {
  game::GameManager::Instance().CurrentLevel = level;
  SetLoadingScreen(true);
  StartLoading(std::string(game::toString(NextScene)));
}

void VKT_LevelSelection::PlayOpenWorldMode() {
  SetLoadingScreen(true);
  StartLoading(std::string(game::toString(NextScene)));
}

void VKT_LevelSelection::Drawline() {
  SetLoadingScreen(true);
  StartLoading(DrawlineScene);
}

void VKT_LevelSelection::StartLoading(const std::string& sceneName) {
  // The loading screen covers the menu, so a second start only comes from
  // code; one load at a time.
  if (async || engine().routines().isRunning(loading_.handle)) {
    engine::log::info(std::string(kLog) + "a scene is already being loaded; '" + sceneName +
                      "' is not started");
    return;
  }
  loading_.handle = startRoutine(LevelStart(sceneName));
}

// sceneName is taken by value: the coroutine goes on after StartLoading has returned, when a
// reference to the caller's temporary string would dangle.
engine::Routine VKT_LevelSelection::LevelStart(std::string sceneName) {
  // The loading screen shows one ad: the medium rectangle takes the banner's turn.
  ads::VKT_AdsManager::HideBanner();
  ads::VKT_AdsManager::ShowAdaptiveBanner();
  logEvent("levelselection_closed", "levelselection_clesed", "closed");
  const std::string modeName(game::toString(game::GameManager::Instance().currentmode));
  logEvent(modeName, modeName, "selected");
  co_await engine::WaitRealtime{kLevelStartSeconds};
  async = engine().loadSceneAsync(sceneName);
  if (!async) {
    // Not in the build list (logged by the engine): back to the menu.
    SetLoadingScreen(false);
    co_return;
  }
  co_await untilLoaded(async);
}

void VKT_LevelSelection::UnlockLevelByVideo(int level) {
  if (ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    // Stored before the video starts, because UnlockLevelRewarded takes no level and reads it from
    // here once the video reports back.
    game::GameManager::Instance().CurrentLevel = level;
    const engine::Ref<VKT_LevelSelection> self(this);
    ads::VKT_AdsManager::ShowRewardedVideo([self] {
      if (VKT_LevelSelection* selection = self.get()) selection->UnlockLevelRewarded();
    });
    return;
  }
  show(NoNetPanel, true);
}

void VKT_LevelSelection::UnlockLevelRewarded() {
  game::GameManager& state = game::GameManager::Instance();
  // Kept in GameManager, which outlives this scene, so it can still be read after the load. The
  // record's unlocked counter is not raised here, so the video opens the level for this play and
  // not for good.
  state.LevelPlayedWithRewarded = true;
  PlayLevel(state.CurrentLevel);
  game::VKT_SaveLoad::SaveProgress();
}

// ---------------------------------------------------------------------------
// Back

void VKT_LevelSelection::BackBtn() {
  // Tells the next Init that the player went back, which makes it leave out its interstitial.
  game::GameManager::Instance().IsBackButton = false;
  SetLoadingScreen(true);
  if (async || engine().routines().isRunning(loading_.handle)) {
    engine::log::info(std::string(kLog) + "a scene is already being loaded; back is ignored");
    return;
  }
  loading_.handle = startRoutine(GoBack());
}

engine::Routine VKT_LevelSelection::GoBack() {
  // Going back requests the scene straight away, without the ads and the wait of LevelStart. A
  // null result means no load has begun, so the menu is uncovered again.
  async = engine().loadSceneAsync(game::toString(PreviousScene));
  if (!async) {
    SetLoadingScreen(false);
    co_return;
  }
  co_await untilLoaded(async);
}

// ---------------------------------------------------------------------------
// Displays

void VKT_LevelSelection::ShowCoins() {
  const std::string balance = std::to_string(saveDataInstance ? saveDataInstance->Coins : 0);
  for (const auto& text : coins) {
    if (engine::Text* label = text.get()) label->text = balance;
  }
}

void VKT_LevelSelection::SetLoadingScreen(bool shown) { show(LoadingScreen, shown); }

void VKT_LevelSelection::SetFillBar(float progress) {
  engine::Slider* bar = FillBar.get();
  if (!bar) return;
  // The load's 0.9 comes out of float arithmetic; a hair below still counts.
  const float amount =
      progress >= kFullBarProgress - 1e-4f ? 1.0f : std::clamp(progress, 0.0f, 1.0f);
  // Maps the share onto the slider's own range: with limits 10 and 20, a half gives 15.
  bar->setValue(bar->minValue + amount * (bar->maxValue - bar->minValue));
}

}  // namespace menus
