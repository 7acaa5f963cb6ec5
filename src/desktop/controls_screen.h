#pragma once
// The controls screen: the player's key and gamepad bindings as a table, one
// row per action with two key cells and a gamepad cell. Clicking a cell makes
// it wait for the next key (or button), which is bound there at once; the
// bindings go to the ActionMapper straight away and to the bindings file when
// the screen closes.
//
// The screen is engine UI on its own canvas above everything else, kept
// through scene loads while it is open:
//
//   ControlsScreen                 Canvas (sortingOrder 5000)
//     Backdrop                     dim Image over the whole screen
//     Window                       Image
//       Title, Header/..., Hint    Text
//       Gas/Label                  Text
//       Gas/Key1, Gas/Key2, Gas/Pad  Button with a Label
//       ... one row per action, named as in kActions
//       ResetToDefaults, Done      Button with a Label

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/input_bindings.h"
#include "engine/object.h"

namespace engine {
class Engine;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace desktop {

inline constexpr int kControlsSortingOrder = 5000;
inline constexpr std::string_view kControlsScreenName = "ControlsScreen";

// What the screen shows for a key or button: "Up", "W", "Left Shift", pad
// "A", "Right Trigger".
std::string keyDisplayName(std::string_view key);
std::string buttonDisplayName(std::string_view button);
// "Steer left", "Nitro", ... for an action of kActions.
std::string actionDisplayName(std::string_view action);

class ControlsScreen {
 public:
  // The cells of a row, as the objects are named.
  enum class Cell { Key1, Key2, Pad };

  // `file` is where close() saves the bindings. The engine must outlive the
  // screen.
  ControlsScreen(engine::Engine& engine, ActionMapper& actions, std::filesystem::path file);
  ~ControlsScreen();  // closes (saving when changed) if open
  ControlsScreen(const ControlsScreen&) = delete;
  ControlsScreen& operator=(const ControlsScreen&) = delete;

  // Builds the screen from the mapper's bindings; does nothing when open.
  void open();
  // Saves when the bindings differ from those at open(), then removes the
  // screen's objects (at the end of the frame; they are hidden at once).
  void close();
  bool isOpen() const;
  // A cell was clicked and waits for a key (or button).
  bool waiting() const;

  // While a key cell waits: binds `key` there (Backspace or Delete clears
  // the slot, Escape cancels) and returns true. An unknown key name is
  // refused with a warning and the cell keeps waiting. While a gamepad cell
  // waits, Escape cancels and Backspace / Delete clear it; other keys are
  // not taken. While open and not waiting, Escape closes the screen.
  // Returns whether the screen took the key.
  bool takeKey(std::string_view key);
  // While a gamepad cell waits: binds `button` there ("a", "start",
  // "lefttrigger", ...) and returns true; an unknown name is refused with a
  // warning and the cell keeps waiting. False otherwise.
  bool takeButton(std::string_view button);

 private:
  struct CellView {
    engine::Ref<engine::Image> background;
    engine::Ref<engine::Text> label;
  };
  struct Waiting {
    std::size_t action;  // index into kActions
    Cell cell;
  };

  void build();
  void clickCell(std::size_t action, Cell cell);
  void resetToDefaults();
  // Puts the edited bindings into the mapper and shows them.
  void apply();
  void refresh();
  void clearCell(const Waiting& at);

  engine::Engine& engine_;
  ActionMapper& actions_;
  std::filesystem::path file_;
  engine::Ref<engine::GameObject> root_;
  std::array<std::array<CellView, 3>, kActions.size()> cells_;
  std::optional<Waiting> waiting_;
  Bindings bindings_;  // being edited; the mapper has the same
  Bindings atOpen_;    // what close() compares with
};

}  // namespace desktop
