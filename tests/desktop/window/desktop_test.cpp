// The game in a window under a virtual display: it opens, draws what the
// scenes hold, takes the mouse through the engine's hit test, and says so in
// one line when there is no display at all.

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_app.h"
#include "desktop/input_bindings.h"
#include "engine/engine.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"
#include "support/fake_link_opener.h"
#include "support/run_offroad.h"
#include "desktop/window/picture.h"

namespace {

using window_test::readPng;

using GameRun = test_support::ProcessResult;

// Runs the game in `folder` with `arguments` (and `environment` before it).
GameRun runGame(const std::filesystem::path& folder, const std::string& arguments,
                const std::string& environment = "") {
  return test_support::runOffroad(folder, "--data-dir data " + arguments, environment);
}

// A window on `game` that runs two frames at a time.
std::unique_ptr<desktop::Desktop> openWindow(engine::Engine& game) {
  desktop::DesktopOptions options;
  options.window.width = 1280;
  options.window.height = 720;
  options.window.vsync = false;
  options.frames = 2;
  options.assetsDir = std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets";
  std::string error;
  auto window = desktop::Desktop::open(game, options, &error);
  EXPECT_TRUE(window) << error;
  return window;
}

TEST(DesktopRun, LinksOpenWithTheDesktopsOpenerAndOnlyWebAddresses) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::test_support::TempFolder folder;
  test_support::FakeLinkOpener opener(folder.path());
  engine::Engine game;
  auto window = openWindow(game);
  ASSERT_TRUE(window);
  EXPECT_FALSE(game.app().openUrl("file:///etc/passwd"));
  EXPECT_TRUE(game.app().openUrl("https://offroad.example/privacy"));
  EXPECT_EQ(opener.arguments(), "https://offroad.example/privacy\n")
      << "only the web address reached the opener";
}

TEST(DesktopRun, FirstStartIsDrawnFromConsentToTheMainMenu) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::test_support::TempFolder folder;
  const GameRun run =
      runGame(folder.path(), "--windowed --resolution 960x540 --vsync off --script '" +
                                 std::string(OFFROAD_SOURCE_DIR) +
                                 "/tests/sessions/window_first_start.txt' --screenshot last.png");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::map<std::string, window_test::Picture> pictures;
  for (const char* name : {"consent.png", "splash.png", "menu.png", "last.png"}) {
    auto picture = readPng(folder.path() / name);
    ASSERT_TRUE(picture) << name << " was not written";
    EXPECT_EQ(picture->width, 960) << name;
    EXPECT_EQ(picture->height, 540) << name;
    // Text and panels, not a cleared screen.
    EXPECT_GT(picture->colourCount(), 8) << name;
    pictures.emplace(name, std::move(*picture));
  }
  EXPECT_GT(pictures["consent.png"].differenceFrom(pictures["splash.png"]), 0.01);
  EXPECT_GT(pictures["splash.png"].differenceFrom(pictures["menu.png"]), 0.01);
  EXPECT_GT(pictures["consent.png"].differenceFrom(pictures["menu.png"]), 0.01);
}

TEST(DesktopRun, TheMenusAreDrawnOnTheWayIntoCareerLevelOne) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::test_support::TempFolder folder;
  const GameRun run = runGame(
      folder.path(), "--windowed --resolution 960x540 --vsync off --script '" +
                         std::string(OFFROAD_SOURCE_DIR) + "/tests/sessions/window_menu_flow.txt'");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const std::vector<std::string> names = {"menu.png", "vehicles.png", "levels.png", "level.png"};
  std::vector<window_test::Picture> pictures;
  for (const std::string& name : names) {
    auto picture = readPng(folder.path() / name);
    ASSERT_TRUE(picture) << name << " was not written";
    EXPECT_GT(picture->colourCount(), 8) << name << " shows more than a cleared screen";
    pictures.push_back(std::move(*picture));
  }
  for (std::size_t a = 0; a < pictures.size(); ++a) {
    for (std::size_t b = a + 1; b < pictures.size(); ++b) {
      EXPECT_GT(pictures[a].differenceFrom(pictures[b]), 0.01) << names[a] << " vs " << names[b];
    }
  }
}

TEST(DesktopRun, TheOpenWorldIsDrawnRoamingOfferedAndInAMission) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::test_support::TempFolder folder;
  const GameRun run = runGame(
      folder.path(), "--windowed --resolution 960x540 --vsync off --script '" +
                         std::string(OFFROAD_SOURCE_DIR) + "/tests/sessions/window_open_world.txt'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> names = {"roam.png", "offer.png", "mission.png"};
  std::vector<window_test::Picture> pictures;
  for (const std::string& name : names) {
    auto picture = readPng(folder.path() / name);
    ASSERT_TRUE(picture) << name << " was not written";
    EXPECT_GT(picture->colourCount(), 8) << name << " shows more than a cleared screen";
    pictures.push_back(std::move(*picture));
  }
  for (std::size_t a = 0; a < pictures.size(); ++a) {
    for (std::size_t b = a + 1; b < pictures.size(); ++b) {
      EXPECT_GT(pictures[a].differenceFrom(pictures[b]), 0.01) << names[a] << " vs " << names[b];
    }
  }
}

TEST(DesktopRun, WithoutADisplayItSaysSoInOneLineAndPointsAtHeadless) {
  engine::test_support::TempFolder folder;
  const GameRun run = runGame(folder.path(), "--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, ::testing::HasSubstr("--headless"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(DesktopRun, CommandLineChecks) {
  engine::test_support::TempFolder folder;
  const struct {
    const char* arguments;
    int exitCode;
    const char* says;
  } cases[] = {
      {"--version", 0, "offroad " OFFROAD_VERSION},
      {"--resolution 100x100 --frames 1", 2, "--resolution"},
      {"--resolution wide --frames 1", 2, "--resolution"},
      {"--vsync maybe --frames 1", 2, "--vsync"},
      {"--headless --screenshot x.png", 2, "need a window"},
  };
  for (const auto& c : cases) {
    const GameRun run = runGame(folder.path(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
    EXPECT_THAT(run.out + run.err, ::testing::HasSubstr(c.says)) << c.arguments;
  }
}

// A mouse click on the window reaches the button the engine's hit test finds there.
class Clicker : public engine::Behaviour<Clicker> {
 public:
  Clicker() { registerOperation("hit", &Clicker::hit); }
  void hit() { ++hits; }
  int hits = 0;
};

// A button on `canvas` at `position` (reference pixels from the middle) that
// counts its clicks on a Clicker of its own.
engine::Button& addCountingButton(engine::GameObject& canvas, std::string name,
                                  engine::Vec2 position, engine::Vec2 size = {200, 80}) {
  engine::GameObject& object = canvas.createChild(std::move(name));
  auto& rect = object.addComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  object.addComponent<engine::Image>();
  auto& clicker = object.addComponent<Clicker>();
  auto& button = object.addComponent<engine::Button>();
  button.onClick.addPersistentListener(&clicker, "hit");
  return button;
}

int hitsOf(const engine::Button& button) {
  return button.gameObject().getComponent<Clicker>()->hits;
}

void pushKey(Uint32 type, SDL_Keycode key) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

void tapKey(SDL_Keycode key) {
  pushKey(SDL_KEYDOWN, key);
  pushKey(SDL_KEYUP, key);
}

// The left mouse button at window pixel (x, y), y from the top.
void pushMouse(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

TEST(DesktopInput, MouseClickOnAButtonReachesItsHandler) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::Engine game;
  engine::GameObject& canvas = game.createObject("Canvas");
  canvas.addComponent<engine::Canvas>();
  // Its centre at reference (1360, 440).
  const engine::Button& button = addCountingButton(canvas, "Button", {400, -100});

  auto window = openWindow(game);
  ASSERT_TRUE(window);

  // Reference (1360, 440) in a 1280x720 window: scale 2/3, y from the top.
  // A press that slides off the button before it lifts clicks nothing.
  pushMouse(SDL_MOUSEBUTTONDOWN, 907, 427);
  pushMouse(SDL_MOUSEBUTTONUP, 100, 100);
  ASSERT_EQ(window->run(), 0);
  EXPECT_EQ(hitsOf(button), 0);

  pushMouse(SDL_MOUSEBUTTONDOWN, 907, 427);
  pushMouse(SDL_MOUSEBUTTONUP, 907, 427);
  ASSERT_EQ(window->run(), 0);
  EXPECT_EQ(hitsOf(button), 1);
  // The press also reached the engine as finger 0.
  EXPECT_FALSE(game.input().pointerHeld());
}

TEST(DesktopInput, ClickedTextFieldTakesTypingUntilEnter) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::Engine game;
  engine::GameObject& canvas = game.createObject("Canvas");
  canvas.addComponent<engine::Canvas>();
  engine::GameObject& fieldObject = canvas.createChild("Name");
  auto& rect = fieldObject.addComponent<engine::RectTransform>();
  rect.size = {600, 100};  // centred: reference 660..1260 x 490..590
  fieldObject.addComponent<engine::Image>();
  auto& field = fieldObject.addComponent<engine::InputField>();
  std::vector<std::string> ended;
  field.onEndEdit.addListener([&ended](const std::string& text) { ended.push_back(text); });

  auto window = openWindow(game);
  ASSERT_TRUE(window);

  const auto text = [](const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    SDL_PushEvent(&event);
  };

  text("ignored");  // nothing is focused yet
  pushMouse(SDL_MOUSEBUTTONDOWN, 640, 360);
  pushMouse(SDL_MOUSEBUTTONUP, 640, 360);
  text("Ana ");
  text("\xc3\xa9");  // one character, two bytes
  pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
  pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
  text("!");
  pushKey(SDL_KEYDOWN, SDLK_RETURN);
  text("late");
  ASSERT_EQ(window->run(), 0);
  EXPECT_EQ(field.text, "Ana!");
  EXPECT_EQ(ended, std::vector<std::string>{"Ana!"});
}

// Escape presses the way back on screen, and keys reach the game as the
// actions bound to them, not as themselves (so a key bound to nothing
// drives nothing).
TEST(DesktopInput, EscapePressesTheBackButtonAndKeysArriveAsTheirActions) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::Engine game;
  engine::GameObject& canvas = game.createObject("Canvas");
  canvas.addComponent<engine::Canvas>();
  engine::Button& back = addCountingButton(canvas, "Back", {-800, 450});

  auto window = openWindow(game);
  ASSERT_TRUE(window);
  tapKey(SDLK_ESCAPE);
  ASSERT_EQ(window->run(), 0);
  EXPECT_EQ(hitsOf(back), 0) << "not a way back yet";

  back.cancel = true;
  tapKey(SDLK_ESCAPE);
  pushKey(SDL_KEYDOWN, SDLK_w);
  ASSERT_EQ(window->run(), 0);
  EXPECT_EQ(hitsOf(back), 1);
  EXPECT_TRUE(game.input().getKey("Gas"));
  EXPECT_FALSE(game.input().getKey("w"));
  EXPECT_EQ(game.input().getAxis("Vertical"), 0) << "the raw key's axis is the scripts'";
}

// The arrow keys move between the buttons on screen and Enter presses the one
// moved to; the first Enter only shows where the selection is.
TEST(DesktopInput, ArrowKeysAndEnterPressTheButtonsOfAMenu) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::Engine game;
  engine::GameObject& canvas = game.createObject("Canvas");
  canvas.addComponent<engine::Canvas>();
  const engine::Button& left = addCountingButton(canvas, "Left", {-200, 0});
  const engine::Button& right = addCountingButton(canvas, "Right", {200, 0});
  auto window = openWindow(game);
  ASSERT_TRUE(window);
  tapKey(SDLK_RETURN);  // selects the one nearest the middle (the first of the two)
  tapKey(SDLK_RETURN);
  tapKey(SDLK_RIGHT);
  tapKey(SDLK_RETURN);
  tapKey(SDLK_RIGHT);  // nothing further right: stays
  tapKey(SDLK_RETURN);
  ASSERT_EQ(window->run(), 0);
  EXPECT_EQ(hitsOf(left), 1);
  EXPECT_EQ(hitsOf(right), 2);
  EXPECT_FALSE(game.input().getKey("SteerRight")) << "the menu's, not the driving's";

  // The selected button is framed: the frame's gold just left of the right
  // button (reference x 1060 - 3, at 2/3 in the window), none by the left one.
  engine::test_support::TempFolder folder;
  std::string error;
  ASSERT_TRUE(window->screenshot(folder.path() / "menu.png", &error)) << error;
  const auto picture = readPng(folder.path() / "menu.png");
  ASSERT_TRUE(picture);
  const auto gold = [&](int x) {
    const std::uint32_t p = picture->pixel(x, 360);
    const int r = static_cast<int>(p >> 24 & 0xFF), g = static_cast<int>(p >> 16 & 0xFF),
              b = static_cast<int>(p >> 8 & 0xFF);
    return r > 230 && g > 190 && g < 235 && b < 110;
  };
  EXPECT_TRUE(gold(704)) << "by the right button";
  EXPECT_FALSE(gold(371)) << "by the left button";
}

// F1 opens the controls screen over the game; a click on a cell and a key
// rebind it, no key reaches the game while it is open, Escape closes it and
// the new binding is saved and drives the game.
TEST(DesktopInput, TheControlsScreenRebindsAKeyWithTheMouseAndKeyboard) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::test_support::TempFolder folder;
  engine::Engine game;
  desktop::DesktopOptions options;
  options.window.width = 1280;
  options.window.height = 720;
  options.window.vsync = false;
  options.frames = 2;
  options.assetsDir = std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets";
  options.bindingsFile = folder.path() / "config" / "bindings.json";
  std::string error;
  auto window = desktop::Desktop::open(game, options, &error);
  ASSERT_TRUE(window) << error;
  EXPECT_TRUE(game.app().hasControlsScreen());

  tapKey(SDLK_F1);
  ASSERT_EQ(window->run(), 0);
  engine::GameObject* cell = game.find("ControlsScreen/Window/Gas/Key1");
  ASSERT_NE(cell, nullptr) << "F1 opened the screen";

  // The cell's middle in window pixels (the reference screen at 2/3, y down).
  const engine::Rect rect = cell->getComponent<engine::RectTransform>()->screenRect();
  const int x = static_cast<int>((rect.min.x + rect.size.x / 2) * 2 / 3);
  const int y = static_cast<int>(720 - (rect.min.y + rect.size.y / 2) * 2 / 3);
  pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
  pushMouse(SDL_MOUSEBUTTONUP, x, y);
  pushKey(SDL_KEYDOWN, SDLK_g);
  ASSERT_EQ(window->run(), 0);
  EXPECT_FALSE(game.input().getKey("g")) << "the screen's, not the game's";
  EXPECT_FALSE(game.input().getKey("Gas"));
  pushKey(SDL_KEYUP, SDLK_g);
  tapKey(SDLK_ESCAPE);
  ASSERT_EQ(window->run(), 0);
  EXPECT_EQ(game.find("ControlsScreen/Window"), nullptr) << "Escape closed it";
  EXPECT_EQ(desktop::loadBindings(options.bindingsFile).keyboard.at("Gas").front(), "g");

  pushKey(SDL_KEYDOWN, SDLK_g);
  ASSERT_EQ(window->run(), 0);
  EXPECT_TRUE(game.input().getKey("Gas")) << "g drives now";
}

}  // namespace
