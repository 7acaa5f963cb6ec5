#include "content/menus/level_selection_scene.h"

#include <iterator>
#include <string>
#include <utility>

#include "content/ad_objects.h"
#include "content/ui_builder.h"
#include "content/ui_palette.h"
#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "menus/drawline_level_grid.h"
#include "menus/mode_selection_card.h"
#include "menus/panel_switch.h"
#include "menus/vkt_level_selection.h"
#include "state/current_mode.h"

namespace content {

namespace {

using engine::Color;
using engine::Vec2;

// --- Looks ---------------------------------------------------------------------

// The shared looks (content/ui_palette.h), and this screen's own.
using ui::kBar;
using ui::kDarkText;
using ui::kDim;
using ui::kGold;
using ui::kGoldText;
using ui::kLoading;
using ui::kOffer;
using ui::kPrimary;
using ui::kScreen;
using ui::kSecondary;
using ui::kWindow;
constexpr Color kBackground{0.06f, 0.08f, 0.1f, 1};
constexpr Color kPlate{0.1f, 0.13f, 0.17f, 0.9f};
constexpr Color kLockShade{0.02f, 0.02f, 0.03f, 0.72f};
constexpr Color kLevelButton{0.16f, 0.44f, 0.78f, 1};
constexpr Color kNewTag{0.98f, 0.6f, 0.1f, 1};
constexpr Color kVideoTag{0.85f, 0.16f, 0.2f, 1};

constexpr Vec2 kCardSize{330, 330};
constexpr float kCardSpacing = 356;
constexpr Vec2 kLevelSize{200, 200};
constexpr float kLevelSpacing = 232;

// One mode card, in slot order (menus::kModeCards).
struct CardLook {
  const char* name;
  const char* title;
  const char* caption;
  Color color;
  bool startsLocked;
};
constexpr CardLook kCards[] = {
    {"Career", "Career", "Race to the finish", {0.16f, 0.5f, 0.26f, 1}, false},
    {"Cargo", "Cargo", "Deliver the load", {0.62f, 0.4f, 0.16f, 1}, true},
    {"Parking", "Parking", "Park in the bay", {0.18f, 0.38f, 0.7f, 1}, true},
    {"Stunt", "Stunt", "Ramps and jumps", {0.62f, 0.2f, 0.5f, 1}, true},
    // The open world is open from the start: "OpenWorldLock" is never read
    // back, so a card unlocked by a video would lock again on the next visit.
    {"OpenWorld", "Open World", "Drive anywhere", {0.1f, 0.52f, 0.56f, 1}, false},
};
static_assert(std::size(kCards) == menus::kModeCards.size());

engine::Image& addImage(engine::GameObject& object, Color color, bool raycastTarget = true) {
  auto& image = object.addComponent<engine::Image>();
  image.color = color;
  image.raycastTarget = raycastTarget;
  return image;
}

engine::GameObject& imagePanel(engine::GameObject& parent, std::string name, Vec2 position,
                               Vec2 size, Color color, bool active = true,
                               bool raycastTarget = true) {
  engine::GameObject& panel = makePanel(parent, std::move(name), position, size, active);
  addImage(panel, color, raycastTarget);
  return panel;
}

// A button in one of the menu's colours; dark letters on light colours.
engine::Button& button(engine::GameObject& parent, std::string name, std::string label,
                       Vec2 position, Vec2 size, Color color, engine::Component& target,
                       std::string operation) {
  engine::Button& made = makeButton(parent, std::move(name), std::move(label), position, size,
                                    target, std::move(operation));
  made.gameObject().getComponent<engine::Image>()->color = color;
  if (auto* text = made.gameObject().findChild("Label")->getComponent<engine::Text>()) {
    const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    text->color = luminance > 0.55f ? kDarkText : Color::white();
  }
  return made;
}

// A full-screen dimmer that blocks the menu, with a window on it.
engine::GameObject& popup(engine::GameObject& canvas, std::string name, const char* title,
                          const char* message, Vec2 size) {
  engine::GameObject& dimmer = imagePanel(canvas, std::move(name), {0, 0}, kScreen, kDim, false);
  auto& closer = dimmer.addComponent<menus::PanelSwitch>();
  engine::GameObject& window = imagePanel(dimmer, "Window", {0, 0}, size, kWindow);
  makeText(window, "Title", title, {0, size.y / 2 - 80}, {size.x - 60, 90}, 60).color = kGoldText;
  makeText(window, "Message", message, {0, 20}, {size.x - 100, 160}, 38);
  button(window, "Ok", "OK", {0, -size.y / 2 + 90}, {320, 110}, kPrimary, closer, "Close").cancel =
      true;
  return dimmer;
}

// --- Parts ---------------------------------------------------------------------

void buildTopBar(engine::GameObject& canvas, menus::VKT_LevelSelection& selection) {
  engine::GameObject& bar = imagePanel(canvas, "TopBar", {0, 485}, {kScreen.x, 110}, kBar);
  button(bar, "Back", "Back", {-820, 0}, {220, 84}, kSecondary, selection, "BackBtn").cancel = true;
  makeText(bar, "Title", "Select Mode", {0, 0}, {900, 100}, 64).color = kGoldText;
  engine::GameObject& plate = imagePanel(bar, "CoinPlate", {780, 0}, {300, 76}, kPlate);
  imagePanel(plate, "CoinIcon", {-115, 0}, {48, 48}, kGold, true, false);
  engine::Text& balance = makeText(plate, "Coins", "0", {30, 0}, {220, 70}, 44);
  balance.color = kGoldText;
  selection.coins.emplace_back(balance);
}

void buildModePanel(engine::GameObject& canvas, menus::VKT_LevelSelection& selection,
                    engine::GameObject& noNetPanel, engine::GameObject& unlockedPopup) {
  engine::GameObject& panel = makePanel(canvas, "ModePanel", {0, 195}, {kScreen.x, 400});
  auto& cards = panel.addComponent<menus::ModeSelectionCard>();
  cards.NoNetPanel = &noNetPanel;
  cards.modeUnlockedPopup = &unlockedPopup;
  engine::GameObject& row = makePanel(panel, "Cards", {0, 0}, {kScreen.x, kCardSize.y});
  row.addComponent<CardRowLayout>().spacing = kCardSpacing;
  engine::Ref<engine::GameObject>* selectors[] = {&cards.careerSelector, &cards.cargoSelector,
                                                  &cards.parkingSelector, &cards.stuntSelector,
                                                  &cards.openWorldSelector};
  for (std::size_t slot = 0; slot < std::size(kCards); ++slot) {
    const CardLook& look = kCards[slot];
    const menus::ModeCard& mode = menus::kModeCards[slot];
    engine::GameObject& card = imagePanel(row, look.name, {0, 0}, kCardSize, look.color);
    auto& press = card.addComponent<engine::Button>();
    press.interactable = !look.startsLocked;
    press.onClick.addPersistentListener(selection, "ModeSelect" + std::to_string(mode.cardNumber));
    press.onClick.addPersistentListener(cards, "SetSelector" + std::to_string(mode.storedValue));
    // 0 title, 1 caption, 2 lock overlay, 3 highlight.
    makeText(card, "Title", look.title, {0, 90}, {300, 80}, 52);
    makeText(card, "Caption", look.caption, {0, 20}, {300, 50}, 28);
    engine::GameObject& lock =
        imagePanel(card, "Lock", {0, 0}, kCardSize, kLockShade, look.startsLocked, false);
    makeText(lock, "Locked", "LOCKED", {0, -10}, {300, 60}, 40).color = kGoldText;
    button(lock, "WatchVideo", "Watch video to unlock", {0, -90}, {300, 90}, kOffer, cards,
           "ShowRewardedVideo" + std::to_string(mode.cardNumber));
    engine::GameObject& highlight = imagePanel(card, "Highlight", {0, -kCardSize.y / 2 - 14},
                                               {kCardSize.x, 14}, kGold, false, false);
    *selectors[slot] = &highlight;
    cards.ModeCards.emplace_back(card);
  }
  row.getComponent<CardRowLayout>()->arrange();
}

// A level button: 0 number, 1 not-completed tag, 2 lock, 3 stars, 4 video badge.
void buildLevelButton(engine::GameObject& grid, int level, Vec2 position) {
  engine::GameObject& object =
      imagePanel(grid, std::to_string(level), position, kLevelSize, kLevelButton);
  auto& press = object.addComponent<engine::Button>();
  press.interactable = false;  // until a mode is chosen
  auto& card = object.addComponent<menus::LevelSelectionCard>();
  card.levelNo = &makeText(object, "Number", std::to_string(level), {0, 22}, {180, 100}, 76);
  engine::GameObject& fresh =
      imagePanel(object, "NotCompleted", {0, 82}, {120, 36}, kNewTag, false, false);
  makeText(fresh, "Label", "NEW", {0, 0}, {120, 36}, 26).color = kDarkText;
  engine::GameObject& lock =
      imagePanel(object, "Lock", {0, 0}, kLevelSize, kLockShade, true, false);
  makeText(lock, "Label", "LOCKED", {0, -42}, {180, 36}, 28).color = kGoldText;
  engine::GameObject& stars = makePanel(object, "Stars", {0, -75}, {150, 30});
  for (int k = 0; k < 3; ++k) {
    imagePanel(stars, "Star" + std::to_string(k + 1), {static_cast<float>(k - 1) * 44, 0}, {30, 30},
               kGold, true, false);
  }
  engine::GameObject& video =
      imagePanel(object, "Video", {0, -75}, {170, 40}, kVideoTag, false, false);
  makeText(video, "Label", "VIDEO", {0, 0}, {170, 40}, 28);
}

void buildLevelsPanel(engine::GameObject& canvas, menus::VKT_LevelSelection& selection,
                      int levels) {
  makeText(canvas, "LevelsTitle", "Choose a level", {0, -50}, {900, 70}, 48).color = kGoldText;
  const float width = static_cast<float>(levels) * kLevelSpacing + 60;
  engine::GameObject& panel =
      imagePanel(canvas, "LevelsPanel", {0, -220}, {width, kLevelSize.y + 60}, kPlate);
  for (int level = 1; level <= levels; ++level) {
    const float x =
        (static_cast<float>(level - 1) - static_cast<float>(levels - 1) / 2) * kLevelSpacing;
    buildLevelButton(panel, level, {x, 0});
  }
  selection.LevelsPanel = &panel;
}

// The draw-line mode's own grid: a window of its levels in rows of ten.
void buildDrawLineGrid(engine::GameObject& canvas, menus::VKT_LevelSelection& selection,
                       int levels) {
  constexpr Vec2 kSize{150, 150};
  constexpr float kStep = 168;
  constexpr int kPerRow = 10;
  engine::GameObject& dimmer =
      imagePanel(canvas, "DrawLineLevels", {0, 0}, kScreen, kDim, false);
  const int rows = (levels + kPerRow - 1) / kPerRow;
  const float height = rows * kStep + 240;
  engine::GameObject& window =
      imagePanel(dimmer, "Window", {0, 0}, {kPerRow * kStep + 80, height}, kWindow);
  makeText(window, "Title", "Draw Line: choose a level", {0, height / 2 - 60}, {1200, 70}, 52)
      .color = kGoldText;
  auto& grid = dimmer.addComponent<menus::DrawLineLevelGrid>();
  grid.selection = selection;
  engine::GameObject& buttons = makePanel(window, "Levels", {0, -10}, {kPerRow * kStep, rows * kStep});
  for (int level = 1; level <= levels; ++level) {
    const int column = (level - 1) % kPerRow, row = (level - 1) / kPerRow;
    const Vec2 at{(column - (kPerRow - 1) / 2.0f) * kStep, ((rows - 1) / 2.0f - row) * kStep};
    engine::GameObject& object =
        imagePanel(buttons, std::to_string(level), at, kSize, kLevelButton);
    auto& press = object.addComponent<engine::Button>();
    makeText(object, "Number", std::to_string(level), {0, 8}, {140, 90}, 60);
    engine::GameObject& fresh =
        imagePanel(object, "NotCompleted", {0, 58}, {96, 30}, kNewTag, false, false);
    makeText(fresh, "Label", "NEW", {0, 0}, {96, 30}, 22).color = kDarkText;
    engine::GameObject& lock = imagePanel(object, "Lock", {0, 0}, kSize, kLockShade, true, false);
    makeText(lock, "Label", "LOCKED", {0, -45}, {150, 30}, 24).color = kGoldText;
    grid.LevelButtons.emplace_back(press);
  }
  button(window, "Close", "Back", {0, -height / 2 + 60}, {300, 80}, kSecondary, grid, "Close")
      .cancel = true;
  // Between the level grid and the banner along the bottom edge, clear of both.
  button(canvas, "DrawLine", "Draw Line", {0, -405}, {440, 70}, kOffer, grid, "Open");
}

void buildLoadingScreen(engine::GameObject& canvas, menus::VKT_LevelSelection& selection) {
  engine::GameObject& screen =
      imagePanel(canvas, "LoadingScreen", {0, 0}, kScreen, kLoading, false);
  makeText(screen, "Title", "OFF ROAD", {0, 120}, {1400, 200}, 140).color = kGoldText;
  makeText(screen, "Loading", "Loading...", {0, -250}, {800, 80}, 44);
  engine::GameObject& bar = imagePanel(screen, "FillBar", {0, -340}, {1100, 36}, kSecondary);
  auto& slider = bar.addComponent<engine::Slider>();
  slider.interactable = false;
  selection.LoadingScreen = &screen;
  selection.FillBar = &slider;
}

}  // namespace

void CardRowLayout::arrange() {
  engine::GameObject& row = gameObject();
  const int count = row.childCount();
  for (int k = 0; k < count; ++k) {
    auto* rect = row.child(k).getComponent<engine::RectTransform>();
    if (!rect) continue;
    rect->anchoredPosition.x =
        (static_cast<float>(k) - static_cast<float>(count - 1) / 2) * spacing;
  }
}

void buildLevelSelectionScene(engine::Scene& scene, const LevelSelectionContent& content) {
  int levels = content.PlayableLevels;
  if (levels < 1 || levels > kLevelsPerMode) {
    engine::log::error("level selection: 'PlayableLevels' must be 1.." +
                       std::to_string(kLevelsPerMode) + ", not " + std::to_string(levels) +
                       "; using " + std::to_string(kDesignedLevelsPerMode));
    levels = kDesignedLevelsPerMode;
  }

  engine::GameObject& canvas = makeCanvas(scene, "Canvas");
  imagePanel(canvas, "Background", {0, 0}, kScreen, kBackground, true, false);
  // The controller first, so its first frame (which loads the record when
  // the game is not yet initialised) comes before the mode cards' one.
  engine::GameObject& controller = makePanel(canvas, "LevelSelection", {0, 0}, {0, 0});
  auto& selection = controller.addComponent<menus::VKT_LevelSelection>();
  selection.PreviousScene = game::Scenes::PlayerSelection;
  selection.NextScene = game::Scenes::GamePlay;
  selection.Locked = content.Locked;
  selection.PlayableLevels = levels;
  selection.DrawlineScene = content.DrawlineScene;
  auto& click = controller.addComponent<engine::AudioSource>();
  click.clip = content.buttonClick;
  click.ignoreListenerPause = true;
  selection.ButtonClick = &click;

  buildTopBar(canvas, selection);
  makeText(canvas, "ModeTitle", "Choose a mode", {0, 395}, {900, 60}, 40);
  // The popups are made after the panels so they draw on top; the panels
  // only need their objects.
  engine::GameObject& noNet =
      popup(canvas, "NoNetPanel", "No video",
            "No video is available right now. Please try again later.", {980, 520});
  engine::GameObject& unlocked = popup(canvas, "ModeUnlockedPopup", "Mode unlocked",
                                       "The new mode is open. Have fun!", {980, 520});
  buildModePanel(canvas, selection, noNet, unlocked);
  buildLevelsPanel(canvas, selection, levels);
  selection.NoNetPanel = &noNet;

  // Popups over the menu, then the ad pieces, then the loading screen on top.
  noNet.setSiblingIndex(canvas.childCount() - 1);
  unlocked.setSiblingIndex(canvas.childCount() - 1);
  buildDrawLineGrid(canvas, selection, content.drawLineLevels);
  buildNoInternetPanel(canvas);
  buildInteractiveAdOverlay(canvas);
  buildLoadingScreen(canvas, selection);
}

}  // namespace content
