#include "content/menus/level_selection_scene.h"

#include <algorithm>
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
#include "state/game_manager.h"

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

constexpr Vec2 kCardSize{330, 240};
constexpr float kCardSpacing = 356;

// A grid of numbered level buttons; both grids of this screen share it.
struct GridLook {
  Vec2 button;    // reference pixels
  Vec2 step;      // between the centres of neighbours
  int columns;    // buttons a row
  float number;   // font size of the level number
  float numberY;  // the number's height over the middle
  float tag;      // font size of the NEW, LOCKED and VIDEO tags
  float lockedY;  // the LOCKED label's height over the middle
};
// The level grid: three rows of ten take the thirty levels of a mode.
constexpr GridLook kLevelGrid{{156, 130}, {172, 140}, 10, 42, 12, 24, -20};
constexpr GridLook kDrawLineGrid{{150, 150}, {168, 168}, 10, 60, 8, 24, -45};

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
// Checks the number of rows only. Two rows swapped in one table still compile, and would give a
// card the title of one mode and the operations of another.
static_assert(std::size(kCards) == menus::kModeCards.size());

engine::Image& addImage(engine::GameObject& object, Color color, bool raycastTarget = true) {
  auto& image = object.addComponent<engine::Image>();
  image.color = color;
  // An image that is a raycast target catches presses meant for what lies under it. Panels keep
  // the default so they block; overlays and decorations on top of a button pass false.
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
  // The colouring below relies on makeButton having given the object an Image and a child named
  // "Label".
  engine::Button& made = makeButton(parent, std::move(name), std::move(label), position, size,
                                    target, std::move(operation));
  made.gameObject().getComponent<engine::Image>()->color = color;
  if (auto* text = made.gameObject().findChild("Label")->getComponent<engine::Text>()) {
    // Weighted brightness of the button colour, from 0 to 1. kOffer gives 0.294 + 0.425 + 0.013 =
    // 0.73, above 0.55, so its letters are dark; kPrimary gives about 0.43 and gets white ones.
    const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    text->color = luminance > 0.55f ? kDarkText : Color::white();
  }
  return made;
}

// A full-screen dimmer that blocks the menu, with a window on it.
engine::GameObject& popup(engine::GameObject& canvas, std::string name, const char* title,
                          const char* message, Vec2 size) {
  // Created inactive, and as large as the screen so that it catches presses outside the window.
  // The returned object is this dimmer, so activating it shows the shade and the window together.
  engine::GameObject& dimmer = imagePanel(canvas, std::move(name), {0, 0}, kScreen, kDim, false);
  // The switch sits on the dimmer rather than on the window, so OK closes the shade too.
  auto& closer = dimmer.addComponent<menus::PanelSwitch>();
  engine::GameObject& window = imagePanel(dimmer, "Window", {0, 0}, size, kWindow);
  // Positions are measured from the window's centre. For a height of 520 the title lands at 260 -
  // 80 = 180 and the OK button at -260 + 90 = -170.
  makeText(window, "Title", title, {0, size.y / 2 - 80}, {size.x - 60, 90}, 60).color = kGoldText;
  makeText(window, "Message", message, {0, 20}, {size.x - 100, 160}, 38);
  button(window, "Ok", "OK", {0, -size.y / 2 + 90}, {320, 110}, kPrimary, closer, "Close").cancel =
      true;
  return dimmer;
}

// --- Parts ---------------------------------------------------------------------

void buildTopBar(engine::GameObject& canvas, menus::VKT_LevelSelection& selection) {
  // A centre at 485 and a height of 110 put the bar's upper edge at 540, the top of the 1080-high
  // reference screen.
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
  engine::GameObject& panel = makePanel(canvas, "ModePanel", {0, 300}, {kScreen.x, 260});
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
    makeText(card, "Title", look.title, {0, 72}, {300, 70}, 52);
    makeText(card, "Caption", look.caption, {0, 24}, {300, 44}, 28);
    engine::GameObject& lock =
        imagePanel(card, "Lock", {0, 0}, kCardSize, kLockShade, look.startsLocked, false);
    makeText(lock, "Locked", "LOCKED", {0, -18}, {300, 50}, 36).color = kGoldText;
    engine::Button& video =
        button(lock, "WatchVideo", "Watch video to unlock", {0, -80}, {300, 72}, kOffer, cards,
               "ShowRewardedVideo" + std::to_string(mode.cardNumber));
    video.gameObject().findChild("Label")->getComponent<engine::Text>()->fontSize = 30;
    engine::GameObject& highlight = imagePanel(card, "Highlight", {0, -kCardSize.y / 2 - 14},
                                               {kCardSize.x, 14}, kGold, false, false);
    *selectors[slot] = &highlight;
    cards.ModeCards.emplace_back(card);
  }
  row.getComponent<CardRowLayout>()->arrange();
}

// Where button `index` (0-based) of `count` stands in rows of `perRow`, its
// neighbours `step` apart: rows from the top, the grid centred on its
// parent, a last row that is not full starting at the left.
Vec2 gridPosition(int index, int count, int perRow, Vec2 step) {
  const int columns = std::max(1, std::min(count, perRow));
  const int rows = (count + columns - 1) / columns;
  const int column = index % columns, row = index / columns;
  return {(static_cast<float>(column) - static_cast<float>(columns - 1) / 2) * step.x,
          (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * step.y};
}
Vec2 gridPosition(int index, int count, const GridLook& look) {
  return gridPosition(index, count, look.columns, look.step);
}

// A numbered level button as both grids make it: 0 number, 1 "NEW" tag
// (shown while the level is not completed), 2 lock (shown).
engine::GameObject& buildGridButton(engine::GameObject& grid, int level, Vec2 position,
                                    const GridLook& look) {
  const Vec2 size = look.button;
  engine::GameObject& object =
      imagePanel(grid, std::to_string(level), position, size, kLevelButton);
  object.addComponent<engine::Button>();
  makeText(object, "Number", std::to_string(level), {0, look.numberY},
           {size.x - 12, look.number * 1.4f}, look.number);
  const Vec2 tag{size.x * 0.6f, look.tag * 1.3f};
  engine::GameObject& fresh = imagePanel(object, "NotCompleted", {0, size.y / 2 - tag.y / 2 - 4},
                                         tag, kNewTag, false, false);
  makeText(fresh, "Label", "NEW", {0, 0}, tag, look.tag).color = kDarkText;
  engine::GameObject& lock = imagePanel(object, "Lock", {0, 0}, size, kLockShade, true, false);
  makeText(lock, "Label", "LOCKED", {0, look.lockedY}, {size.x, look.tag * 1.3f}, look.tag).color =
      kGoldText;
  return object;
}

// A level button of a mode: the grid's button, then 3 stars and 4 video badge.
void buildLevelButton(engine::GameObject& grid, int level, Vec2 position) {
  engine::GameObject& object = buildGridButton(grid, level, position, kLevelGrid);
  object.getComponent<engine::Button>()->interactable = false;  // until a mode is chosen
  object.addComponent<menus::LevelSelectionCard>().levelNo =
      object.findChild("Number")->getComponent<engine::Text>();
  // The stars and the video badge share the bottom edge; the badge hides the stars.
  const Vec2 badge{kLevelGrid.button.x - 30, kLevelGrid.tag * 1.3f};
  const float bottomRow = -kLevelGrid.button.y / 2 + badge.y / 2 + 4;
  engine::GameObject& stars = makePanel(object, "Stars", {0, bottomRow}, {120, 22});
  for (int k = 0; k < 3; ++k) {
    imagePanel(stars, "Star" + std::to_string(k + 1), {static_cast<float>(k - 1) * 34, 0}, {22, 22},
               kGold, true, false);
  }
  engine::GameObject& video =
      imagePanel(object, "Video", {0, bottomRow}, badge, kVideoTag, false, false);
  makeText(video, "Label", "VIDEO", {0, 0}, badge, kLevelGrid.tag);
}

// The level grid: a plate under its title with room for three rows of ten,
// the buttons "1".."levels" on it, laid out (those past the current mode's
// levels hidden, the plate fitted to the rows) by LevelGridLayout from its
// first frame on, once the controller has collected them all.
void buildLevelsPanel(engine::GameObject& canvas, menus::VKT_LevelSelection& selection,
                      int levels) {
  makeText(canvas, "LevelsTitle", "Choose a level", {0, 110}, {900, 56}, 44).color = kGoldText;
  constexpr float kMargin = 24;
  const Vec2 size{kLevelGrid.columns * kLevelGrid.step.x + 40, 3 * kLevelGrid.step.y + kMargin};
  constexpr float kTop = 73;  // under the title
  engine::GameObject& panel =
      imagePanel(canvas, "LevelsPanel", {0, kTop - size.y / 2}, size, kPlate);
  for (int level = 1; level <= levels; ++level) {
    buildLevelButton(panel, level, gridPosition(level - 1, levels, kLevelGrid));
  }
  auto& layout = panel.addComponent<LevelGridLayout>();
  layout.selection = selection;
  layout.columns = kLevelGrid.columns;
  layout.step = kLevelGrid.step;
  layout.top = kTop;
  layout.margin = kMargin;
  selection.LevelsPanel = &panel;
}

// The draw-line mode's own grid: a window of its levels in rows of ten.
void buildDrawLineGrid(engine::GameObject& canvas, menus::VKT_LevelSelection& selection,
                       int levels) {
  const GridLook& look = kDrawLineGrid;
  engine::GameObject& dimmer = imagePanel(canvas, "DrawLineLevels", {0, 0}, kScreen, kDim, false);
  const int rows = (levels + look.columns - 1) / look.columns;
  const float height = rows * look.step.y + 240;
  engine::GameObject& window =
      imagePanel(dimmer, "Window", {0, 0}, {look.columns * look.step.x + 80, height}, kWindow);
  makeText(window, "Title", "Draw Line: choose a level", {0, height / 2 - 60}, {1200, 70}, 52)
      .color = kGoldText;
  auto& grid = dimmer.addComponent<menus::DrawLineLevelGrid>();
  grid.selection = selection;
  engine::GameObject& buttons =
      makePanel(window, "Levels", {0, -10}, {look.columns * look.step.x, rows * look.step.y});
  for (int level = 1; level <= levels; ++level) {
    engine::GameObject& object =
        buildGridButton(buttons, level, gridPosition(level - 1, levels, look), look);
    grid.LevelButtons.emplace_back(*object.getComponent<engine::Button>());
  }
  button(window, "Close", "Back", {0, -height / 2 + 60}, {300, 80}, kSecondary, grid, "Close")
      .cancel = true;
  // Between the level grid and the banner along the bottom edge, clear of both.
  button(canvas, "DrawLine", "Draw Line", {0, -412}, {440, 60}, kOffer, grid, "Open");
}

void buildLoadingScreen(engine::GameObject& canvas, menus::VKT_LevelSelection& selection) {
  engine::GameObject& screen =
      imagePanel(canvas, "LoadingScreen", {0, 0}, kScreen, kLoading, false);
  makeText(screen, "Title", "OFF ROAD", {0, 120}, {1400, 200}, 140).color = kGoldText;
  makeText(screen, "Loading", "Loading...", {0, -250}, {800, 80}, 44);
  engine::GameObject& bar = imagePanel(screen, "FillBar", {0, -340}, {1100, 36}, kSecondary);
  auto& slider = bar.addComponent<engine::Slider>();
  // The slider only displays progress, so the player must not be able to drag it.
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
    // A child without a rectangle is skipped but still counts, so its slot stays empty. Five
    // children at a spacing of 356 land at -712, -356, 0, 356 and 712.
    if (!rect) continue;
    rect->anchoredPosition.x =
        (static_cast<float>(k) - static_cast<float>(count - 1) / 2) * spacing;
  }
}

void LevelGridLayout::arrange() {
  const menus::VKT_LevelSelection* owner = selection.get();
  engine::GameObject& grid = gameObject();
  const int buttons = grid.childCount();
  const game::CurrentMode mode = game::GameManager::Instance().currentmode;
  // While the open world is the mode (no level mode chosen yet) every button
  // shows, as the scene built them.
  const int shown = owner && mode != game::CurrentMode::OpenWorld
                        ? std::min(owner->playableLevels(mode), buttons)
                        : buttons;
  for (int k = 0; k < buttons; ++k) {
    engine::GameObject& button = grid.child(k);
    if (button.activeSelf() != (k < shown)) button.setActive(k < shown);
    if (k >= shown) continue;
    if (auto* rect = button.getComponent<engine::RectTransform>()) {
      rect->anchoredPosition = gridPosition(k, shown, columns, step);
    }
  }
  // The plate fits the rows shown, its top edge staying where it is.
  if (auto* plate = grid.getComponent<engine::RectTransform>()) {
    const int rows = std::max(1, (shown + columns - 1) / std::max(1, columns));
    plate->size = {plate->size.x, static_cast<float>(rows) * step.y + margin};
    plate->anchoredPosition.y = top - plate->size.y / 2;
  }
}

LevelSelectionContent LevelSelectionContent::load(const std::filesystem::path& assetsDir) {
  LevelSelectionContent content;
  content.PlayableLevels = designedLevelCounts(assetsDir);
  return content;
}

void buildLevelSelectionScene(engine::Scene& scene, const LevelSelectionContent& content) {
  LevelCounts levels = content.PlayableLevels;
  for (std::size_t mode = 0; mode < levels.size(); ++mode) {
    if (levels[mode] >= 0 && levels[mode] <= kLevelsPerMode) continue;
    const int refused = levels[mode];
    levels[mode] = std::clamp(refused, 0, kLevelsPerMode);
    engine::log::error("level selection: 'PlayableLevels' of " +
                       std::string(game::toString(static_cast<game::CurrentMode>(mode))) +
                       " must be 0.." + std::to_string(kLevelsPerMode) + ", not " +
                       std::to_string(refused) + "; using " + std::to_string(levels[mode]));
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
  // The popups are made after the panels so they draw on top; the panels
  // only need their objects.
  engine::GameObject& noNet =
      popup(canvas, "NoNetPanel", "No video",
            "No video is available right now. Please try again later.", {980, 520});
  engine::GameObject& unlocked = popup(canvas, "ModeUnlockedPopup", "Mode unlocked",
                                       "The new mode is open. Have fun!", {980, 520});
  buildModePanel(canvas, selection, noNet, unlocked);
  buildLevelsPanel(canvas, selection, *std::max_element(levels.begin(), levels.end()));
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
