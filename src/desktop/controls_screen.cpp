/*
 * Shows the key and gamepad bindings as a table of engine UI objects and edits a working copy of
 * them. open() copies the mapper's bindings twice, once to edit and once as the baseline for
 * close(), then builds the objects and fills in their texts. A click only marks a cell as waiting;
 * the next key or button handed in changes the working copy, which then goes to the mapper as a
 * whole while the table is redrawn from it. close() writes the file when the copy differs from the
 * baseline, then drops the objects. Helpers at the top turn input and action names into the texts
 * shown.
 */
#include "desktop/controls_screen.h"

#include <utility>

#include "engine/color.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Vec2;

// Layout, in reference pixels from the window's centre. The window sits a
// little above the screen's middle, clear of a banner along the bottom edge.
constexpr Vec2 kWindowSize{1500, 860};
// The window's offset on the screen; the other positions below count from the window's centre,
// with y upwards.
constexpr float kWindowY = 40;
constexpr float kTitleY = 370;
constexpr float kHeaderY = 300;
constexpr float kFirstRowY = 240;
constexpr float kRowHeight = 46;
constexpr float kCellHeight = 42;
constexpr float kHintY = -318;
constexpr float kButtonsY = -380;
constexpr float kFontSize = 32;
constexpr float kLabelX = -510;
constexpr float kLabelWidth = 400;
// Key 1, Key 2, Gamepad.
constexpr float kCellX[] = {-110, 250, 585};
// With kCellX the columns span -280..60, 80..420 and 440..730: 20 pixels apart, and the last ends
// at the edge of the 1460 wide row. The action labels end at -310, just left of them.
constexpr float kCellWidth[] = {340, 340, 290};
constexpr const char* kCellNames[] = {"Key1", "Key2", "Pad"};
constexpr const char* kCellHeaders[] = {"Key 1", "Key 2", "Gamepad"};

constexpr Color kBackdropColor{0, 0, 0, 0.7f};
constexpr Color kWindowColor{0.11f, 0.12f, 0.14f, 1};
constexpr Color kCellColor{0.24f, 0.26f, 0.3f, 1};
constexpr Color kWaitingColor{0.85f, 0.6f, 0.12f, 1};
constexpr Color kButtonColor{0.18f, 0.42f, 0.16f, 1};
constexpr Color kTextColor{1, 1, 1, 1};
constexpr Color kTitleColor{1.0f, 0.84f, 0.3f, 1};
constexpr Color kDimTextColor{0.7f, 0.72f, 0.76f, 1};

constexpr std::string_view kEmptySlot = "-";
constexpr std::string_view kPressAKey = "Press a key...";
constexpr std::string_view kPressAButton = "Press a button...";
constexpr std::string_view kHint =
    "Click a cell, then press a key. Backspace clears it, Esc cancels.";

engine::GameObject& makeRect(engine::GameObject& parent, std::string name, Vec2 position,
                             Vec2 size) {
  engine::GameObject& object = parent.createChild(std::move(name));
  auto& rect = object.addComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  return object;
}

engine::Text& makeLabel(engine::GameObject& parent, std::string name, std::string text,
                        Vec2 position, Vec2 size, float fontSize, Color color = kTextColor) {
  auto& label = makeRect(parent, std::move(name), position, size).addComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  // Left out of hit tests, so a press on a button's caption lands on the button's image.
  label.raycastTarget = false;
  return label;
}

engine::Button& makeButton(engine::GameObject& parent, std::string name, std::string text,
                           Vec2 position, Vec2 size, Color color) {
  engine::GameObject& object = makeRect(parent, std::move(name), position, size);
  object.addComponent<engine::Image>().color = color;
  // build() looks this child up by the name "Label" to keep it in cells_, so the two names must
  // match.
  makeLabel(object, "Label", std::move(text), {0, 0}, size, kFontSize);
  return object.addComponent<engine::Button>();
}

// ASCII only, where a capital is 32 below its small letter ('w' 119, 'W' 87). Digits, signs and
// the bytes of UTF-8 letters pass unchanged.
std::string upperFirst(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
  return word;
}

// "left shift" -> "Left Shift".
std::string titleCase(std::string_view text) {
  std::string result;
  bool start = true;
  for (char c : text) {
    result += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    // Only a space starts a new word: "pageup" would come out as "Pageup", which is why such names
    // have a row in kKeyNames.
    start = c == ' ';
  }
  return result;
}

struct NameRow {
  std::string_view name;
  std::string_view shown;
};

// Keys whose SDL name reads badly with only its words capitalised.
constexpr NameRow kKeyNames[] = {
    {"escape", "Esc"},
    {"return", "Enter"},
    {"pageup", "Page Up"},
    {"pagedown", "Page Down"},
    {"capslock", "Caps Lock"},
    {"numlock", "Num Lock"},
    {"scrolllock", "Scroll Lock"},
    {"printscreen", "Print Screen"},
    {"left ctrl", "Left Ctrl"},
    {"right ctrl", "Right Ctrl"},
    {"left gui", "Left Super"},
    {"right gui", "Right Super"},
};

// Without a row a name falls back to titleCase(), which would show "dpup" as "Dpup".
constexpr NameRow kButtonNames[] = {
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"back", "Back"},
    {"guide", "Guide"},
    {"start", "Start"},
    {"leftstick", "Left Stick"},
    {"rightstick", "Right Stick"},
    {"leftshoulder", "Left Shoulder"},
    {"rightshoulder", "Right Shoulder"},
    {"dpup", "D-Pad Up"},
    {"dpdown", "D-Pad Down"},
    {"dpleft", "D-Pad Left"},
    {"dpright", "D-Pad Right"},
    {"misc1", "Misc"},
    {"paddle1", "Paddle 1"},
    {"paddle2", "Paddle 2"},
    {"paddle3", "Paddle 3"},
    {"paddle4", "Paddle 4"},
    {"touchpad", "Touchpad"},
    {"lefttrigger", "Left Trigger"},
    {"righttrigger", "Right Trigger"},
};

// Only the rows whose two texts differ change anything; an action without a row is shown under its
// own name.
constexpr NameRow kActionNames[] = {
    {"Gas", "Gas"},
    {"Brake", "Brake"},
    {"SteerLeft", "Steer left"},
    {"SteerRight", "Steer right"},
    {"Handbrake", "Handbrake"},
    {"NOS", "Nitro"},
    {"Camera", "Camera"},
    {"Reset", "Reset"},
    {"Radio", "Radio"},
    {"Garage", "Garage"},
    {"Repair", "Repair"},
    {"Pause", "Pause"},
};

// Exact, case-sensitive match. The result points into the static table, so it stays valid; nullptr
// means the caller uses its fallback.
template <std::size_t N>
const NameRow* lookUp(const NameRow (&rows)[N], std::string_view name) {
  for (const NameRow& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

bool isKeyCell(ControlsScreen::Cell cell) { return cell != ControlsScreen::Cell::Pad; }
// Key1 and Pad both give slot 0, but in different maps, so a slot means something only together
// with isKeyCell().
std::size_t slotOf(ControlsScreen::Cell cell) { return cell == ControlsScreen::Cell::Key2 ? 1 : 0; }

}  // namespace

std::string keyDisplayName(std::string_view key) {
  if (const NameRow* row = lookUp(kKeyNames, key)) return std::string(row->shown);
  // A single character: the letter as printed on the key.
  if (key.size() == 1) return upperFirst(std::string(key));
  return titleCase(key);
}

std::string buttonDisplayName(std::string_view button) {
  if (const NameRow* row = lookUp(kButtonNames, button)) return std::string(row->shown);
  return titleCase(button);
}

std::string actionDisplayName(std::string_view action) {
  if (const NameRow* row = lookUp(kActionNames, action)) return std::string(row->shown);
  return std::string(action);
}

ControlsScreen::ControlsScreen(engine::Engine& engine, ActionMapper& actions,
                               std::filesystem::path file)
    : engine_(engine), actions_(actions), file_(std::move(file)) {}

// The button listeners hold `this`, so the objects must not stay clickable once the screen is
// gone.
ControlsScreen::~ControlsScreen() { close(); }

// root_ is the only record of being open; there is no separate flag to keep in step.
bool ControlsScreen::isOpen() const { return static_cast<bool>(root_); }

bool ControlsScreen::waiting() const { return isOpen() && waiting_.has_value(); }

void ControlsScreen::open() {
  if (isOpen()) return;
  bindings_ = actions_.bindings();
  atOpen_ = bindings_;
  waiting_.reset();
  build();
  // Needs the cells_ that build() has just filled; until then each binding cell reads "-".
  refresh();
}

void ControlsScreen::close() {
  waiting_.reset();
  engine::GameObject* root = root_.get();
  // Already closed, as when the destructor runs after Done or Escape: nothing is saved again.
  if (!root) return;
  // Compares contents, so a change that was put back before closing writes no file.
  if (bindings_ != atOpen_) {
    std::string error;
    if (saveBindings(file_, bindings_, &error)) {
      engine::log::info("controls: bindings saved to '" + file_.string() + "'");
    } else {
      engine::log::error("controls: cannot save the bindings to '" + file_.string() + "' (" +
                         error + "); they apply until the game quits");
    }
    atOpen_ = bindings_;
  }
  // Hidden now (out of hit tests and of find()), gone at the end of the frame.
  root->setActive(false);
  // Done's own click can be what brings us here, so its button has to last until the listener
  // returns.
  engine_.destroy(*root);
  root_.reset();
  for (auto& row : cells_) row = {};
}

void ControlsScreen::build() {
  engine::GameObject& root = engine_.createObject(std::string(kControlsScreenName));
  root.addComponent<engine::Canvas>().sortingOrder = kControlsSortingOrder;
  auto& screen = root.addComponent<engine::RectTransform>();
  screen.size = engine::kReferenceScreenSize;
  // Takes every press that misses the window, so nothing below is clicked.
  makeRect(root, "Backdrop", {0, 0}, engine::kReferenceScreenSize)
      .addComponent<engine::Image>()
      .color = kBackdropColor;

  engine::GameObject& window = makeRect(root, "Window", {0, kWindowY}, kWindowSize);
  window.addComponent<engine::Image>().color = kWindowColor;
  makeLabel(window, "Title", "CONTROLS", {0, kTitleY}, {kWindowSize.x, 90}, 64, kTitleColor);

  engine::GameObject& header = makeRect(window, "Header", {0, kHeaderY}, {kWindowSize.x, 50});
  for (std::size_t c = 0; c < 3; ++c) {
    makeLabel(header, kCellNames[c], kCellHeaders[c], {kCellX[c], 0}, {kCellWidth[c], 50}, 30,
              kDimTextColor);
  }

  for (std::size_t a = 0; a < kActions.size(); ++a) {
    const std::string_view action = kActions[a];
    // Row 0 sits at 240, row 1 at 194, a twelfth at 240 - 46 * 11 = -266. That one's lower edge,
    // -289, is 4 pixels above the hint's box, so a further row needs a new layout.
    const float y = kFirstRowY - kRowHeight * static_cast<float>(a);
    engine::GameObject& row =
        makeRect(window, std::string(action), {0, y}, {kWindowSize.x - 40, kRowHeight});
    makeLabel(row, "Label", actionDisplayName(action), {kLabelX, 0}, {kLabelWidth, kCellHeight},
              kFontSize);
    for (std::size_t c = 0; c < 3; ++c) {
      // The column index doubles as the enum value (0 Key1, 1 Key2, 2 Pad), so the order of Cell
      // must match that of the kCell arrays.
      const Cell cell = static_cast<Cell>(c);
      engine::Button& button = makeButton(row, kCellNames[c], std::string(kEmptySlot),
                                          {kCellX[c], 0}, {kCellWidth[c], kCellHeight}, kCellColor);
      // The row and cell are captured by value, as the loop's variables are gone by the time of a
      // click.
      button.onClick.addListener([this, a, cell] { clickCell(a, cell); });
      engine::GameObject& object = button.gameObject();
      cells_[a][c].background = object.getComponent<engine::Image>();
      cells_[a][c].label = object.findChild("Label")->getComponent<engine::Text>();
    }
  }

  makeLabel(window, "Hint", std::string(kHint), {0, kHintY}, {kWindowSize.x - 40, 50}, 30,
            kDimTextColor);
  makeButton(window, "ResetToDefaults", "RESET TO DEFAULTS", {-300, kButtonsY}, {520, 64},
             kButtonColor)
      .onClick.addListener([this] { resetToDefaults(); });
  makeButton(window, "Done", "DONE", {400, kButtonsY}, {300, 64}, kButtonColor)
      .onClick.addListener([this] { close(); });

  engine_.dontDestroyOnLoad(root);
  root_ = root;
}

// Changes no binding. Clicking another cell moves the wait there, and refresh() gives the former
// cell its text and colour back.
void ControlsScreen::clickCell(std::size_t action, Cell cell) {
  waiting_ = Waiting{action, cell};
  refresh();
}

void ControlsScreen::resetToDefaults() {
  // Otherwise the next key would still be bound, over the defaults just restored.
  waiting_.reset();
  bindings_ = Bindings{};
  apply();
}

// Each edit of bindings_ has to end here: refresh() shows bindings_, not the mapper, so a missed
// call would leave the table and the game apart.
void ControlsScreen::apply() {
  actions_.setBindings(bindings_);
  refresh();
}

// Edits only the working copy; the caller follows with apply().
void ControlsScreen::clearCell(const Waiting& at) {
  const std::string_view action = kActions[at.action];
  if (isKeyCell(at.cell)) {
    clearKeySlot(bindings_, action, slotOf(at.cell));
  } else {
    clearButtonSlot(bindings_, action, slotOf(at.cell));
  }
}

bool ControlsScreen::takeKey(std::string_view key) {
  if (!isOpen()) return false;
  if (!waiting_) {
    if (key != "escape") return false;
    close();
    return true;
  }
  // A copy, because waiting_ is reset below while the cell is still needed.
  const Waiting at = *waiting_;
  if (key == "escape") {
    waiting_.reset();
    refresh();
    return true;
  }
  // Tested before the kind of cell, so it clears gamepad cells too. It also means that Backspace
  // and Delete, like Escape above, can't be bound from this screen.
  if (key == "backspace" || key == "delete") {
    waiting_.reset();
    clearCell(at);
    apply();
    return true;
  }
  if (!isKeyCell(at.cell)) return false;
  // A refused name returns before waiting_ is reset, which keeps the cell waiting; the key still
  // counts as taken.
  if (!setKeySlot(bindings_, kActions[at.action], slotOf(at.cell), key)) return true;
  waiting_.reset();
  apply();
  return true;
}

bool ControlsScreen::takeButton(std::string_view button) {
  // waiting() comes first, so waiting_ is read only when it holds a cell.
  if (!waiting() || isKeyCell(waiting_->cell)) return false;
  const Waiting at = *waiting_;
  if (!setButtonSlot(bindings_, kActions[at.action], slotOf(at.cell), button)) return true;
  waiting_.reset();
  apply();
  return true;
}

// Rewrites the whole table from bindings_ and waiting_, so it can be called after any change
// without knowing which cells it touched.
void ControlsScreen::refresh() {
  for (std::size_t a = 0; a < kActions.size(); ++a) {
    const std::string_view action = kActions[a];
    for (std::size_t c = 0; c < 3; ++c) {
      const Cell cell = static_cast<Cell>(c);
      engine::Text* label = cells_[a][c].label.get();
      engine::Image* background = cells_[a][c].background.get();
      // cells_ is emptied by close(), so a refresh without a table writes nothing.
      if (!label || !background) continue;
      const bool waitingHere = waiting_ && waiting_->action == a && waiting_->cell == cell;
      background->color = waitingHere ? kWaitingColor : kCellColor;
      if (waitingHere) {
        label->text = std::string(isKeyCell(cell) ? kPressAKey : kPressAButton);
        continue;
      }
      const ActionMap& map = isKeyCell(cell) ? bindings_.keyboard : bindings_.gamepad;
      const auto it = map.find(action);
      const std::size_t slot = slotOf(cell);
      // An action may have no entry or fewer keys than cells: with one key, slot 0 shows it and
      // slot 1 shows "-". The end test must come first, as the size is read through the iterator.
      if (it == map.end() || slot >= it->second.size()) {
        label->text = std::string(kEmptySlot);
      } else {
        label->text = isKeyCell(cell) ? keyDisplayName(it->second[slot])
                                      : buttonDisplayName(it->second[slot]);
      }
    }
  }
}

}  // namespace desktop
