/*
 * Runs the mode panel: it highlights one of five cards, opens locked cards and orders four of them
 * among their siblings. Enabling the panel restores the highlight from the preference store;
 * starting it opens the cards whose lock keys are stored and then positions them. Every opening
 * ends in UnlockSlot, whether it comes from a stored key, a bound operation or a finished rewarded
 * video. Slots, card numbers and stored selector values are three different numberings, linked
 * through kModeCards. The card number of a requested video waits in `m` until the reward arrives.
 */
#include "menus/mode_selection_card.h"

#include "ads/vkt_ads_manager.h"
#include "config/ad_placeholders.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "menus/vkt_level_selection.h"
#include "state/save_data.h"

namespace menus {

namespace {

constexpr const char* kLog = "mode cards: ";
// A card needs at least three children for this index to exist, which UnlockSlot checks before
// using it.
constexpr int kLockOverlay = 2;  // child index of a card's lock overlay

// The remote key of the display position of each slot but the open world's.
constexpr config::AD_Placeholders kPositionKeys[] = {
    config::AD_Placeholders::CareerMode, config::AD_Placeholders::CargoMode,
    config::AD_Placeholders::ParkingMode, config::AD_Placeholders::StuntMode};

// Searches the table because card numbers do not follow slot order: number 0 is the cargo card,
// which sits in slot 1. An unknown number gives -1, so callers must test the result before
// indexing with it.
int slotOfCardNumber(int cardNumber) {
  for (int slot = 0; slot < static_cast<int>(kModeCards.size()); ++slot) {
    if (kModeCards[slot].cardNumber == cardNumber) return slot;
  }
  return -1;
}

}  // namespace

ModeSelectionCard::ModeSelectionCard() {
  using C = ModeSelectionCard;
  // The operation names are built from the table, so a scene button must be bound to a number that
  // kModeCards holds. Each lambda copies its number, because it runs long after the loop variable
  // is gone.
  for (const ModeCard& card : kModeCards) {
    const int number = card.cardNumber;
    addOperation("ShowRewardedVideo" + std::to_string(number), [number](engine::Component& self) {
      static_cast<C&>(self).ShowRewardedVideo(number);
    });
    const int selector = card.storedValue;
    addOperation("SetSelector" + std::to_string(selector), [selector](engine::Component& self) {
      static_cast<C&>(self).SetSelector(selector);
    });
  }
  registerOperation("Mode1Unlock", &C::Mode1Unlock);
  registerOperation("Mode2Unlock", &C::Mode2Unlock);
  registerOperation("Mode3Unlock", &C::Mode3Unlock);
  registerOperation("Mode4Unlock", &C::Mode4Unlock);
  registerOperation("Mode5Unlock", &C::Mode5Unlock);
  registerOperation("UnlockModeByVideo", &C::UnlockModeByVideo);
}

void ModeSelectionCard::onEnable() {
  const engine::PreferenceStore& prefs = engine().prefs();
  // The stored value needs no range check here, since SetSelector accepts any integer.
  SetSelector(game::prefs::has(prefs, game::PrefKeys::modeSelectedLast)
                  ? game::prefs::get(prefs, game::PrefKeys::modeSelectedLast)
                  : kDefaultSelector);
}

void ModeSelectionCard::start() {
  engine::PreferenceStore& prefs = engine().prefs();
  // This must come before the loop below: the loop then finds the new key and opens the career
  // card in the same pass. After the loop, the card would stay locked until the next start.
  if (game::SaveData::Instance && game::SaveData::Instance->Level >= 2) {
    game::prefs::set(prefs, game::PrefKeys::CareerLock, 1);
  }
  // Every lock key but the open world's is read back.
  for (int slot = 0; slot < 4; ++slot) {
    // Only the key's presence counts, not its value. UnlockSlot writes the key again as 1, which
    // keeps it present.
    if (game::prefs::has(prefs, kLockKeys[slot])) UnlockSlot(slot);
  }
  SetModeCardsRemote();
}

void ModeSelectionCard::SetSelector(int i) {
  const engine::Ref<engine::GameObject>* selectors[] = {
      &careerSelector, &cargoSelector, &parkingSelector, &stuntSelector, &openWorldSelector};
  // Turns a 1-based value into an index: 3 gives 2, the parking selector, while 0, 5 or 9 all give
  // 4, the open world.
  const int chosen = (i >= 1 && i <= 4) ? i - 1 : 4;
  for (int k = 0; k < 5; ++k) {
    // Visits all five selectors, so the previous highlight goes off in the same pass that switches
    // the new one on.
    if (engine::GameObject* selector = selectors[k]->get()) selector->setActive(k == chosen);
  }
}

void ModeSelectionCard::Mode1Unlock() { UnlockSlot(0); }
void ModeSelectionCard::Mode2Unlock() { UnlockSlot(1); }
void ModeSelectionCard::Mode3Unlock() { UnlockSlot(2); }
void ModeSelectionCard::Mode4Unlock() { UnlockSlot(3); }
void ModeSelectionCard::Mode5Unlock() { UnlockSlot(4); }

// The key is stored before the card is looked up, so the unlock is kept even if the scene lacks
// that card. `slot` must be 0..4, because kLockKeys is indexed without a check; only ModeCards,
// whose length comes from the scene, is tested.
void ModeSelectionCard::UnlockSlot(int slot) {
  game::prefs::set(engine().prefs(), kLockKeys[slot], 1);
  engine::GameObject* card =
      slot < static_cast<int>(ModeCards.size()) ? ModeCards[slot].get() : nullptr;
  if (!card) {
    engine::log::warning(std::string(kLog) + "'ModeCards' has no card in slot " +
                         std::to_string(slot) + "; only its lock key is stored");
    return;
  }
  if (card->childCount() > kLockOverlay) card->child(kLockOverlay).setActive(false);
  if (engine::Button* button = card->getComponent<engine::Button>()) button->interactable = true;
}

void ModeSelectionCard::SetModeCardsRemote() {
  const config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get();
  for (int slot = 0; slot < 4; ++slot) {
    engine::GameObject* card =
        slot < static_cast<int>(ModeCards.size()) ? ModeCards[slot].get() : nullptr;
    if (!card) continue;
    // Cards are moved one after another in slot order, so when two remote positions coincide the
    // result can depend on this order.
    card->setSiblingIndex(store ? store->GetRemoteConfigIntegerValue(kPositionKeys[slot]) : slot);
  }
}

void ModeSelectionCard::ShowRewardedVideo(int mode) {
  // The reward callback carries no card number and reads `m` instead, so `m` has to be set before
  // the video starts.
  m = mode;
  if (ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    // The panel may be gone by the time the video ends, so the callback holds a reference and
    // tests it instead of using `this`.
    const engine::Ref<ModeSelectionCard> self(this);
    ads::VKT_AdsManager::ShowRewardedVideo([self] {
      if (ModeSelectionCard* cards = self.get()) cards->UnlockModeByVideo();
    });
    return;
  }
  if (engine::GameObject* panel = NoNetPanel.get()) panel->setActive(true);
}

// An unknown number returns before anything changes: highlight, lock and popup stay as they were.
// The new highlight is not written to the preference store here, so the next onEnable goes by
// modeSelectedLast again.
void ModeSelectionCard::UnlockModeByVideo() {
  const int slot = slotOfCardNumber(m);
  if (slot < 0) {
    engine::log::warning(std::string(kLog) + "no mode card has number " + std::to_string(m));
    return;
  }
  SetSelector(kModeCards[slot].storedValue);
  UnlockSlot(slot);
  if (engine::GameObject* popup = modeUnlockedPopup.get()) popup->setActive(true);
}

void LevelSelectionCard::start() {
  // The object's name is copied as it stands, so renaming a level button in the scene changes the
  // label the player sees.
  if (engine::Text* text = levelNo.get()) text->text = gameObject().name();
}

}  // namespace menus
