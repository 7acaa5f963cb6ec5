// The controls screen: the table of bindings it shows, rebinding by clicking
// a cell and pressing a key or button, and when it saves the bindings file.
// Headless: the screen is engine UI, clicked through its buttons.

#include "desktop/controls_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/font.h"
#include "desktop/text_overlaps.h"
#include "desktop/ui_renderer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"

namespace {

using desktop::ActionMapper;
using desktop::Bindings;
using desktop::ControlsScreen;
using desktop::kActions;
using engine::LogCapture;
using engine::LogLevel;

// Drives a controls screen on a bare engine, clicking its buttons and handing it key and button
// names, then checks three places a binding shows up: the cell texts, the mapper and the file on
// disk. A rebind runs in a fixed order: open the screen, click a cell so that it waits, then pass
// one name to takeKey or takeButton. The mapper has the change at once, while the file is written
// only when the screen closes or is destroyed. The fixture's screen, mapper and file path are
// shared by its helpers, which take paths relative to this root.
const std::string kRoot = "ControlsScreen/Window/";

class ControlsScreenTest : public ::testing::Test {
 protected:
  void frame() { engine.tick(0.02); }
  engine::GameObject* find(const std::string& path) { return engine.find(kRoot + path); }
  // The text a cell ("Gas/Key1") or a label shows; "(missing)" without one.
  std::string shown(const std::string& path) {
    // A cell keeps its text on a child object, so the search goes into the children. The fallback
    // strings make a wrong path show up as a readable mismatch instead of a null dereference.
    engine::GameObject* object = find(path);
    if (!object) return "(missing)";
    auto* text = object->getComponentInChildren<engine::Text>();
    return text ? text->text : "(no text)";
  }
  bool click(const std::string& path) {
    engine::GameObject* object = find(path);
    auto* button = object ? object->getComponent<engine::Button>() : nullptr;
    // False for a missing object, an object without a Button, or a click that reports false, so
    // tests assert on it before sending a key.
    return button && button->click();
  }
  // Presses and releases `key` through the mapper; returns whether it held `action`.
  bool keyDrives(std::string_view key, std::string_view action) {
    // The key goes straight to the mapper and bypasses the screen, so this tests the bindings
    // themselves. The release comes after the reading, so no key stays down for the next call.
    actions.key(key, true);
    const bool held = actions.held(action);
    actions.key(key, false);
    return held;
  }

  // Declaration order matters: the mapper needs the engine's input, the file path needs the
  // folder, and the screen needs all of them. The screen comes last so that it is destroyed first,
  // while what its closing save uses still exists.
  engine::Engine engine;
  ActionMapper actions{engine.input()};
  engine::test_support::TempFolder folder;
  std::filesystem::path file = folder.path() / "config" / "bindings.json";
  ControlsScreen screen{engine, actions, file};
};

// Every action's row, the headers, the hint and the buttons read clear of
// each other in a small window and a wide one, and nothing beneath shows
// through the window.
TEST_F(ControlsScreenTest, ItsTextsStayApartAndTheWindowIsSolid) {
  // A text on a canvas of its own, with no position set, so the overlap check below also runs with
  // something lying under the window.
  engine::GameObject& canvas = engine.createObject("Menu");
  canvas.addComponent<engine::Canvas>();
  engine::GameObject& behind = canvas.createChild("Behind");
  behind.addComponent<engine::RectTransform>().size = {900, 200};
  auto& under = behind.addComponent<engine::Text>();
  under.text = "A menu under the controls";
  screen.open();
  frame();
  desktop::Font font;
  std::string error;
  ASSERT_TRUE(
      font.load(desktop::findFont(std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets"), &error))
      << error;
  // One 16:9 size and one 4:3 size, so the layout is checked in two shapes as well as two scales.
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 600}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    for (const engine::TextOverlap& o : desktop::findTextOverlaps(engine, font, width, height)) {
      ADD_FAILURE() << o.first << " and " << o.second;
    }
  }
  const auto* window = engine.find("ControlsScreen/Window")->getComponent<engine::Image>();
  EXPECT_EQ(window->color.a, 1) << "nothing beneath shows through";
}

TEST_F(ControlsScreenTest, OpeningShowsEveryActionWithItsBoundNames) {
  // The fixture has already constructed the screen, so this shows that its objects appear on
  // open() and not before.
  ASSERT_FALSE(screen.isOpen());
  EXPECT_EQ(engine.find("ControlsScreen"), nullptr);
  screen.open();
  ASSERT_TRUE(screen.isOpen());
  EXPECT_FALSE(screen.waiting());
  EXPECT_EQ(shown("Title"), "CONTROLS");

  struct Row {
    const char* action;
    const char* label;
    const char* key1;
    const char* key2;
    const char* pad;
  };
  // The default bindings as a player reads them. A dash stands for an empty slot, and a label may
  // differ from the action's name, as NOS reads Nitro.
  const Row rows[] = {
      {"Gas", "Gas", "Up", "W", "Right Trigger"},
      {"Brake", "Brake", "Down", "S", "Left Trigger"},
      {"SteerLeft", "Steer left", "Left", "A", "D-Pad Left"},
      {"SteerRight", "Steer right", "Right", "D", "D-Pad Right"},
      {"Handbrake", "Handbrake", "Space", "-", "A"},
      {"NOS", "Nitro", "Left Shift", "Right Shift", "X"},
      {"Camera", "Camera", "C", "-", "Y"},
      {"Reset", "Reset", "R", "-", "B"},
      {"Radio", "Radio", "M", "-", "Left Stick"},
      {"Garage", "Garage", "H", "-", "Right Stick"},
      {"Repair", "Repair", "F", "-", "D-Pad Up"},
      {"Pause", "Pause", "Esc", "-", "Start"},
  };
  // An action added to kActions without a row here fails at this line, so the table can't fall
  // behind unnoticed.
  ASSERT_EQ(std::size(rows), kActions.size());
  // Starts above any row. Screen y grows upward, so each row further down must have a smaller y
  // than the one before.
  float lastY = 1e9f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    const std::string at = std::string(row.action) + "/";
    EXPECT_EQ(shown(at + "Label"), row.label);
    EXPECT_EQ(shown(at + "Key1"), row.key1);
    EXPECT_EQ(shown(at + "Key2"), row.key2);
    EXPECT_EQ(shown(at + "Pad"), row.pad);
    // Rows go down the window in the order the game lists the actions.
    auto* rect = find(row.action)->getComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_LT(rect->screenRect().center().y, lastY);
    lastY = rect->screenRect().center().y;
  }
  EXPECT_EQ(shown("Hint"), "Click a cell, then press a key. Backspace clears it, Esc cancels.");
  EXPECT_EQ(shown("ResetToDefaults"), "RESET TO DEFAULTS");
  EXPECT_EQ(shown("Done"), "DONE");
}

TEST_F(ControlsScreenTest, ItSitsOnTopAndTakesEveryPress) {
  // A button of the game under the screen.
  engine::GameObject& game = engine.createObject("GameCanvas");
  // A raised sorting order, so the screen has to come out above a canvas that is itself not at the
  // bottom.
  game.addComponent<engine::Canvas>().sortingOrder = 100;
  auto& rect = game.addComponent<engine::RectTransform>();
  rect.size = engine::kReferenceScreenSize;
  game.addComponent<engine::Image>();
  auto& below = game.addComponent<engine::Button>();
  const engine::Vec2 corner{10, 10};  // outside the window
  // Proves the game's button is hit at this corner first; otherwise the null result after opening
  // could come from a badly placed button.
  ASSERT_EQ(engine::buttonAt(engine, corner), &below);

  screen.open();
  // Null and not the game's button: the open screen also stops presses that land outside its
  // window.
  EXPECT_EQ(engine::buttonAt(engine, corner), nullptr);
  // A press on a cell's label reaches the cell.
  const engine::Vec2 cell =
      find("Gas/Key2/Label")->getComponent<engine::RectTransform>()->screenRect().center();
  // The label is a separate child object, so the hit test must lead from it to the Button on the
  // cell above it.
  EXPECT_EQ(engine::buttonAt(engine, cell), find("Gas/Key2")->getComponent<engine::Button>());

  screen.close();
  EXPECT_EQ(engine::buttonAt(engine, corner), &below);
}

TEST_F(ControlsScreenTest, AClickedCellTakesTheNextKeyFromWhereverItWas) {
  screen.open();
  ASSERT_TRUE(click("Handbrake/Key2"));
  EXPECT_TRUE(screen.waiting());
  EXPECT_EQ(shown("Handbrake/Key2"), "Press a key...");
  EXPECT_FALSE(screen.takeButton("a"));  // a key cell waits for a key
  EXPECT_TRUE(screen.waiting());

  // "w" starts as the second key of Gas. Binding it here moves it, so that one key doesn't drive
  // two actions.
  EXPECT_TRUE(screen.takeKey("w"));
  EXPECT_FALSE(screen.waiting());
  EXPECT_EQ(shown("Handbrake/Key1"), "Space");
  EXPECT_EQ(shown("Handbrake/Key2"), "W");
  EXPECT_EQ(shown("Gas/Key1"), "Up");
  EXPECT_EQ(shown("Gas/Key2"), "-");  // taken away from Gas
  // The mapper drives the new bindings at once.
  EXPECT_TRUE(keyDrives("w", "Handbrake"));
  EXPECT_FALSE(keyDrives("w", "Gas"));

  // This slot is filled, so "g" replaces "up". Gas already lost "w" above, which leaves "g" as its
  // only key.
  ASSERT_TRUE(click("Gas/Key1"));
  EXPECT_TRUE(screen.takeKey("g"));
  EXPECT_EQ(shown("Gas/Key1"), "G");
  EXPECT_TRUE(keyDrives("g", "Gas"));
  EXPECT_FALSE(keyDrives("up", "Gas"));

  // Not waiting: keys are the game's.
  EXPECT_FALSE(screen.takeKey("g"));
  EXPECT_FALSE(screen.takeButton("a"));
}

TEST_F(ControlsScreenTest, ClickingAnotherCellMovesTheWait) {
  screen.open();
  ASSERT_TRUE(click("Brake/Key1"));
  ASSERT_TRUE(click("Camera/Key2"));
  // The first cell goes back to its old text without a key, because moving the wait changes no
  // binding.
  EXPECT_EQ(shown("Brake/Key1"), "Down");
  EXPECT_EQ(shown("Camera/Key2"), "Press a key...");
  EXPECT_TRUE(screen.takeKey("v"));
  EXPECT_EQ(shown("Brake/Key1"), "Down");
  EXPECT_EQ(shown("Camera/Key2"), "V");
}

TEST_F(ControlsScreenTest, BackspaceClearsEscapeCancelsAndUnknownKeysKeepTheWait) {
  screen.open();
  const Bindings before = actions.bindings();
  ASSERT_TRUE(click("Gas/Key1"));

  // An unknown name is refused; the cell still waits.
  {
    LogCapture capture;
    // True means the screen used up the press, not that it bound the key: a refused name still
    // must not reach the game.
    EXPECT_TRUE(screen.takeKey("warp drive"));
    EXPECT_TRUE(capture.contains("warp drive", LogLevel::Warning));
  }
  EXPECT_TRUE(screen.waiting());
  EXPECT_EQ(actions.bindings(), before);

  // Escape cancels: nothing changes, the screen stays open.
  EXPECT_TRUE(screen.takeKey("escape"));
  EXPECT_FALSE(screen.waiting());
  EXPECT_TRUE(screen.isOpen());
  EXPECT_EQ(shown("Gas/Key1"), "Up");
  EXPECT_EQ(actions.bindings(), before);

  // Backspace and Delete clear the slot; the next key moves up.
  const char* clearKeys[] = {"backspace", "delete"};
  // Both rounds clear the first slot. From Up and W, backspace removes Up and W moves into its
  // place; delete then removes W and both slots are empty.
  const char* afterwards[][2] = {{"W", "-"}, {"-", "-"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(clearKeys[i]);
    ASSERT_TRUE(click("Gas/Key1"));
    EXPECT_TRUE(screen.takeKey(clearKeys[i]));
    EXPECT_FALSE(screen.waiting());
    EXPECT_EQ(shown("Gas/Key1"), afterwards[i][0]);
    EXPECT_EQ(shown("Gas/Key2"), afterwards[i][1]);
  }
  EXPECT_FALSE(keyDrives("up", "Gas"));
  EXPECT_FALSE(keyDrives("w", "Gas"));

  // Escape while nothing waits closes the screen.
  EXPECT_TRUE(screen.takeKey("escape"));
  EXPECT_FALSE(screen.isOpen());
  EXPECT_FALSE(screen.takeKey("escape"));  // closed: the game's again
}

TEST_F(ControlsScreenTest, APadCellTakesTheNextButton) {
  screen.open();
  ASSERT_TRUE(click("NOS/Pad"));
  EXPECT_EQ(shown("NOS/Pad"), "Press a button...");
  // False leaves the press to others and the wait untouched, unlike escape and backspace, which a
  // pad cell does accept from the keyboard.
  EXPECT_FALSE(screen.takeKey("n"));  // a pad cell waits for a button
  EXPECT_TRUE(screen.waiting());
  {
    LogCapture capture;
    EXPECT_TRUE(screen.takeButton("leftx"));  // a stick, not a button
    EXPECT_TRUE(capture.contains("leftx", LogLevel::Warning));
  }
  EXPECT_TRUE(screen.waiting());

  // "a" is the default button of Handbrake, so the move between actions holds for pad buttons as
  // it does for keys.
  EXPECT_TRUE(screen.takeButton("a"));
  EXPECT_FALSE(screen.waiting());
  EXPECT_EQ(shown("NOS/Pad"), "A");
  EXPECT_EQ(shown("Handbrake/Pad"), "-");
  actions.padButton(0, "a", true);
  EXPECT_TRUE(actions.held("NOS"));
  EXPECT_FALSE(actions.held("Handbrake"));
  actions.padButton(0, "a", false);

  // The keyboard can cancel and clear a pad cell too.
  ASSERT_TRUE(click("Reset/Pad"));
  EXPECT_TRUE(screen.takeKey("escape"));
  EXPECT_EQ(shown("Reset/Pad"), "B");
  ASSERT_TRUE(click("Reset/Pad"));
  EXPECT_TRUE(screen.takeKey("backspace"));
  EXPECT_EQ(shown("Reset/Pad"), "-");
  // A cleared action keeps its entry with an empty list, so at() finds it here instead of
  // throwing.
  EXPECT_EQ(actions.bindings().gamepad.at("Reset"), std::vector<std::string>{});
}

TEST_F(ControlsScreenTest, ResetBringsBackTheDefaults) {
  screen.open();
  // Space comes from Handbrake and start from Pause, so each rebind disturbs two actions and the
  // reset has to repair both sides.
  ASSERT_TRUE(click("Gas/Key1"));
  ASSERT_TRUE(screen.takeKey("space"));
  ASSERT_TRUE(click("Camera/Pad"));
  ASSERT_TRUE(screen.takeButton("start"));
  // A default-constructed Bindings holds the defaults. Without a difference here, the reset below
  // would prove nothing.
  ASSERT_NE(actions.bindings(), Bindings{});
  ASSERT_TRUE(click("Brake/Key2"));  // a wait in progress is dropped

  ASSERT_TRUE(click("ResetToDefaults"));
  EXPECT_FALSE(screen.waiting());
  EXPECT_EQ(actions.bindings(), Bindings{});
  EXPECT_EQ(shown("Gas/Key1"), "Up");
  EXPECT_EQ(shown("Handbrake/Key1"), "Space");
  EXPECT_EQ(shown("Camera/Pad"), "Y");
  EXPECT_EQ(shown("Brake/Key2"), "S");
  EXPECT_TRUE(keyDrives("space", "Handbrake"));
}

TEST_F(ControlsScreenTest, ClosingSavesOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> presses;  // cell, key
    bool saved;
  };
  // In the last case "g" replaces "up" and "up" then returns to the same slot. The bindings end
  // equal to those at opening, so no file is written.
  const std::vector<Case> cases = {
      {"nothing done", {}, false},
      {"a key bound", {{"Camera/Key2", "v"}}, true},
      {"changed and put back", {{"Gas/Key1", "g"}, {"Gas/Key1", "up"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the file of the previous case, so that its existence after Done can only come from
    // this one.
    std::filesystem::remove_all(file.parent_path());
    // Must come before open(), so that each case starts from the defaults and not from the edits
    // of the case before.
    actions.setBindings(Bindings{});
    screen.open();
    for (const auto& [cell, key] : c.presses) {
      ASSERT_TRUE(click(cell));
      ASSERT_TRUE(screen.takeKey(key));
    }
    const Bindings edited = actions.bindings();
    ASSERT_TRUE(click("Done"));
    EXPECT_FALSE(screen.isOpen());
    EXPECT_EQ(std::filesystem::exists(file), c.saved);
    if (c.saved) {
      EXPECT_EQ(desktop::loadBindings(file), edited);
    }
    // Checked after a tick and with inactive objects included, so a screen that was merely hidden
    // would fail.
    frame();
    EXPECT_EQ(engine.findIncludingInactive("ControlsScreen"), nullptr);
  }
}

TEST_F(ControlsScreenTest, AFailedSaveIsLoggedAndTheBindingsStillApply) {
  // The config "folder" is a file, so nothing can be written under it.
  std::filesystem::create_directories(folder.path());
  { std::ofstream(folder.path() / "config") << "a file"; }
  screen.open();
  ASSERT_TRUE(click("Reset/Key2"));
  ASSERT_TRUE(screen.takeKey("f5"));
  LogCapture capture;
  screen.close();
  EXPECT_TRUE(capture.contains(file.string(), LogLevel::Error));
  EXPECT_FALSE(std::filesystem::exists(file));
  // The mapper keeps the new binding although the file could not be written; only the copy on disk
  // is lost.
  EXPECT_TRUE(keyDrives("f5", "Reset"));
}

TEST_F(ControlsScreenTest, TheScreenOutlivesASceneLoadAndReopens) {
  engine.addSceneToBuild("Track", [](engine::Scene& scene) { scene.createObject("Track"); });
  screen.open();
  ASSERT_TRUE(click("Gas/Key2"));
  engine.loadScene("Track");
  frame();
  // Confirms that the load took effect in that tick, so the checks below really see the screen
  // after a scene change.
  ASSERT_NE(engine.find("Track"), nullptr);
  ASSERT_TRUE(screen.isOpen());
  EXPECT_TRUE(screen.waiting());
  EXPECT_TRUE(screen.takeKey("e"));
  EXPECT_EQ(shown("Gas/Key2"), "E");
  screen.close();

  // Opened again, in the same frame and later, it shows what the mapper has.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    screen.open();
    EXPECT_EQ(shown("Gas/Key2"), "E");
    EXPECT_TRUE(click("Gas/Key1"));
    EXPECT_TRUE(screen.takeKey("escape"));
    screen.close();
    frame();
  }
  screen.open();
  // The loop closes the screen before each tick; this opening stays up through one, to show that
  // earlier closes don't take the new objects with them.
  frame();
  EXPECT_TRUE(screen.isOpen());
  EXPECT_NE(engine.find("ControlsScreen/Window/Done"), nullptr);
}

TEST_F(ControlsScreenTest, DestroyingTheScreenClosesAndSaves) {
  {
    // A second screen on the same mapper and file. The fixture's own screen is never opened here,
    // so what is found or saved comes from this one, whose destructor runs at the closing brace.
    ControlsScreen other(engine, actions, file);
    other.open();
    EXPECT_TRUE(click("Pause/Key2"));
    EXPECT_TRUE(other.takeKey("p"));
  }
  EXPECT_EQ(engine.find("ControlsScreen"), nullptr);
  // The new key fills the second slot and escape keeps the first, so the order in the file follows
  // the cells.
  EXPECT_EQ(desktop::loadBindings(file).keyboard.at("Pause"),
            (std::vector<std::string>{"escape", "p"}));
}

TEST(ControlsNames, KeysAndButtonsReadAsOnTheDevice) {
  struct Case {
    bool button;
    const char* name;
    const char* shown;
  };
  // The flag picks the naming function, since the same name can be a key or a button. Some names
  // change more than their capitals: "return" reads Enter and "dpleft" reads D-Pad Left.
  const Case cases[] = {
      {false, "up", "Up"},
      {false, "w", "W"},
      {false, "left shift", "Left Shift"},
      {false, "space", "Space"},
      {false, "keypad 7", "Keypad 7"},
      {false, "pageup", "Page Up"},
      {false, "return", "Enter"},
      {false, "1", "1"},
      {false, "\xc3\xa9", "\xc3\xa9"},  // a letter of another layout stays as printed
      {true, "a", "A"},
      {true, "righttrigger", "Right Trigger"},
      {true, "dpleft", "D-Pad Left"},
      {true, "leftshoulder", "Left Shoulder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.button ? desktop::buttonDisplayName(c.name) : desktop::keyDisplayName(c.name),
              c.shown);
  }
}

}  // namespace
