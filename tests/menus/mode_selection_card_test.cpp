// The mode panel: which card is highlighted, which cards open from the
// stored lock keys and the career progress, the cards' display order from
// remote configuration, and cards opened by a rewarded video (real ones,
// from the simulated networks). And the level buttons' numbers.

#include "menus/mode_selection_card.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/facade_fixture.h"
#include "engine/engine.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "menus/vkt_level_selection.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"

namespace menus {
namespace {

using ads::test::AD_Placeholders;
using ads::test::PrintTo;
using game::GameManager;
using game::SaveData;

// A slot is an index into this list, into ModeCards and into the selector arrays below, so all of
// them must keep this order.
constexpr const char* kSlotNames[] = {"Career", "Cargo", "Parking", "Stunt", "OpenWorld"};

class ModeCardsTest : public ads::test::FacadeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startFacade());
    // No interstitials: whatever is on screen is a rewarded video.
    setFlag(AD_Placeholders::ModeSelection, false);
    // Both flags are set before any scene opens, since the panel could otherwise ask for an
    // interstitial on entry.
    setFlag(AD_Placeholders::LevelSelection, false);
    SaveData::Instance = std::make_shared<SaveData>();
    GameManager::Instance().Initialized = true;
  }

  // The order in which the cards are made as children of their row, by slot.
  std::vector<int> builtOrder{0, 1, 2, 3, 4};

  // Five locked cards, as a scene that locks every card builds them.
  void build(engine::Scene& scene) {
    engine::GameObject& panel = scene.createObject("ModePanel");
    auto& cards = panel.addComponent<ModeSelectionCard>();
    engine::GameObject& row = panel.createChild("Cards");
    // Cards are created in builtOrder but registered by slot. A test can therefore shuffle the
    // display order without changing which card is which.
    std::vector<engine::GameObject*> bySlot(5);
    for (int slot : builtOrder) {
      engine::GameObject& card = row.createChild(kSlotNames[slot]);
      card.addComponent<engine::Button>().interactable = false;
      card.createChild("Title");
      card.createChild("Caption");
      // Lock must be the third child and WatchVideo its first, because open() and videoButton()
      // reach them by index. Title and Caption are there to fill the first two places.
      card.createChild("Lock").createChild("WatchVideo").addComponent<engine::Button>();
      bySlot[slot] = &card;
    }
    for (engine::GameObject* card : bySlot) cards.ModeCards.emplace_back(*card);
    // Points at the panel's own fields, so the loop below fills them by slot.
    engine::Ref<engine::GameObject>* selectors[] = {&cards.careerSelector, &cards.cargoSelector,
                                                    &cards.parkingSelector, &cards.stuntSelector,
                                                    &cards.openWorldSelector};
    for (int slot = 0; slot < 5; ++slot) {
      *selectors[slot] = &panel.createChild(std::string(kSlotNames[slot]) + "Selector");
    }
    cards.NoNetPanel = &panel.createChild("NoNetPanel");
    cards.NoNetPanel->setActive(false);
    cards.modeUnlockedPopup = &panel.createChild("ModeUnlockedPopup");
    cards.modeUnlockedPopup->setActive(false);
  }

  // Opens the scene and runs its first frame.
  void enter() {
    engine->addSceneToBuild("LevelSelection", [this](engine::Scene& scene) { build(scene); });
    engine->loadScene("LevelSelection");
    // One frame for the change of scene and one for the new scene's first frame, in which the
    // panel reads its keys and places its cards.
    frames(2);
    // A fatal failure here only leaves enter(), which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE before they use cards().
    ASSERT_TRUE(panel());
  }

  // Looked up on each call and null while no scene with a panel is open. cards() dereferences it,
  // so it may be used only after enter().
  ModeSelectionCard* panel() { return engine->findObjectOfType<ModeSelectionCard>(); }
  ModeSelectionCard& cards() { return *panel(); }
  engine::PreferenceStore& prefs() { return engine->prefs(); }

  // The highlighted slots, by name.
  std::vector<std::string> highlighted() {
    const engine::Ref<engine::GameObject>* selectors[] = {
        &cards().careerSelector, &cards().cargoSelector, &cards().parkingSelector,
        &cards().stuntSelector, &cards().openWorldSelector};
    std::vector<std::string> shown;
    for (int slot = 0; slot < 5; ++slot) {
      if ((*selectors[slot])->activeSelf()) shown.emplace_back(kSlotNames[slot]);
    }
    return shown;
  }
  // Slots that are open: pressable, lock overlay hidden.
  std::vector<std::string> open() {
    std::vector<std::string> names;
    for (int slot = 0; slot < 5; ++slot) {
      engine::GameObject& card = *cards().ModeCards[slot];
      const bool pressable = card.getComponent<engine::Button>()->interactable;
      const bool overlay = card.child(2).activeSelf();
      // Button and overlay must change together. A card with just one of them changed is reported
      // here and left out of the list.
      EXPECT_NE(pressable, overlay) << kSlotNames[slot] << " is half open";
      if (pressable && !overlay) names.emplace_back(kSlotNames[slot]);
    }
    return names;
  }
  // The cards' display order, by name.
  std::vector<std::string> order() {
    std::vector<std::string> names;
    // All five cards share one parent, so any of them leads to the row.
    engine::GameObject& row = *cards().ModeCards[0]->parent();
    for (int k = 0; k < row.childCount(); ++k) names.push_back(row.child(k).name());
    return names;
  }
};

// ---------------------------------------------------------------------------
// The highlight

struct SelectorCase {
  const char* name;
  int value;
  const char* shown;
};

// Only 1 to 4 name a card of their own. Everything else falls to the open world, so 5 is not a
// special value: 0, -2 and 9 give the same result.
const SelectorCase kSelectorCases[] = {
    {"OneIsCareer", 1, "Career"},
    {"TwoIsCargo", 2, "Cargo"},
    {"ThreeIsParking", 3, "Parking"},
    {"FourIsStunt", 4, "Stunt"},
    {"FiveIsOpenWorld", 5, "OpenWorld"},
    {"ZeroIsOpenWorld", 0, "OpenWorld"},
    {"NegativeIsOpenWorld", -2, "OpenWorld"},
    {"LargeIsOpenWorld", 9, "OpenWorld"},
};

class Selector : public ModeCardsTest, public ::testing::WithParamInterface<SelectorCase> {};

TEST_P(Selector, ShowsExactlyOneHighlight) {
  ASSERT_NO_FATAL_FAILURE(enter());
  // Entering has already highlighted the open world, as no last mode is stored. The first four
  // cases therefore also check that the old highlight goes off.
  cards().SetSelector(GetParam().value);
  EXPECT_EQ(highlighted(), std::vector<std::string>{GetParam().shown});
}

INSTANTIATE_TEST_SUITE_P(Cases, Selector, ::testing::ValuesIn(kSelectorCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LastModeCase {
  const char* name;
  std::optional<int> stored;  // "modeSelectedLast"
  const char* shown;
};

// The absent key has to end in the open world, the same result that SetSelector gives for numbers
// outside 1 to 4.
const LastModeCase kLastModeCases[] = {
    {"AbsentHighlightsTheOpenWorld", std::nullopt, "OpenWorld"},
    {"StoredCargo", 2, "Cargo"},
    {"StoredCareer", 1, "Career"},
};

class LastMode : public ModeCardsTest, public ::testing::WithParamInterface<LastModeCase> {};

TEST_P(LastMode, TheLastChosenModeIsHighlightedOnEntry) {
  if (GetParam().stored)
    game::prefs::set(prefs(), game::PrefKeys::modeSelectedLast, *GetParam().stored);
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_EQ(highlighted(), std::vector<std::string>{GetParam().shown});
}

INSTANTIATE_TEST_SUITE_P(Cases, LastMode, ::testing::ValuesIn(kLastModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Locks

struct LockCase {
  const char* name;
  // Career opens from 2 upwards; at 1 the scene's lock stays.
  int careerProgress;  // SaveData.Level
  std::vector<game::IntPref> keys;
  std::vector<std::string> open;
};

// Keys only open cards and never lock one, since the scene starts with all five locked.
// OpenWorldLock is left out of the reading, so its card stays locked even with the key present.
const LockCase kLockCases[] = {
    {"NewSaveKeepsTheScenesLocks", 1, {}, {}},
    {"CareerProgressOpensCareer", 2, {}, {"Career"}},
    {"PresentKeysOpenTheirCards",
     1,
     {game::PrefKeys::CargoLock, game::PrefKeys::StuntLock},
     {"Cargo", "Stunt"}},
    {"TheOpenWorldKeyIsNotReadBack", 1, {game::PrefKeys::OpenWorldLock}, {}},
    {"EveryReadKey",
     5,
     {game::PrefKeys::CargoLock, game::PrefKeys::ParkingLock, game::PrefKeys::StuntLock},
     {"Career", "Cargo", "Parking", "Stunt"}},
};

class Locks : public ModeCardsTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(Locks, CardsOpenByTheirKeysAtTheFirstFrame) {
  const LockCase& l = GetParam();
  SaveData::Instance->Level = l.careerProgress;
  // A stored 0 counts: a key is read by its presence.
  for (const game::IntPref& key : l.keys) game::prefs::set(prefs(), key, 0);
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_EQ(open(), l.open);
  // Career is opened by progress instead of by a stored key, and the panel then writes CareerLock
  // itself. At level 1 the key must stay absent.
  EXPECT_EQ(game::prefs::has(prefs(), game::PrefKeys::CareerLock), l.careerProgress >= 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, Locks, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Display order

TEST_F(ModeCardsTest, WithoutAStoreTheCardsTakePositionsZeroToThree) {
  // Stunt, Parking, Cargo, Career is the reverse of the expected order, so the result can't come
  // from the order of creation. The open world is already last.
  builtOrder = {3, 2, 1, 0, 4};
  removeStore();
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_EQ(order(),
            (std::vector<std::string>{"Career", "Cargo", "Parking", "Stunt", "OpenWorld"}));
}

TEST_F(ModeCardsTest, TheStoresIntegersPlaceTheCards) {
  // From Career, Cargo, Parking, Stunt, moving Career to 3 gives Cargo, Parking, Stunt, Career.
  // Moves to 0, 1 and 2 then find their cards already in place.
  setInteger(AD_Placeholders::CareerMode, 3);
  setInteger(AD_Placeholders::CargoMode, 0);
  setInteger(AD_Placeholders::ParkingMode, 1);
  setInteger(AD_Placeholders::StuntMode, 2);
  ASSERT_NO_FATAL_FAILURE(enter());
  // Career moves to 3 first, the others then stay where that left them.
  EXPECT_EQ(order(),
            (std::vector<std::string>{"Cargo", "Parking", "Stunt", "Career", "OpenWorld"}));
}

TEST_F(ModeCardsTest, TheOpenWorldCardIsNeverMoved) {
  // The open world starts first and the other four ask for positions 1 to 4, which leaves position
  // 0 to it. A panel that placed this card as well could push it to the end.
  builtOrder = {4, 0, 1, 2, 3};
  setInteger(AD_Placeholders::CareerMode, 1);
  setInteger(AD_Placeholders::CargoMode, 2);
  setInteger(AD_Placeholders::ParkingMode, 3);
  setInteger(AD_Placeholders::StuntMode, 4);
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_EQ(order(),
            (std::vector<std::string>{"OpenWorld", "Career", "Cargo", "Parking", "Stunt"}));
}

// ---------------------------------------------------------------------------
// Opening a card by video

struct VideoCase {
  const char* name;
  int card;  // the card number the video button passes
  const char* opened;
  game::IntPref key;
};

// Card numbers are not slots: 0 is cargo and 1 career.
const VideoCase kVideoCases[] = {
    {"CardZeroOpensCargo", 0, "Cargo", game::PrefKeys::CargoLock},
    {"CardOneOpensCareer", 1, "Career", game::PrefKeys::CareerLock},
    {"CardTwoOpensParking", 2, "Parking", game::PrefKeys::ParkingLock},
    {"CardThreeOpensStunt", 3, "Stunt", game::PrefKeys::StuntLock},
    {"CardFourOpensTheOpenWorld", 4, "OpenWorld", game::PrefKeys::OpenWorldLock},
};

class VideoUnlock : public ModeCardsTest, public ::testing::WithParamInterface<VideoCase> {
 protected:
  // Plays the part of the player once a video has been asked for. Closing without the full running
  // time earns no reward. The second at the end lets the close and any reward reach the panel.
  void watchVideo(bool toTheEnd) {
    frames(1);
    ASSERT_TRUE(mediationNet().fullScreenShowing());
    if (toTheEnd) runFor(mediationNet().settings().fullScreenSeconds);
    ASSERT_TRUE(mediationNet().closeShownAd());
    runFor(1);
  }
  engine::Button& videoButton(int slot) {
    // Follows the layout from build(): child 2 is the Lock overlay and its child 0 the WatchVideo
    // button.
    return *cards().ModeCards[slot]->child(2).child(0).getComponent<engine::Button>();
  }
};

TEST_P(VideoUnlock, TheRewardOpensHighlightsAndAnnouncesTheCard) {
  const VideoCase& v = GetParam();
  ASSERT_NO_FATAL_FAILURE(enter());
  // A rewarded video has to load first. Asking too early would show NoNetPanel instead.
  ASSERT_TRUE(runUntil([] { return ads::VKT_AdsManager::IsRewardedVideoAvailable(); }));
  cards().ShowRewardedVideo(v.card);
  EXPECT_EQ(cards().m, v.card);
  ASSERT_NO_FATAL_FAILURE(watchVideo(true));
  // The full list is compared, so the test also fails if the reward opens a second card or the
  // wrong one, such as slot 0 for card 0.
  EXPECT_EQ(open(), std::vector<std::string>{v.opened});
  EXPECT_EQ(highlighted(), std::vector<std::string>{v.opened});
  EXPECT_TRUE(game::prefs::has(prefs(), v.key));
  EXPECT_TRUE(cards().modeUnlockedPopup->activeSelf());
  EXPECT_FALSE(cards().NoNetPanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoUnlock, ::testing::ValuesIn(kVideoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes the fixture for watchVideo() but runs once without a parameter, so GetParam() can't be
// used here.
TEST_F(VideoUnlock, ClosedEarlyOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(enter());
  ASSERT_TRUE(runUntil([] { return ads::VKT_AdsManager::IsRewardedVideoAvailable(); }));
  cards().ShowRewardedVideo(2);
  ASSERT_NO_FATAL_FAILURE(watchVideo(false));
  EXPECT_TRUE(open().empty());
  EXPECT_FALSE(game::prefs::has(prefs(), game::PrefKeys::ParkingLock));
  EXPECT_FALSE(cards().modeUnlockedPopup->activeSelf());
}

TEST_F(VideoUnlock, WithoutAVideoTheNoVideoPanelShows) {
  ASSERT_NO_FATAL_FAILURE(enter());
  // Goes offline only after the panel has started, so availability has to be judged when the
  // button is pressed.
  setOnline(false);
  frames(1);
  cards().ShowRewardedVideo(3);
  EXPECT_EQ(cards().m, 3);
  EXPECT_TRUE(cards().NoNetPanel->activeSelf());
  // One more frame, so that an ad opening late would still be caught.
  frames(1);
  EXPECT_FALSE(mediationNet().fullScreenShowing());
  EXPECT_TRUE(open().empty());
  EXPECT_FALSE(cards().modeUnlockedPopup->activeSelf());
}

// ---------------------------------------------------------------------------
// The level buttons' numbers

TEST(LevelSelectionCardTest, ShowsItsObjectsName) {
  // Needs neither ads nor saved data, so it runs on a bare engine of its own.
  engine::Engine e;
  engine::GameObject& button = e.createObject("12");
  auto& card = button.addComponent<LevelSelectionCard>();
  auto& text = button.createChild("Number").addComponent<engine::Text>();
  // A text that differs from the name, so the test passes only if the card writes to it.
  text.text = "?";
  card.levelNo = &text;
  e.tick(0.1);
  EXPECT_EQ(text.text, "12");
}

}  // namespace
}  // namespace menus
