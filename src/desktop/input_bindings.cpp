/*
 * Loads, checks, edits and saves the player's bindings, and turns key, button and axis events into
 * action presses and axis values. loadBindings() starts from the defaults and has MapReader
 * replace one device's map at a time; the rebind and slot functions check names before they change
 * a Bindings. Names are compared exactly, so text from the file or an edit is lowered first, while
 * ActionMapper takes event names as they come. ActionMapper records which source holds which
 * action apart from the bindings, so bindings can be swapped while keys are down.
 */
#include "desktop/input_bindings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_record.h"

namespace desktop {
namespace {

using Json = engine::json_detail::Json;

// SDL's names for the keys that do not print a character, in lower case and
// sorted (the window test checks them against SDL's own table).
// clang-format off
constexpr std::string_view kNamedKeys[] = {
    "ac back", "ac bookmarks", "ac forward", "ac home", "ac refresh", "ac search", "ac stop",
    "again", "alterase", "app1", "app2", "application", "audiofastforward", "audiomute",
    "audionext", "audioplay", "audioprev", "audiorewind", "audiostop", "backspace",
    "brightnessdown", "brightnessup", "calculator", "call", "cancel", "capslock", "clear",
    "clear / again", "computer", "copy", "crsel", "currencysubunit", "currencyunit", "cut",
    "decimalseparator", "delete", "displayswitch", "down", "eject", "end", "endcall", "escape",
    "execute", "exsel", "f1", "f10", "f11", "f12", "f13", "f14", "f15", "f16", "f17", "f18",
    "f19", "f2", "f20", "f21", "f22", "f23", "f24", "f3", "f4", "f5", "f6", "f7", "f8", "f9",
    "find", "help", "home", "insert", "kbdillumdown", "kbdillumtoggle", "kbdillumup", "keypad !",
    "keypad #", "keypad %", "keypad &", "keypad &&", "keypad (", "keypad )", "keypad *",
    "keypad +", "keypad +/-", "keypad ,", "keypad -", "keypad .", "keypad /", "keypad 0",
    "keypad 00", "keypad 000", "keypad 1", "keypad 2", "keypad 3", "keypad 4", "keypad 5",
    "keypad 6", "keypad 7", "keypad 8", "keypad 9", "keypad :", "keypad <", "keypad =",
    "keypad = (as400)", "keypad >", "keypad @", "keypad ^", "keypad a", "keypad b",
    "keypad backspace", "keypad binary", "keypad c", "keypad clear", "keypad clearentry",
    "keypad d", "keypad decimal", "keypad e", "keypad enter", "keypad f", "keypad hexadecimal",
    "keypad memadd", "keypad memclear", "keypad memdivide", "keypad memmultiply",
    "keypad memrecall", "keypad memstore", "keypad memsubtract", "keypad octal", "keypad space",
    "keypad tab", "keypad xor", "keypad {", "keypad |", "keypad ||", "keypad }", "left",
    "left alt", "left ctrl", "left gui", "left shift", "mail", "mediaselect", "menu",
    "modeswitch", "mute", "numlock", "oper", "out", "pagedown", "pageup", "paste", "pause",
    "power", "printscreen", "prior", "return", "right", "right alt", "right ctrl", "right gui",
    "right shift", "scrolllock", "select", "separator", "sleep", "softleft", "softright", "space",
    "stop", "sysreq", "tab", "thousandsseparator", "undo", "up", "volumedown", "volumeup", "www",
};
// clang-format on

// SDL's game-controller button names, and the triggers' axis names.
// clang-format off
constexpr std::string_view kGamepadButtons[] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2",
    "paddle3", "paddle4", "touchpad", "lefttrigger", "righttrigger",
};
// clang-format on

constexpr std::string_view kLeftStickX = "leftx";
// The trigger names serve both as axis names and as entries in kGamepadButtons. padAxis() hands
// the axis name on to padButton() unchanged, so the two spellings must stay the same.
constexpr std::string_view kLeftTrigger = "lefttrigger";
constexpr std::string_view kRightTrigger = "righttrigger";

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Changes only the bytes A to Z. The bytes of longer UTF-8 characters are all 0x80 or above and
// pass through untouched, whatever the locale.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// One code point of UTF-8 that prints (not a space, not a control, not an
// upper-case ASCII letter: the window names the "A" key "a").
bool isOneCharacter(std::string_view text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The bounds leave out the space (0x20) and delete (0x7f), so the space bar is known only by its
  // table name "space".
  if (lead < 0x80)
    return text.size() == 1 && lead > 0x20 && lead < 0x7f && !(lead >= 'A' && lead <= 'Z');
  std::size_t length = 0;
  // The lead byte fixes how many bytes the character must have. For "é" (C3 A9) the lead C3 gives
  // 2, which matches the size; "éa" has 3 bytes and is refused below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return false;
  }
  if (text.size() != length) return false;
  // Each byte after the lead must have the form 10xxxxxx.
  return std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
}

// Reads one device's action map from a bindings file; see loadBindings().
class MapReader {
 public:
  // `known` is given names already in lower case, and `what` is the singular noun for the
  // warnings, which add an "s" where they need the plural.
  MapReader(const std::filesystem::path& file, std::string member, std::string_view what,
            bool (*known)(std::string_view))
      : file_(quoted(file)), member_(std::move(member)), what_(what), known_(known) {}

  // Works in two passes, because a default can only be trimmed once every list in the file is
  // known. With {"Gas": ["s"]}, Gas becomes just "s", and Brake, which the file leaves out, keeps
  // "down" but loses its default "s".
  ActionMap read(const Json& json, const ActionMap& defaults) {
    if (!json.is_object()) {
      warn(member_, "expected an object of actions, found " + std::string(json.type_name()) +
                        "; using the default " + what_ + "s");
      return defaults;
    }
    ActionMap explicitly;
    for (const auto& [action, names] : json.items()) {
      const std::string member = member_ + "." + action;
      if (!isAction(action)) {
        warn(member, "unknown action; ignoring it");
        continue;
      }
      // An empty list is stored too, and that is how a player unbinds an action. Only a missing
      // result leaves the action to its defaults.
      if (auto list = readList(member, names)) explicitly[action] = std::move(*list);
    }
    // What the file leaves out (or gets wrong) keeps its defaults, less the
    // names the file binds to something else.
    ActionMap result;
    // Walking kActions gives the result an entry for every action, even one left with no names.
    for (std::string_view action : kActions) {
      const std::string name(action);
      if (auto it = explicitly.find(action); it != explicitly.end()) {
        result[name] = it->second;
        continue;
      }
      std::vector<std::string> names;
      if (auto it = defaults.find(action); it != defaults.end()) names = it->second;
      // Only defaults are trimmed. A name that the file itself lists under two actions stays on
      // both, and pressing it then holds both.
      std::erase_if(names, [&](const std::string& n) {
        return std::any_of(explicitly.begin(), explicitly.end(),
                           [&](const auto& entry) { return contains(entry.second, n); });
      });
      result[name] = std::move(names);
    }
    return result;
  }

 private:
  // The names bound to one action, or nothing when the default should stand.
  std::optional<std::vector<std::string>> readList(const std::string& member, const Json& json) {
    if (!json.is_array()) {
      warn(member, "expected an array of " + what_ + " names, found " +
                       std::string(json.type_name()) + "; using the default " + what_ + "s");
      return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < json.size(); ++i) {
      const std::string element = member + "[" + std::to_string(i) + "]";
      if (!json[i].is_string()) {
        warn(element, "expected a " + what_ + " name, found " + std::string(json[i].type_name()) +
                          "; leaving it out");
        continue;
      }
      // Lowering comes before the check, so "W" or "Left Shift" in a hand-edited file is accepted.
      std::string name = lowerAscii(json[i].get<std::string>());
      if (!known_(name)) {
        warn(element, "unknown " + what_ + " \"" + name + "\"; leaving it out");
        continue;
      }
      // Repeats are dropped after lowering: ["W", "w", "up"] gives "w", "up", with the first
      // position kept.
      if (!contains(names, name)) names.push_back(std::move(name));
    }
    // Tells a list whose entries were all refused from one written as []. The first falls back to
    // the defaults; the second stands as "unbound".
    if (names.empty() && !json.empty()) {
      warn(member, "no usable " + what_ + " names; using the default " + what_ + "s");
      return std::nullopt;
    }
    return names;
  }

  void warn(const std::string& member, const std::string& what) const {
    engine::log::warning("bindings file " + file_ + ": member '" + member + "': " + what);
  }

  std::string file_;
  std::string member_;
  std::string what_;
  bool (*known_)(std::string_view);
};

// Goes by kActions and not by the map's own entries, so a missing action is written as [] and an
// entry under any other name is not written.
Json mapJson(const ActionMap& map) {
  Json object = Json::object();
  for (std::string_view action : kActions) {
    Json names = Json::array();
    if (auto it = map.find(action); it != map.end()) {
      for (const std::string& name : it->second) names.push_back(name);
    }
    object[std::string(action)] = std::move(names);
  }
  return object;
}

// Moves `name` to `action` from wherever else it is bound.
void bindTo(ActionMap& map, std::string_view action, std::string name) {
  // The action's own list is searched as well, so binding a name it already has moves that name to
  // the end: "up", "w" with "up" bound again becomes "w", "up".
  for (auto& [other, names] : map) std::erase(names, name);
  map[std::string(action)].push_back(std::move(name));
}

// A float as the bindings file writes it: 0.15, not 0.150000.
std::string number(float value) {
  return Json(engine::json_detail::widenFloatForJson(value)).dump();
}

}  // namespace

bool isAction(std::string_view name) {
  return std::find(kActions.begin(), kActions.end(), name) != kActions.end();
}

bool isKeyName(std::string_view name) {
  // The binary search needs kNamedKeys in sorted order; an entry added out of place could make
  // lookups miss it or its neighbours.
  return isOneCharacter(name) ||
         std::binary_search(std::begin(kNamedKeys), std::end(kNamedKeys), name);
}

bool isGamepadButton(std::string_view name) {
  return std::find(std::begin(kGamepadButtons), std::end(kGamepadButtons), name) !=
         std::end(kGamepadButtons);
}

// The action names must be spelled as in kActions, since reading and writing the file look actions
// up by those names. No key is listed twice here, so one key press holds one action by default.
ActionMap defaultKeyboardBindings() {
  return {{"Gas", {"up", "w"}},
          {"Brake", {"down", "s"}},
          {"SteerLeft", {"left", "a"}},
          {"SteerRight", {"right", "d"}},
          {"Handbrake", {"space"}},
          {"NOS", {"left shift", "right shift"}},
          {"Camera", {"c"}},
          {"Reset", {"r"}},
          {"Radio", {"m"}},
          {"Garage", {"h"}},
          {"Repair", {"f"}},
          {"Pause", {"escape"}}};
}

// Gas and Brake sit on the triggers, which lets padAxis() drive "Vertical" from them as well as
// hold the actions. The left stick needs no entry, because its x axis sets "Horizontal" whatever
// is bound.
ActionMap defaultGamepadBindings() {
  return {{"Gas", {"righttrigger"}},
          {"Brake", {"lefttrigger"}},
          {"SteerLeft", {"dpleft"}},
          {"SteerRight", {"dpright"}},
          {"Handbrake", {"a"}},
          {"NOS", {"x"}},
          {"Camera", {"y"}},
          {"Reset", {"b"}},
          {"Radio", {"leftstick"}},
          {"Garage", {"rightstick"}},
          {"Repair", {"dpup"}},
          {"Pause", {"start"}}};
}

std::filesystem::path defaultConfigDir() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / "offroad";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".config" / "offroad";
  }
  // The error_code form does not throw when the current folder cannot be found; it returns an
  // empty path, and the result is then the relative "offroad-config".
  std::error_code ec;
  return std::filesystem::current_path(ec) / "offroad-config";
}

Bindings loadBindings(const std::filesystem::path& file) {
  // Already holds the defaults through its member initialisers, so each early return below gives a
  // complete set.
  Bindings bindings;
  std::string text, error;
  switch (engine::readFileBytes(file, text, &error)) {
    case engine::ReadStatus::Missing:
      return bindings;
    case engine::ReadStatus::Failed:
      engine::log::error("bindings file " + quoted(file) + " is unreadable (" + error +
                         "); using the default bindings");
      return bindings;
    case engine::ReadStatus::Ok:
      break;
  }
  Json json;
  try {
    if (!engine::json_detail::parseJsonObject(text, json, &error)) {
      engine::log::error("bindings file " + quoted(file) + ": " + error +
                         "; using the default bindings");
      return bindings;
    }
    for (const auto& [member, value] : json.items()) {
      if (member == "keyboard") {
        // The map passed in as defaults is the one being replaced; read() returns a new map, so
        // the assignment happens only after the old one has been used.
        bindings.keyboard =
            MapReader(file, member, "key", isKeyName).read(value, bindings.keyboard);
      } else if (member == "gamepad") {
        bindings.gamepad =
            MapReader(file, member, "button", isGamepadButton).read(value, bindings.gamepad);
      } else if (member == "deadZone") {
        // Anything that is not a number becomes -1, which fails the range test and takes the same
        // warning path.
        const double zone = value.is_number() ? value.get<double>() : -1;
        // The test against 0 and 1 comes first so that a huge number is never narrowed to float.
        // The upper limit is then compared as a float, because 0.9 as a double is slightly more
        // than 0.9f; compared as doubles, a file that says exactly 0.9 would be refused.
        if (zone >= 0 && zone <= 1 && static_cast<float>(zone) <= kMaxDeadZone) {
          bindings.deadZone = static_cast<float>(zone);
        } else {
          const std::string found = value.is_number() ? value.dump() : value.type_name();
          engine::log::warning("bindings file " + quoted(file) +
                               ": member 'deadZone': expected a number from 0 to " +
                               number(kMaxDeadZone) + ", found " + found + "; using " +
                               number(kDefaultDeadZone));
        }
      } else {
        engine::log::warning("bindings file " + quoted(file) + ": ignoring unknown member '" +
                             member + "'");
      }
    }
  } catch (const std::exception& e) {
    engine::log::error("bindings file " + quoted(file) + ": cannot read it (" + e.what() +
                       "); using the default bindings");
    // Returns fresh defaults and not `bindings`, which may already have taken one device's map
    // from the file when the exception came.
    return Bindings{};
  }
  return bindings;
}

std::string bindingsJson(const Bindings& bindings) {
  Json json = Json::object();
  json["keyboard"] = mapJson(bindings.keyboard);
  json["gamepad"] = mapJson(bindings.gamepad);
  json["deadZone"] = engine::json_detail::widenFloatForJson(bindings.deadZone);
  return engine::json_detail::dumpJson(json);
}

bool saveBindings(const std::filesystem::path& file, const Bindings& bindings, std::string* error) {
  std::string text;
  // The whole text is built before the disk is touched, so a failure here leaves the existing file
  // and folder as they were.
  try {
    text = bindingsJson(bindings);
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot write the bindings: ") + e.what();
    return false;
  }
  // A bare file name has no parent, so there is no folder to create. For a folder that already
  // exists, create_directories() reports no error.
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      if (error)
        *error = "cannot create folder " + quoted(file.parent_path()) + ": " + ec.message();
      return false;
    }
  }
  return engine::writeFileDurably(file, text, error);
}

// Both checks come before bindTo(), which would otherwise strip the name from other actions or
// create an entry for an unknown one.
bool rebind(Bindings& bindings, std::string_view action, std::string_view key) {
  if (!isAction(action)) {
    engine::log::warning("bindings: no action \"" + std::string(action) + "\" to bind \"" +
                         std::string(key) + "\" to");
    return false;
  }
  std::string name = lowerAscii(std::string(key));
  if (!isKeyName(name)) {
    engine::log::warning("bindings: unknown key \"" + std::string(key) + "\" for " +
                         std::string(action));
    return false;
  }
  bindTo(bindings.keyboard, action, std::move(name));
  return true;
}

bool rebindButton(Bindings& bindings, std::string_view action, std::string_view button) {
  if (!isAction(action)) {
    engine::log::warning("bindings: no action \"" + std::string(action) + "\" to bind \"" +
                         std::string(button) + "\" to");
    return false;
  }
  std::string name = lowerAscii(std::string(button));
  if (!isGamepadButton(name)) {
    engine::log::warning("bindings: unknown gamepad button \"" + std::string(button) + "\" for " +
                         std::string(action));
    return false;
  }
  bindTo(bindings.gamepad, action, std::move(name));
  return true;
}

namespace {

// One device's side of the slot functions.
struct Device {
  // A pointer to member picks the map inside whichever Bindings is passed, so setSlot() and
  // clearSlot() serve both devices with the same code.
  ActionMap Bindings::*map;
  std::string_view what;  // "key", "gamepad button"
  bool (*known)(std::string_view);
};
constexpr Device kKeyboard{&Bindings::keyboard, "key", isKeyName};
constexpr Device kGamepad{&Bindings::gamepad, "gamepad button", isGamepadButton};

bool knownSlotAction(std::string_view action, std::string_view what) {
  if (isAction(action)) return true;
  engine::log::warning("bindings: no action \"" + std::string(action) + "\" to edit a " +
                       std::string(what) + " slot of");
  return false;
}

// Puts the name in its slot first and removes its duplicates afterwards. With Gas on "up", "w",
// setting slot 0 to "w" gives "w", "w" and then just "w", so the list can end up shorter than
// before.
bool setSlot(const Device& device, Bindings& bindings, std::string_view action, std::size_t slot,
             std::string_view given) {
  if (!knownSlotAction(action, device.what)) return false;
  std::string name = lowerAscii(std::string(given));
  if (!device.known(name)) {
    engine::log::warning("bindings: unknown " + std::string(device.what) + " \"" +
                         std::string(given) + "\" for " + std::string(action));
    return false;
  }
  ActionMap& map = bindings.*device.map;
  for (auto& [other, names] : map) {
    // The edited action is skipped here, because erasing from its list now would shift the names
    // and make `slot` point at the wrong one.
    if (other != action) std::erase(names, name);
  }
  std::vector<std::string>& names = map[std::string(action)];
  // A slot past the end is pulled back to the first free position, so lists have no gaps: slot 5
  // of a two-name list becomes slot 2. `slot` is updated too, since the loop below uses it to know
  // which copy to keep.
  if (slot >= names.size()) {
    slot = names.size();
    names.push_back(name);
  } else {
    names[slot] = name;
  }
  // The same name in another slot of this action goes; the new one stays.
  for (std::size_t i = names.size(); i-- > 0;) {
    if (i != slot && names[i] == name) names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return true;
}

bool clearSlot(const Device& device, Bindings& bindings, std::string_view action,
               std::size_t slot) {
  if (!knownSlotAction(action, device.what)) return false;
  ActionMap& map = bindings.*device.map;
  auto it = map.find(action);
  // An empty slot is an ordinary outcome for the caller, so it returns false without a warning.
  if (it == map.end() || slot >= it->second.size()) return false;
  // Clearing the last name leaves an empty list in the map. It is saved as [], and loading that
  // keeps the action unbound instead of bringing its defaults back.
  it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(slot));
  return true;
}

}  // namespace

bool setKeySlot(Bindings& bindings, std::string_view action, std::size_t slot,
                std::string_view key) {
  return setSlot(kKeyboard, bindings, action, slot, key);
}

bool setButtonSlot(Bindings& bindings, std::string_view action, std::size_t slot,
                   std::string_view button) {
  return setSlot(kGamepad, bindings, action, slot, button);
}

bool clearKeySlot(Bindings& bindings, std::string_view action, std::size_t slot) {
  return clearSlot(kKeyboard, bindings, action, slot);
}

bool clearButtonSlot(Bindings& bindings, std::string_view action, std::size_t slot) {
  return clearSlot(kGamepad, bindings, action, slot);
}

float applyDeadZone(float value, float deadZone) {
  // NaN and infinities count as centred.
  if (!std::isfinite(value)) return 0;
  // The upper clamp keeps the divisor below at 0.1 or more, up to rounding, so a dead zone of 1
  // cannot lead to a division by zero.
  const float zone = std::clamp(deadZone, 0.0f, kMaxDeadZone);
  const float magnitude = std::min(std::fabs(value), 1.0f);
  if (magnitude <= zone) return 0;
  // Rescales what is left beyond the zone so the output does not jump at its edge. With a zone of
  // 0.15, -0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and the sign makes it -0.5.
  return std::copysign((magnitude - zone) / (1 - zone), value);
}

// --- ActionMapper ---

namespace {

std::string keySource(std::string_view key) { return "key:" + std::string(key); }
// The colon closes the number, so removing pad 1 with the prefix "pad1:" does not match a source
// of pad 12 such as "pad12:a".
std::string padPrefix(int pad) { return "pad" + std::to_string(pad) + ":"; }

}  // namespace

// Keeps a reference to `input`, which must outlive the mapper.
ActionMapper::ActionMapper(engine::Input& input, Bindings bindings)
    : input_(input), bindings_(std::move(bindings)) {}

// Queues the press only when the set of sources goes from empty to one. With "up" held, pressing
// "w" adds a second source silently, and a repeated down event for "up" inserts nothing.
void ActionMapper::hold(std::string_view action, const std::string& source) {
  auto it = holders_.find(action);
  // Entries are created on first use and later emptied, not removed, so an empty set means the
  // action is up.
  if (it == holders_.end())
    it = holders_.emplace(std::string(action), std::set<std::string>{}).first;
  const bool wasUp = it->second.empty();
  if (it->second.insert(source).second && wasUp) input_.queueKey(action, true);
}

// Searches the recorded holders and not the bindings, which is why a release still works after
// setBindings().
void ActionMapper::letGo(std::string_view source, bool prefix) {
  for (auto& [action, sources] : holders_) {
    const std::size_t erased =
        prefix ? std::erase_if(sources, [&](const std::string& s) { return s.starts_with(source); })
               : sources.erase(std::string(source));
    // The count matters: without it, each release would also queue an "up" for actions that no
    // source was holding.
    if (erased > 0 && sources.empty()) input_.queueKey(action, false);
  }
}

void ActionMapper::key(std::string_view key, bool down) {
  const std::string source = keySource(key);
  if (!down) {
    letGo(source);
    return;
  }
  // A key may be bound to several actions, so the loop does not stop at the first match. `key` is
  // not lowered here and must already be in the form the bindings use.
  for (const auto& [action, keys] : bindings_.keyboard) {
    if (contains(keys, key)) hold(action, source);
  }
}

void ActionMapper::padButton(int pad, std::string_view button, bool down) {
  const std::string source = padPrefix(pad) + std::string(button);
  if (!down) {
    letGo(source);
    return;
  }
  for (const auto& [action, buttons] : bindings_.gamepad) {
    if (contains(buttons, button)) hold(action, source);
  }
}

void ActionMapper::padAxis(int pad, std::string_view axis, float value) {
  // A bad reading is treated as a centred stick or a released trigger, so it cannot leave an
  // action held.
  if (!std::isfinite(value)) value = 0;
  if (axis == kLeftStickX) {
    setPadAxis(pad, "Horizontal",
               applyDeadZone(std::clamp(value, -1.0f, 1.0f), bindings_.deadZone));
    return;
  }
  if (axis != kLeftTrigger && axis != kRightTrigger) return;
  const float pulled = std::clamp(value, 0.0f, 1.0f);
  Pad& state = pads_[pad];
  state.triggers[std::string(axis)] = pulled;
  // Runs on each trigger movement; hold() and letGo() ignore calls that change nothing. The
  // threshold looks at the raw pull, so with the default dead zone a pull of 0.2 already moves
  // "Vertical" a little (0.05 / 0.85, about 0.06) without holding Gas.
  padButton(pad, axis, pulled > kTriggerThreshold);
  // Both triggers count on each event, so the stored position of the other one is used. With the
  // default bindings, the right trigger at 1 and the left at 0.575 give 1 - 0.5 = 0.5.
  setPadAxis(pad, "Vertical", boundTrigger(state, "Gas") - boundTrigger(state, "Brake"));
}

// Takes the strongest trigger and not the sum, so an action bound to both stays within 0..1. A
// trigger that has not moved yet has no entry and counts as 0, as does an action bound only to
// buttons.
float ActionMapper::boundTrigger(const Pad& pad, std::string_view action) const {
  auto bound = bindings_.gamepad.find(action);
  if (bound == bindings_.gamepad.end()) return 0;
  float strongest = 0;
  for (const auto& [trigger, value] : pad.triggers) {
    if (contains(bound->second, trigger)) {
      strongest = std::max(strongest, applyDeadZone(value, bindings_.deadZone));
    }
  }
  return strongest;
}

void ActionMapper::setPadAxis(int pad, std::string_view axis, float value) {
  input_.setAxis(axis, value);
  // Remembers the axis so that padRemoved() and releaseAll() know what to zero.
  pads_[pad].axesSet.insert(std::string(axis));
}

void ActionMapper::padRemoved(int pad) {
  // Comes before the lookup, because a pad that only pressed buttons has sources in holders_ but
  // no entry in pads_. An action that a key or another pad still holds stays down.
  letGo(padPrefix(pad), true);
  auto it = pads_.find(pad);
  if (it == pads_.end()) return;
  for (const std::string& axis : it->second.axesSet) input_.setAxis(axis, 0);
  pads_.erase(it);
}

// A key that is physically down at this point no longer counts as a source, so its later release
// queues nothing; a new down event is needed to hold the action again.
void ActionMapper::releaseAll() {
  for (auto& [action, sources] : holders_) {
    if (sources.empty()) continue;
    sources.clear();
    input_.queueKey(action, false);
  }
  for (const auto& [pad, state] : pads_) {
    for (const std::string& axis : state.axesSet) input_.setAxis(axis, 0);
  }
  // Also forgets the trigger positions, so the next movement of one trigger does not mix with an
  // old value of the other.
  pads_.clear();
}

// Answers from the mapper's own record, so a press counts at once, whether or not `input_` has
// worked through its queue.
bool ActionMapper::held(std::string_view action) const {
  auto it = holders_.find(action);
  return it != holders_.end() && !it->second.empty();
}

}  // namespace desktop
