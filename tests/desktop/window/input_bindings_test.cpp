// Key and gamepad bindings: what the player's keys and buttons hold, the
// bindings file in the config folder, and SDL's controller events turned
// into the game's actions (synthetic events, and a virtual pad SDL plugs in).

#include "desktop/input_bindings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/gamepad.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/temp_folder.h"

namespace {

using desktop::ActionMapper;
using desktop::Bindings;
using desktop::kActions;
using engine::LogCapture;
using engine::LogLevel;

// An engine to watch the input, and the mapper feeding it.
class ActionsTest : public ::testing::Test {
 protected:
  // Events fed to the mapper are looked at after a tick: the tests call key, padButton or padAxis,
  // then this, then ask what is held or went up or down.
  void frame() { engine.tick(0.02); }
  bool held(std::string_view action) { return engine.input().getKey(action); }
  float axis(std::string_view name) { return engine.input().getAxis(name); }
  // The actions held now, in the order the game lists them.
  std::vector<std::string> heldActions() {
    // Walking kActions gives the result the game's order, not the order of presses, so expected
    // lists have to be written in that order to compare equal.
    std::vector<std::string> found;
    for (std::string_view action : kActions) {
      if (held(action)) found.emplace_back(action);
    }
    return found;
  }

  // The engine stands before the mapper because members are built in this order and the mapper is
  // built from engine.input(). They are destroyed in reverse, so the input outlives the mapper.
  engine::Engine engine;
  ActionMapper actions{engine.input()};
};

// True when one line at `level` holds every fragment.
bool logged(const LogCapture& capture, LogLevel level, const std::vector<std::string>& fragments) {
  // The fragments must all sit in the same line: a file name in one line and a member name in
  // another do not count. An empty fragment list matches any line of the level.
  for (const auto& line : capture.lines()) {
    if (line.level != level) continue;
    bool all = true;
    for (const auto& fragment : fragments)
      all = all && line.text.find(fragment) != std::string::npos;
    if (all) return true;
  }
  return false;
}

// Binary mode writes the bytes as they are, including zero bytes. Opening the stream truncates the
// file, so one case's text fully replaces the last one's.
void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// --- Keyboard ---

using BindingsKeyboard = ActionsTest;

// Each key is released and checked before the next goes down, so an action left hanging fails
// under the key that caused it.
TEST_F(BindingsKeyboard, EachDefaultKeyHoldsItsActionAndOnlyThat) {
  struct Case {
    const char* key;
    const char* action;  // nullptr: bound to nothing
  };
  const Case cases[] = {
      {"up", "Gas"},           {"w", "Gas"},           {"down", "Brake"},
      {"s", "Brake"},          {"left", "SteerLeft"},  {"a", "SteerLeft"},
      {"right", "SteerRight"}, {"d", "SteerRight"},    {"space", "Handbrake"},
      {"left shift", "NOS"},   {"right shift", "NOS"}, {"c", "Camera"},
      {"r", "Reset"},          {"escape", "Pause"},    {"q", nullptr},
      {"left ctrl", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    actions.key(c.key, true);
    frame();
    // Comparing the whole list, not just the one action, is what shows that nothing else is held.
    // An unbound key expects an empty list.
    const std::vector<std::string> expected =
        c.action ? std::vector<std::string>{c.action} : std::vector<std::string>{};
    EXPECT_EQ(heldActions(), expected);
    // Unbound keys have no action name to ask about, so the down and up edges are checked for
    // bound keys only.
    if (c.action) {
      EXPECT_TRUE(engine.input().getKeyDown(c.action));
    }
    actions.key(c.key, false);
    frame();
    EXPECT_EQ(heldActions(), std::vector<std::string>{});
    if (c.action) {
      EXPECT_TRUE(engine.input().getKeyUp(c.action));
    }
  }
}

TEST_F(BindingsKeyboard, AnActionWithTwoKeysGoesUpOnlyWithTheLastOfThem) {
  // order[0] is let go first and order[1] last, so both keys get a turn at being the one that
  // still holds Gas.
  const std::vector<std::vector<const char*>> releaseOrders = {{"up", "w"}, {"w", "up"}};
  for (const auto& order : releaseOrders) {
    SCOPED_TRACE(std::string(order[0]) + " first");
    actions.key("up", true);
    actions.key("w", true);
    frame();
    ASSERT_TRUE(held("Gas"));
    actions.key(order[0], false);
    frame();
    // With one key still down, Gas has to stay held and must not report a release either. A game
    // that acts on getKeyUp would otherwise see the pedal lifted for a frame.
    EXPECT_TRUE(held("Gas"));
    EXPECT_FALSE(engine.input().getKeyUp("Gas"));
    // A second press of a key still down changes nothing either.
    actions.key(order[1], true);
    frame();
    EXPECT_TRUE(held("Gas"));
    // The key was pressed twice without a release, yet one release is enough. Presses are
    // therefore not counted: a counter would stand at 1 here and keep Gas held.
    actions.key(order[1], false);
    frame();
    EXPECT_FALSE(held("Gas"));
    EXPECT_TRUE(engine.input().getKeyUp("Gas"));
  }
}

TEST_F(BindingsKeyboard, AKeyHeldWhileItIsReboundLetsGoOfWhatItPressed) {
  actions.key("w", true);
  frame();
  ASSERT_TRUE(held("Gas"));
  // The change is made on a copy and takes effect when setBindings hands it back, while "w" is
  // still down.
  Bindings moved = actions.bindings();
  ASSERT_TRUE(desktop::rebind(moved, "Brake", "w"));
  actions.setBindings(moved);
  // By now "w" is bound to Brake. Looking this release up in the new bindings alone would let go
  // of Brake and leave Gas held with no key to end it.
  actions.key("w", false);
  frame();
  EXPECT_FALSE(held("Gas"));
  EXPECT_FALSE(held("Brake"));
  // A fresh press follows the new bindings, so only Brake is held.
  actions.key("w", true);
  frame();
  EXPECT_EQ(heldActions(), std::vector<std::string>{"Brake"});
}

TEST_F(BindingsKeyboard, ReleasingEverythingLetsGoOfKeysAndPads) {
  actions.key("space", true);
  actions.padButton(3, "x", true);
  actions.padAxis(3, "leftx", 1);
  frame();
  // Handbrake comes from the keyboard and NOS from pad 3, so releaseAll has both kinds of source
  // to clear, and the stick's axis too.
  ASSERT_EQ(heldActions(), (std::vector<std::string>{"Handbrake", "NOS"}));
  actions.releaseAll();
  frame();
  EXPECT_EQ(heldActions(), std::vector<std::string>{});
  EXPECT_EQ(axis("Horizontal"), 0);
  // The keys' later releases find nothing left to let go of.
  actions.key("space", false);
  actions.padButton(3, "x", false);
  frame();
  // The late release must not show as a second key-up: Handbrake already went up in the frame
  // after releaseAll.
  EXPECT_FALSE(engine.input().getKeyUp("Handbrake"));
}

// --- Names ---

std::string lower(std::string text) {
  // The cast keeps bytes of 0x80 and above from reaching tolower as negative values, which is
  // undefined behaviour where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(BindingsNames, EveryKeyNameTheWindowProducesIsKnownAndOthersAreNot) {
  // Named keys: SDL's scancode names, which is what it calls keys that do not
  // print a character.
  int named = 0;
  // SDL_NUM_SCANCODES bounds the scancode range, and many codes in it have no name; SDL returns an
  // empty string for those.
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const std::string name = lower(SDL_GetScancodeName(static_cast<SDL_Scancode>(code)));
    // Drops the empty names and the one-character ones such as "a", which are printable keys.
    if (name.size() < 2) continue;
    ++named;
    EXPECT_TRUE(desktop::isKeyName(name)) << name;
  }
  // Without this the test would pass having checked nothing, if SDL returned empty names
  // throughout.
  EXPECT_GT(named, 100);
  // The way the window names keys, for printable and named ones alike.
  for (SDL_Keycode key : {SDLK_a, SDLK_z, SDLK_0, SDLK_SEMICOLON, SDLK_SLASH, SDLK_SPACE,
                          SDLK_RETURN, SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_TAB, SDLK_DELETE,
                          SDLK_LSHIFT, SDLK_RCTRL, SDLK_KP_1, SDLK_F5, SDLK_UP}) {
    // SDL_GetKeyName returns letters in upper case ("A"), while isKeyName takes only the
    // lower-case form, hence the lowering.
    const std::string name = lower(SDL_GetKeyName(key));
    EXPECT_TRUE(desktop::isKeyName(name)) << name;
  }
  // Two bytes but one UTF-8 character, so it counts as a printable key, whereas "ab" below is two
  // characters and no key.
  EXPECT_TRUE(desktop::isKeyName("\xc3\xb6"));  // ö, on a German layout
  for (const char* name :
       {"", "warp", "A", "Left Shift", "left  shift", "ab", " ", "\x01", "\xff", "\xc3"}) {
    // The refusals include upper case, a doubled space, a blank (that key is called "space"), a
    // control character and broken UTF-8: "\xc3" opens a two-byte character whose second byte
    // never comes.
    EXPECT_FALSE(desktop::isKeyName(name)) << name;
  }
}

TEST(GamepadNames, EveryButtonAndTriggerSdlNamesIsKnownAndOthersAreNot) {
  for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
    const char* name =
        SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    ASSERT_NE(name, nullptr) << button;
    EXPECT_TRUE(desktop::isGamepadButton(name)) << name;
  }
  // SDL treats the triggers as axes, so the button loop above does not reach them, yet they can be
  // bound like buttons. The stick axis "leftx" below cannot.
  EXPECT_TRUE(desktop::isGamepadButton(
      SDL_GameControllerGetStringForAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
  EXPECT_TRUE(desktop::isGamepadButton(
      SDL_GameControllerGetStringForAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
  for (const char* name : {"", "leftx", "A", "select", "turbo"}) {
    // The check itself is strict about case, so "A" is refused here, although setButtonSlot takes
    // "A" and stores "a".
    EXPECT_FALSE(desktop::isGamepadButton(name)) << name;
  }
}

// --- The file ---

class BindingsFile : public ::testing::Test {
 protected:
  // Declared before the path because the path's initializer uses it. The bindings file does not
  // exist until a test writes it.
  engine::test_support::TempFolder folder;
  std::filesystem::path file = folder.path() / "bindings.json";
};

TEST_F(BindingsFile, AMissingFileGivesTheDefaultsWithoutAWord) {
  LogCapture capture;
  const Bindings loaded = desktop::loadBindings(file);
  EXPECT_EQ(loaded, Bindings{});
  // Comparing with Bindings{} alone would still pass if the defaults themselves changed, so a few
  // of them are spelled out.
  EXPECT_EQ(loaded.keyboard.at("Gas"), (std::vector<std::string>{"up", "w"}));
  EXPECT_EQ(loaded.gamepad.at("Handbrake"), std::vector<std::string>{"a"});
  EXPECT_FLOAT_EQ(loaded.deadZone, 0.15f);
  // No file is the normal state before anything is saved, so it must not log, unlike a file that
  // is there but unreadable.
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(BindingsFile, ABadPartFallsBackAloneAndIsLoggedWithTheFileAndMember) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> warnings;        // each names this member; empty: no warning
    std::function<void(Bindings&)> expected;  // applied to the defaults
  };
  // Indices in the warnings are positions in the file's list, before bad entries are dropped. A
  // list left with no usable name gets one more warning for the list itself, as with
  // 'keyboard.Gas[0]' and then 'keyboard.Gas', and keeps its default.
  const std::vector<Case> cases = {
      {"a list that is not a list",
       R"({"keyboard": {"Gas": ["g"], "Brake": 5}})",
       {"'keyboard.Brake'"},
       [](Bindings& b) { b.keyboard["Gas"] = {"g"}; }},
      {"an unknown key among good ones",
       R"({"keyboard": {"Gas": ["g", "warp", 7, "up"]}})",
       {"'keyboard.Gas[1]'", "'keyboard.Gas[2]'"},
       [](Bindings& b) {
         // "warp" at index 1 and the number 7 at index 2 are dropped; the good names around them
         // keep their order.
         b.keyboard["Gas"] = {"g", "up"};
       }},
      {"only unknown keys",
       R"({"keyboard": {"Gas": ["warp"], "Brake": ["b"]}})",
       {"'keyboard.Gas[0]'", "'keyboard.Gas'"},
       [](Bindings& b) { b.keyboard["Brake"] = {"b"}; }},
      {"an unknown action",
       R"({"keyboard": {"Jump": ["j"], "Camera": ["v"]}})",
       {"'keyboard.Jump'"},
       [](Bindings& b) { b.keyboard["Camera"] = {"v"}; }},
      {"an unknown button",
       R"({"gamepad": {"NOS": ["turbo"], "Camera": ["back"]}})",
       {"'gamepad.NOS[0]'", "'gamepad.NOS'"},
       [](Bindings& b) { b.gamepad["Camera"] = {"back"}; }},
      {"a device that is not an object",
       R"({"keyboard": [1, 2], "deadZone": 0.3})",
       {"'keyboard'"},
       [](Bindings& b) { b.deadZone = 0.3f; }},
      {"a dead zone out of range",
       R"({"deadZone": 2, "gamepad": {"Reset": ["back"]}})",
       {"'deadZone'"},
       [](Bindings& b) { b.gamepad["Reset"] = {"back"}; }},
      {"a dead zone that is not a number",
       R"({"deadZone": "wide"})",
       {"'deadZone'"},
       [](Bindings&) {}},
      {"an unknown member",
       R"({"mouse": {}, "deadZone": 0.9})",
       {"'mouse'"},
       [](Bindings& b) { b.deadZone = 0.9f; }},
      {"the player's keys win over defaults they collide with",
       R"({"keyboard": {"Brake": ["w"]}, "gamepad": {"Pause": ["a"]}})",
       {},
       [](Bindings& b) {
         // "w" is by default Gas's second key. The file gives it to Brake, so Gas keeps only "up".
         // In the same way Pause takes "a" and Handbrake is left with no button. This is a choice,
         // not a mistake, so nothing is logged.
         b.keyboard["Brake"] = {"w"};
         b.keyboard["Gas"] = {"up"};
         b.gamepad["Pause"] = {"a"};
         b.gamepad["Handbrake"] = {};
       }},
      {"names in any case, duplicates once, unbound on purpose",
       R"({"keyboard": {"NOS": ["Left Shift", "LEFT SHIFT"], "Camera": []}})",
       {},
       [](Bindings& b) {
         // Both spellings become "left shift" and are kept once. The file's list replaces the
         // default one, so "right shift" is gone as well.
         b.keyboard["NOS"] = {"left shift"};
         // A list written as empty unbinds the action. It differs from a list whose names are all
         // unknown, which falls back to the default.
         b.keyboard["Camera"] = {};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(file, c.text);
    // A new capture for each case, made just before the load, keeps earlier cases' lines out of
    // the count below.
    LogCapture capture;
    const Bindings loaded = desktop::loadBindings(file);
    // Starts from the defaults and applies only the case's change, so each part of the bindings
    // the case does not mention is checked to be untouched.
    Bindings expected;
    c.expected(expected);
    // A mismatch here prints both sides as text, which shows the member at fault; the next line
    // compares the structs themselves.
    EXPECT_EQ(desktop::bindingsJson(loaded), desktop::bindingsJson(expected));
    EXPECT_EQ(loaded, expected);
    for (const std::string& member : c.warnings) {
      EXPECT_TRUE(logged(capture, LogLevel::Warning, {file.string(), member})) << member;
    }
    // The loop above finds the expected warnings; the count rules out additional lines of any
    // level.
    EXPECT_EQ(capture.lines().size(), c.warnings.size());
  }
}

TEST_F(BindingsFile, AFileThatCannotBeReadGivesTheDefaultsAndAnError) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // nothing: the path is a folder
  };
  // The "binary" text passes its length because it contains a zero byte: built from the literal
  // alone, the string would stop after two bytes instead of four.
  const Case cases[] = {
      {"not JSON", std::string(R"({"keyboard": {"Gas": ["g"])")},
      {"empty", std::string()},
      {"an array", std::string(R"([{"keyboard": {}}])")},
      {"binary", std::string("\xff\xfe\x00\x01", 4)},
      {"a folder", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears whatever the last case left, be it file or folder. The folder case needs the path
    // free, since a directory cannot be created where a file stands.
    std::filesystem::remove_all(file);
    if (c.text) {
      writeText(file, *c.text);
    } else {
      std::filesystem::create_directory(file);
    }
    LogCapture capture;
    EXPECT_EQ(desktop::loadBindings(file), Bindings{});
    // When the whole file is unusable the level is Error, while a single bad part above is a
    // Warning.
    EXPECT_TRUE(logged(capture, LogLevel::Error, {file.string()}));
  }
}

TEST_F(BindingsFile, SavedBindingsLoadBackAsTheyWere) {
  Bindings mine;
  ASSERT_TRUE(desktop::rebind(mine, "NOS", "n"));
  ASSERT_TRUE(desktop::rebindButton(mine, "Gas", "rightshoulder"));
  mine.keyboard["Camera"].clear();  // unbound on purpose: stays unbound
  // A trigger and a button share one list, and their order has to survive the round trip.
  mine.gamepad["Brake"] = {"lefttrigger", "leftshoulder"};
  mine.deadZone = 0.2f;
  // If these equalled the defaults, a load that failed and fell back to them would pass the
  // comparison below.
  ASSERT_NE(mine, Bindings{});

  // Neither "config" nor "offroad" exists in the temporary folder, so the save has to create both.
  const auto nested = folder.path() / "config" / "offroad" / "bindings.json";
  std::string error;
  ASSERT_TRUE(desktop::saveBindings(nested, mine, &error)) << error;
  LogCapture capture;
  EXPECT_EQ(desktop::loadBindings(nested), mine);
  EXPECT_TRUE(capture.lines().empty());

  // Saving again replaces the file.
  ASSERT_TRUE(desktop::saveBindings(nested, Bindings{}, &error)) << error;
  // Loading the plain defaults shows that nothing from the first save was merged in or left
  // behind.
  EXPECT_EQ(desktop::loadBindings(nested), Bindings{});
}

TEST_F(BindingsFile, ASaveThatCannotBeWrittenSaysWhy) {
  writeText(folder.path() / "plain", "a file, not a folder");
  // The parent of this path is an ordinary file, so no folder can be made there. Unlike a
  // read-only folder, this fails for the root user too.
  const auto blocked = folder.path() / "plain" / "bindings.json";
  std::string error;
  EXPECT_FALSE(desktop::saveBindings(blocked, Bindings{}, &error));
  EXPECT_NE(error.find(folder.path().string()), std::string::npos) << error;
}

// Sets an environment variable (nullptr: unsets it) for one scope.
class ScopedEnv {
 public:
  // The old value is copied before the change because the pointer from getenv may no longer be
  // valid after setenv. old_ stays empty when the variable was not set, which is not the same as
  // being set to "".
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  // Restores the old value, or removes the variable again if there was none.
  ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
  // A copy would restore the variable a second time, at whatever moment it was destroyed.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const char* value) {
    if (value) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Only the pointer is kept, so the name must outlive this object; the uses below pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(BindingsConfigDir, XdgConfigHomeCountsOnlyWhenAbsolute) {
  std::error_code ec;
  // The last case has neither variable to go by and expects a folder under the working directory.
  const auto here = std::filesystem::current_path(ec);
  struct Case {
    const char* xdg;
    const char* home;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"/srv/conf", "/home/player", "/srv/conf/offroad"},
      {"relative/conf", "/home/player", "/home/player/.config/offroad"},
      {"", "/home/player", "/home/player/.config/offroad"},
      {nullptr, "/home/player", "/home/player/.config/offroad"},
      {"relative/conf", nullptr, here / "offroad-config"},
  };
  for (const Case& c : cases) {
    // The null checks are needed because building a std::string from a null pointer is undefined.
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    // Both settings last until the end of this pass of the loop, so each case starts from the
    // process's own environment.
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(desktop::defaultConfigDir(), c.expected);
  }
}

// --- Rebinding ---

using BindingsRebind = ActionsTest;

TEST_F(BindingsRebind, AKeyMovesFromItsOldActionToTheNewOne) {
  Bindings mine;
  // "space" is Handbrake's only default key, so moving it leaves Handbrake empty. rebind adds to
  // the end of the new action's list and replaces nothing there.
  ASSERT_TRUE(desktop::rebind(mine, "NOS", "space"));
  ASSERT_TRUE(desktop::rebind(mine, "NOS", "space"));  // once is enough
  EXPECT_EQ(mine.keyboard.at("NOS"),
            (std::vector<std::string>{"left shift", "right shift", "space"}));
  EXPECT_EQ(mine.keyboard.at("Handbrake"), std::vector<std::string>{});
  ASSERT_TRUE(desktop::rebindButton(mine, "Reset", "a"));
  EXPECT_EQ(mine.gamepad.at("Reset"), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(mine.gamepad.at("Handbrake"), std::vector<std::string>{});
  // Everything else is as it was.
  Bindings expected;
  // Built by hand from the defaults with just the two moves, so the full comparison catches a
  // change to any other action.
  expected.keyboard["NOS"].push_back("space");
  expected.keyboard["Handbrake"].clear();
  expected.gamepad["Reset"].push_back("a");
  expected.gamepad["Handbrake"].clear();
  EXPECT_EQ(mine, expected);

  actions.setBindings(mine);
  actions.key("space", true);
  actions.padButton(0, "a", true);
  frame();
  // The mapper follows the moved names: Handbrake, which both inputs held by default, is not in
  // the list.
  EXPECT_EQ(heldActions(), (std::vector<std::string>{"NOS", "Reset"}));
}

TEST_F(BindingsRebind, UnknownActionsAndNamesAreRefusedWithAWarning) {
  struct Case {
    bool button;
    const char* action;
    const char* name;
  };
  // "gas" is refused because action names must match in case, and "leftx" because a stick axis
  // cannot hold an action.
  const Case cases[] = {
      {false, "Jump", "j"},   {false, "gas", "j"}, {false, "Gas", "warp"}, {false, "Gas", ""},
      {true, "Gas", "turbo"}, {true, "Jump", "a"}, {true, "Gas", "leftx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " <- " + c.name);
    Bindings mine;
    LogCapture capture;
    const bool bound = c.button ? desktop::rebindButton(mine, c.action, c.name)
                                : desktop::rebind(mine, c.action, c.name);
    EXPECT_FALSE(bound);
    // A refused call must leave the bindings exactly as they were, not half changed, for instance
    // with the name already taken from another action.
    EXPECT_EQ(mine, Bindings{});
    EXPECT_TRUE(logged(capture, LogLevel::Warning, {std::string(c.action)}));
  }
}

TEST(BindingsSlots, ASlotTakesItsNameFromEveryOtherPlace) {
  // Picks which of the four slot functions a case calls; the clearing ones have no name to pass,
  // so their `given` is null.
  enum class Op { SetKey, ClearKey, SetButton, ClearButton };
  struct Case {
    const char* name;
    Op op;
    const char* action;
    std::size_t slot;
    const char* given;  // the key or button (set only)
    bool changed;
    bool warned;
    std::function<void(Bindings&)> expected;  // applied to the defaults
  };
  // Slots count from 0. A set first takes the name out of every other place: with Gas on {"up",
  // "w"}, putting "up" in slot 1 overwrites "w" and drops the old "up", leaving {"up"} rather than
  // the same key twice.
  const std::vector<Case> cases = {
      {"a free key replaces the first slot", Op::SetKey, "Gas", 0, "g", true, false,
       [](Bindings& b) {
         b.keyboard["Gas"] = {"g", "w"};
       }},
      {"a key from another action leaves it", Op::SetKey, "Gas", 1, "s", true, false,
       [](Bindings& b) {
         b.keyboard["Gas"] = {"up", "s"};
         b.keyboard["Brake"] = {"down"};
       }},
      {"a slot past the end appends", Op::SetKey, "Handbrake", 5, "w", true, false,
       [](Bindings& b) {
         // Handbrake has one key, so slot 5 becomes index 1 with no gaps between. "w" also leaves
         // Gas.
         b.keyboard["Handbrake"] = {"space", "w"};
         b.keyboard["Gas"] = {"up"};
       }},
      {"the action's other slot gives it up", Op::SetKey, "Gas", 1, "up", true, false,
       [](Bindings& b) { b.keyboard["Gas"] = {"up"}; }},
      {"the other way round", Op::SetKey, "Gas", 0, "w", true, false,
       [](Bindings& b) { b.keyboard["Gas"] = {"w"}; }},
      {"the key already there", Op::SetKey, "Gas", 0, "up", true, false, [](Bindings&) {}},
      {"names in any case", Op::SetKey, "NOS", 1, "Left Ctrl", true, false,
       [](Bindings& b) {
         // Slot 1 held "right shift"; the new name is stored in lower case.
         b.keyboard["NOS"] = {"left shift", "left ctrl"};
       }},
      {"an unknown key", Op::SetKey, "Gas", 0, "warp", false, true, [](Bindings&) {}},
      {"an empty key", Op::SetKey, "Gas", 0, "", false, true, [](Bindings&) {}},
      {"an unknown action", Op::SetKey, "Jump", 0, "j", false, true, [](Bindings&) {}},
      {"a button name is no key", Op::SetKey, "Gas", 0, "righttrigger", false, true,
       [](Bindings&) {}},
      {"clearing the first slot moves the second up", Op::ClearKey, "Gas", 0, nullptr, true, false,
       [](Bindings& b) { b.keyboard["Gas"] = {"w"}; }},
      {"clearing the second slot", Op::ClearKey, "NOS", 1, nullptr, true, false,
       [](Bindings& b) { b.keyboard["NOS"] = {"left shift"}; }},
      {"clearing an empty slot", Op::ClearKey, "Handbrake", 1, nullptr, false, false,
       [](Bindings&) {}},
      {"clearing for an unknown action", Op::ClearKey, "Jump", 0, nullptr, false, true,
       [](Bindings&) {}},
      {"a button from another action leaves it", Op::SetButton, "Gas", 0, "A", true, false,
       [](Bindings& b) {
         // The upper-case "A" is stored as "a", and Handbrake loses its only button to Gas.
         b.gamepad["Gas"] = {"a"};
         b.gamepad["Handbrake"] = {};
       }},
      {"a second button", Op::SetButton, "Brake", 1, "leftshoulder", true, false,
       [](Bindings& b) {
         b.gamepad["Brake"] = {"lefttrigger", "leftshoulder"};
       }},
      {"a stick axis is no button", Op::SetButton, "Gas", 0, "leftx", false, true,
       [](Bindings&) {}},
      {"a key name is no button", Op::SetButton, "Gas", 0, "w", false, true, [](Bindings&) {}},
      {"clearing a button", Op::ClearButton, "Pause", 0, nullptr, true, false,
       [](Bindings& b) { b.gamepad["Pause"] = {}; }},
      {"clearing past the end", Op::ClearButton, "Pause", 1, nullptr, false, false,
       [](Bindings&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bindings mine;
    LogCapture capture;
    bool changed = false;
    switch (c.op) {
      case Op::SetKey:
        changed = desktop::setKeySlot(mine, c.action, c.slot, c.given);
        break;
      case Op::ClearKey:
        changed = desktop::clearKeySlot(mine, c.action, c.slot);
        break;
      case Op::SetButton:
        changed = desktop::setButtonSlot(mine, c.action, c.slot, c.given);
        break;
      case Op::ClearButton:
        changed = desktop::clearButtonSlot(mine, c.action, c.slot);
        break;
    }
    // True does not mean the bindings differ: setting the key that is already in the slot also
    // returns true.
    EXPECT_EQ(changed, c.changed);
    Bindings expected;
    c.expected(expected);
    EXPECT_EQ(desktop::bindingsJson(mine), desktop::bindingsJson(expected));
    // Clearing an empty slot returns false without a word, whereas an unknown action or name
    // returns false with one warning.
    EXPECT_EQ(capture.lines().size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_TRUE(logged(capture, LogLevel::Warning, {std::string(c.action)}));
    }
  }
}

// --- Gamepad logic ---

using GamepadMapping = ActionsTest;

TEST_F(GamepadMapping, TheStickDeadZoneIsCutOutAndTheRestRescaled) {
  struct Case {
    // Outside the dead zone the result is (|value| - deadZone) / (1 - deadZone) with the sign of
    // the value. For 0.5 in 0.15 that is 0.35 / 0.85, about 0.41, so movement starts from 0 at the
    // edge rather than jumping to 0.15.
    float value, deadZone, expected;
  };
  const Case cases[] = {
      {0, 0.15f, 0},
      {0.1f, 0.15f, 0},
      {0.15f, 0.15f, 0},
      {0.16f, 0.15f, 0.01f / 0.85f},  // just outside: barely moving
      {0.5f, 0.15f, 0.35f / 0.85f},
      {1, 0.15f, 1},
      {-1, 0.15f, -1},
      {-0.5f, 0.15f, -0.35f / 0.85f},
      {0.5f, 0, 0.5f},
      {0.5f, 0.3f, 0.2f / 0.7f},
      {1.5f, 0.15f, 1},  // past the end counts as full tilt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in dead zone " << c.deadZone);
    EXPECT_NEAR(desktop::applyDeadZone(c.value, c.deadZone), c.expected, 1e-5f);
    Bindings bindings;
    bindings.deadZone = c.deadZone;
    // The dead zone is set before the axis value arrives, so the mapper has to apply this case's
    // zone to it. The result must match the direct call above.
    actions.setBindings(bindings);
    actions.padAxis(1, "leftx", c.value);
    frame();
    EXPECT_NEAR(axis("Horizontal"), c.expected, 1e-5f);
  }
}

TEST_F(GamepadMapping, TriggersHoldGasAndBrakePastTheThresholdAndSetVertical) {
  struct Case {
    const char* trigger;
    float value;
    std::vector<std::string> held;
    float vertical;
  };
  // Two limits are at work: Vertical moves once the trigger passes the dead zone of 0.15, but the
  // action is held only above 0.3. At 0.29 Vertical is already 0.14 / 0.85, about 0.16, with Gas
  // not held.
  const Case cases[] = {
      {"righttrigger", 0.1f, {}, 0},
      {"righttrigger", 0.29f, {}, 0.14f / 0.85f},
      {"righttrigger", 0.3f, {}, 0.15f / 0.85f},  // at the threshold: not yet
      {"righttrigger", 0.31f, {"Gas"}, 0.16f / 0.85f},
      {"righttrigger", 1, {"Gas"}, 1},
      {"lefttrigger", 0.29f, {}, -0.14f / 0.85f},
      {"lefttrigger", 0.6f, {"Brake"}, -0.45f / 0.85f},
      {"lefttrigger", 1, {"Brake"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.trigger << " at " << c.value);
    actions.padAxis(2, c.trigger, c.value);
    frame();
    EXPECT_EQ(heldActions(), c.held);
    EXPECT_NEAR(axis("Vertical"), c.vertical, 1e-5f);
    // Each case returns its trigger to rest, because the other trigger's value would be subtracted
    // from Vertical in the next one.
    actions.padAxis(2, c.trigger, 0);
    frame();
    EXPECT_EQ(heldActions(), std::vector<std::string>{});
    EXPECT_EQ(axis("Vertical"), 0);
  }
  // Both at once: each holds its action, and Vertical is their difference.
  actions.padAxis(2, "righttrigger", 1);
  actions.padAxis(2, "lefttrigger", 0.5f);
  frame();
  EXPECT_EQ(heldActions(), (std::vector<std::string>{"Gas", "Brake"}));
  // The right trigger gives 1 and the left 0.35 / 0.85, about 0.41, which leaves about 0.59.
  EXPECT_NEAR(axis("Vertical"), 1 - 0.35f / 0.85f, 1e-5f);
}

TEST_F(GamepadMapping, EachDefaultButtonHoldsItsAction) {
  struct Case {
    const char* button;
    const char* action;  // nullptr: bound to nothing
  };
  // The triggers are missing here because they arrive through padAxis and have their own test
  // above.
  const Case cases[] = {
      {"a", "Handbrake"},        {"x", "NOS"},
      {"y", "Camera"},           {"b", "Reset"},
      {"start", "Pause"},        {"dpleft", "SteerLeft"},
      {"dpright", "SteerRight"}, {"back", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    actions.padButton(0, c.button, true);
    frame();
    const std::vector<std::string> expected =
        c.action ? std::vector<std::string>{c.action} : std::vector<std::string>{};
    EXPECT_EQ(heldActions(), expected);
    actions.padButton(0, c.button, false);
    frame();
    EXPECT_EQ(heldActions(), std::vector<std::string>{});
  }
}

TEST_F(GamepadMapping, ARemovedPadLetsGoOfItsActionsAndZeroesItsAxes) {
  actions.padButton(1, "a", true);
  actions.padButton(1, "dpleft", true);
  actions.padAxis(1, "righttrigger", 1);
  actions.padAxis(1, "leftx", -0.8f);
  actions.padButton(2, "x", true);  // another pad
  actions.key("up", true);          // and the keyboard, on the trigger's action
  frame();
  ASSERT_EQ(heldActions(), (std::vector<std::string>{"Gas", "SteerLeft", "Handbrake", "NOS"}));
  ASSERT_LT(axis("Horizontal"), 0);
  ASSERT_EQ(axis("Vertical"), 1);

  actions.padRemoved(1);
  frame();
  // Gas stays held because the "up" key still holds it, though the trigger that also held it is
  // gone. NOS belongs to pad 2 and is not affected.
  EXPECT_EQ(heldActions(), (std::vector<std::string>{"Gas", "NOS"}));
  EXPECT_TRUE(engine.input().getKeyUp("Handbrake"));
  EXPECT_TRUE(engine.input().getKeyUp("SteerLeft"));
  EXPECT_EQ(axis("Horizontal"), 0);
  // Vertical falls to 0 even with Gas held by the keyboard: the axis follows the triggers, not the
  // action.
  EXPECT_EQ(axis("Vertical"), 0);

  // What was held elsewhere goes up with its own release.
  actions.key("up", false);
  actions.padButton(2, "x", false);
  frame();
  EXPECT_EQ(heldActions(), std::vector<std::string>{});
}

// --- SDL's events ---

using GamepadEvents = ActionsTest;

// `which` holds the pad's instance id, the number SDL gives a pad for as long as it is connected.
SDL_Event buttonEvent(SDL_JoystickID pad, Uint8 button, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  event.cbutton.which = pad;
  event.cbutton.button = button;
  event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

SDL_Event axisEvent(SDL_JoystickID pad, Uint8 axis, Sint16 value) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.which = pad;
  event.caxis.axis = axis;
  event.caxis.value = value;
  return event;
}

// SDL gives `which` two meanings: for an added device it is the device index, for a removed one
// the instance id.
SDL_Event deviceEvent(Uint32 type, Sint32 which) {
  SDL_Event event{};
  event.type = type;
  event.cdevice.which = which;
  return event;
}

TEST_F(GamepadEvents, ControllerEventsReachTheGameWithoutADevice) {
  // The events go straight to handleEvent rather than through SDL's queue, and pad 5 is never
  // opened, so no hardware is needed.
  desktop::Gamepads pads(actions);
  EXPECT_TRUE(pads.handleEvent(buttonEvent(5, SDL_CONTROLLER_BUTTON_A, true)));
  EXPECT_TRUE(pads.handleEvent(axisEvent(5, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)));
  // The negative end of the range is one step longer: -32768 / 32767 lies just past -1, and the
  // result must still be -1.
  EXPECT_TRUE(pads.handleEvent(axisEvent(5, SDL_CONTROLLER_AXIS_LEFTX, -32768)));
  // The return value says whether the event is one for the pads, not whether it did anything, so
  // an unknown button still returns true.
  EXPECT_TRUE(pads.handleEvent(buttonEvent(5, 200, true)));  // no such button
  frame();
  EXPECT_EQ(heldActions(), (std::vector<std::string>{"Gas", "Handbrake"}));
  EXPECT_FLOAT_EQ(axis("Horizontal"), -1);
  EXPECT_FLOAT_EQ(axis("Vertical"), 1);

  EXPECT_TRUE(pads.handleEvent(axisEvent(5, SDL_CONTROLLER_AXIS_LEFTX, 16384)));
  EXPECT_TRUE(pads.handleEvent(buttonEvent(5, SDL_CONTROLLER_BUTTON_A, false)));
  frame();
  // 16384 / 32767 is about 0.5, which the default dead zone turns into about 0.41.
  EXPECT_NEAR(axis("Horizontal"), (16384 / 32767.0f - 0.15f) / 0.85f, 1e-4f);
  EXPECT_EQ(heldActions(), std::vector<std::string>{"Gas"});

  EXPECT_TRUE(pads.handleEvent(deviceEvent(SDL_CONTROLLERDEVICEREMOVED, 5)));
  frame();
  EXPECT_EQ(heldActions(), std::vector<std::string>{});
  EXPECT_EQ(axis("Horizontal"), 0);
  EXPECT_EQ(axis("Vertical"), 0);

  // A device that cannot be opened is logged; other events are not the pads'.
  LogCapture capture;
  // Here 99 is a device index with no device behind it. The event still counts as handled, but a
  // warning is logged and no pad is added.
  EXPECT_TRUE(pads.handleEvent(deviceEvent(SDL_CONTROLLERDEVICEADDED, 99)));
  EXPECT_TRUE(capture.contains("gamepad", LogLevel::Warning));
  EXPECT_EQ(pads.connected(), 0);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  // False leaves the event for the caller to deal with.
  EXPECT_FALSE(pads.handleEvent(key));
}

TEST_F(GamepadEvents, AVirtualPadIsOpenedWhenPluggedInAndLetGoWhenUnplugged) {
  desktop::Gamepads pads(actions);
  ASSERT_TRUE(pads.available());
  // Drains SDL's whole queue into the pads, so a plug, unplug or state change takes effect only
  // once this has run.
  auto pump = [&] {
    SDL_Event event;
    while (SDL_PollEvent(&event)) pads.handleEvent(event);
  };
  pump();
  // Counted after a first pump, so real pads already plugged into the machine are in it and do not
  // upset the comparisons below.
  const int before = pads.connected();
  // Started after that pump as well, so the "connected" line found below cannot come from a real
  // pad.
  LogCapture capture;
  // The game controller type makes SDL report the virtual joystick as a controller, with an added
  // event for the next pump.
  const int device = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  pump();
  EXPECT_EQ(pads.connected(), before + 1);
  EXPECT_TRUE(capture.contains("gamepad: connected", LogLevel::Info));

  // The attach call returned a device index, while the lookup wants an instance id. The lookup
  // finds only joysticks that are open, so a result also shows that the pads opened the device.
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  // The two calls above only store the virtual pad's state; this update makes SDL read it and
  // queue the events that pump then delivers.
  SDL_GameControllerUpdate();
  pump();
  frame();
  EXPECT_EQ(heldActions(), std::vector<std::string>{"NOS"});
  EXPECT_FLOAT_EQ(axis("Horizontal"), 1);

  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  pump();
  frame();
  // The button and the stick were never let go, so the unplugging alone has to release NOS and
  // bring Horizontal back to 0.
  EXPECT_EQ(pads.connected(), before);
  EXPECT_EQ(heldActions(), std::vector<std::string>{});
  EXPECT_EQ(axis("Horizontal"), 0);
}

}  // namespace
