#pragma once
// The mode panel of the selection scene, and the number shown on each level
// button.
//
//   ModeSelectionCard   lock state, display order and highlight of the five
//                       mode cards; a locked card opens by rewarded video.
//   LevelSelectionCard  a level button's number, taken from its object name.
//
// The cards are in slot order career, cargo, parking, stunt, open world
// (menus::kModeCards). A card is locked as the scene builds it until its lock
// key is in the preference store; a present key opens it on every visit.
// "OpenWorldLock" is written when the open-world card is opened by video but
// never read back, so a scene that starts that card locked locks it again on
// the next visit. Main thread only.

#include <array>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "state/pref_keys.h"

namespace menus {

class ModeSelectionCard : public engine::Behaviour<ModeSelectionCard> {
 public:
  // The lock key of each slot.
  static constexpr std::array<game::IntPref, 5> kLockKeys{
      game::PrefKeys::CareerLock, game::PrefKeys::CargoLock, game::PrefKeys::ParkingLock,
      game::PrefKeys::StuntLock, game::PrefKeys::OpenWorldLock};
  // SetSelector's value when "modeSelectedLast" is absent: the open world.
  static constexpr int kDefaultSelector = 5;

  // --- Settings (scene data) ---
  // Five cards in slot order; each has a Button on its own object and, as
  // child 2, the lock overlay.
  std::vector<engine::Ref<engine::GameObject>> ModeCards;
  engine::Ref<engine::GameObject> careerSelector;
  engine::Ref<engine::GameObject> cargoSelector;
  engine::Ref<engine::GameObject> parkingSelector;
  engine::Ref<engine::GameObject> stuntSelector;
  engine::Ref<engine::GameObject> openWorldSelector;
  engine::Ref<engine::GameObject> NoNetPanel;  // optional
  engine::Ref<engine::GameObject> modeUnlockedPopup;

  // --- Run-time state ---
  int m = 0;  // card number of the pending video unlock

  ModeSelectionCard();

  void onEnable() override;
  void start() override;

  // Highlights one card: 1 career, 2 cargo, 3 parking, 4 stunt, any other
  // value the open world ("SetSelector1".."SetSelector5").
  void SetSelector(int i);
  // Open the card of slot 0..4: store its lock key, hide its lock overlay,
  // make its button pressable.
  void Mode1Unlock();
  void Mode2Unlock();
  void Mode3Unlock();
  void Mode4Unlock();
  void Mode5Unlock();
  // Display positions of the career, cargo, parking and stunt cards among
  // their siblings: the remote integers CareerMode, CargoMode, ParkingMode,
  // StuntMode, or 0..3 without a configuration store. The open world stays.
  void SetModeCardsRemote();
  // Bound to a locked card's video button ("ShowRewardedVideo0".."4"), by
  // card number (0 cargo, 1 career, ...).
  void ShowRewardedVideo(int mode);
  // The reward: opens and highlights the card of `m`, then shows the popup.
  void UnlockModeByVideo();

 private:
  void UnlockSlot(int slot);
};

class LevelSelectionCard : public engine::Behaviour<LevelSelectionCard> {
 public:
  engine::Ref<engine::Text> levelNo;

  void start() override;
};

}  // namespace menus
