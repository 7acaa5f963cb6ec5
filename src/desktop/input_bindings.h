#pragma once
// The player's key and gamepad bindings, and what turns them into the game's
// actions. The driving code reads actions as keys of the engine's input
// ("Gas", "Handbrake", ...) next to the raw keys the window already queues;
// a binding adds the action key while a bound key or button is held. The
// stick and the triggers also set the "Horizontal" and "Vertical" axes.
//
// Nothing here knows SDL: key names are the engine's (SDL's key names in
// lower case: "left", "space", "left shift", "w"), button names are SDL's
// game-controller names ("a", "start", "dpleft"), with the two triggers
// bindable as "lefttrigger" and "righttrigger". gamepad.h feeds SDL's
// controller events in.
//
// The bindings live in bindings.json in the player's config folder:
//
//   {
//       "keyboard": { "Gas": ["up", "w"], ... },
//       "gamepad": { "Gas": ["righttrigger"], ... },
//       "deadZone": 0.15
//   }

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Input;
}

namespace desktop {

// The actions the game reads, in the order the bindings file lists them.
inline constexpr std::array<std::string_view, 12> kActions = {
    "Gas",    "Brake", "SteerLeft", "SteerRight", "Handbrake", "NOS",
    "Camera", "Reset", "Radio",     "Garage",     "Repair",    "Pause"};

// Stick travel that counts as centred, and how far a trigger must be pulled
// before it holds its action.
inline constexpr float kDefaultDeadZone = 0.15f;
inline constexpr float kMaxDeadZone = 0.9f;
inline constexpr float kTriggerThreshold = 0.3f;

bool isAction(std::string_view name);
// A key name the window can produce: a single printable character (whatever
// the layout prints on the key) or one of SDL's named keys, in lower case.
bool isKeyName(std::string_view name);
// A game-controller button name, or "lefttrigger" / "righttrigger".
bool isGamepadButton(std::string_view name);

// Action -> the key or button names bound to it.
using ActionMap = std::map<std::string, std::vector<std::string>, std::less<>>;

ActionMap defaultKeyboardBindings();
ActionMap defaultGamepadBindings();

struct Bindings {
  ActionMap keyboard = defaultKeyboardBindings();
  ActionMap gamepad = defaultGamepadBindings();
  float deadZone = kDefaultDeadZone;

  bool operator==(const Bindings&) const = default;
};

// $XDG_CONFIG_HOME/offroad when XDG_CONFIG_HOME is an absolute path, else
// ~/.config/offroad, else ./offroad-config (no home at all).
std::filesystem::path defaultConfigDir();
inline constexpr std::string_view kBindingsFileName = "bindings.json";

// Reads a bindings file. A missing file gives the defaults without a word.
// An unreadable file or one that is not a JSON object is logged as an error
// and gives the defaults. Otherwise every member is checked on its own: an
// unknown action, key or button, a list that is not a list of names, or a
// dead zone outside 0..kMaxDeadZone is logged as a warning naming the file
// and the member, and only that part falls back to its default; the rest of
// the player's bindings are kept. An action the file leaves out keeps its
// default keys, less any key the file binds to another action.
Bindings loadBindings(const std::filesystem::path& file);
// The file's text; every action is listed, unbound ones with [].
std::string bindingsJson(const Bindings& bindings);
// Writes the file crash-safely, creating its folder. Blocking: not from a
// frame. On failure returns false with the reason in *error (when given).
bool saveBindings(const std::filesystem::path& file, const Bindings& bindings,
                  std::string* error = nullptr);

// Binds `key` (or `button`) to `action`, taking it away from any other action
// it was bound to; the action's other keys stay. An unknown action or name is
// refused with a warning and leaves the bindings as they were.
bool rebind(Bindings& bindings, std::string_view action, std::string_view key);
bool rebindButton(Bindings& bindings, std::string_view action, std::string_view button);

// Slot editing, as the controls screen does it: position `slot` of the
// action's list becomes `key` (appended when `slot` is past the end), and
// `key` leaves every other action and the action's other slots, so it is
// bound once. Returns whether it was bound; an unknown action or name is
// refused with a warning and leaves the bindings as they were.
bool setKeySlot(Bindings& bindings, std::string_view action, std::size_t slot,
                std::string_view key);
bool setButtonSlot(Bindings& bindings, std::string_view action, std::size_t slot,
                   std::string_view button);
// Unbinds position `slot` of the action's list; the later names move up one.
// Returns whether something was unbound (false for a slot already empty; an
// unknown action is refused with a warning).
bool clearKeySlot(Bindings& bindings, std::string_view action, std::size_t slot);
bool clearButtonSlot(Bindings& bindings, std::string_view action, std::size_t slot);

// Stick position with the dead zone cut out: 0 inside it, then rising from
// just above 0 at its edge to 1 at full tilt, keeping the sign.
float applyDeadZone(float value, float deadZone);

// Turns key presses and gamepad buttons and axes into the game's actions on
// `input`. An action goes down with the first key or button that holds it
// and up with the last, so two keys bound to one action (or a key and a
// button) never release it early. What a key or button pressed is what its
// release lets go, even when the bindings changed in between.
class ActionMapper {
 public:
  explicit ActionMapper(engine::Input& input, Bindings bindings = {});

  const Bindings& bindings() const { return bindings_; }
  void setBindings(Bindings bindings) { bindings_ = std::move(bindings); }

  // A raw key (the engine's name) went down or up.
  void key(std::string_view key, bool down);
  // Gamepad `pad` (its SDL instance id): a button went down or up.
  void padButton(int pad, std::string_view button, bool down);
  // Gamepad `pad` moved an axis (SDL's names: "leftx", "righttrigger", ...),
  // sticks in -1..1, triggers in 0..1. The left stick's x sets "Horizontal";
  // a trigger holds the actions bound to it once past kTriggerThreshold, and
  // the triggers bound to Gas and Brake set "Vertical" (Gas positive).
  void padAxis(int pad, std::string_view axis, float value);
  // Gamepad `pad` is gone: its actions are let go and the axes it set are 0.
  void padRemoved(int pad);
  // Lets go of every action and zeroes every axis a gamepad set.
  void releaseAll();

  bool held(std::string_view action) const;

 private:
  struct Pad {
    std::map<std::string, float, std::less<>> triggers;
    std::set<std::string, std::less<>> axesSet;
  };
  void hold(std::string_view action, const std::string& source);
  // Lets go of every action `source` holds (every source starting with it
  // when `prefix`).
  void letGo(std::string_view source, bool prefix = false);
  void setPadAxis(int pad, std::string_view axis, float value);
  float boundTrigger(const Pad& pad, std::string_view action) const;

  engine::Input& input_;
  Bindings bindings_;
  // Action -> the sources holding it down ("key:w", "pad3:a").
  std::map<std::string, std::set<std::string>, std::less<>> holders_;
  std::map<int, Pad> pads_;
};

}  // namespace desktop
