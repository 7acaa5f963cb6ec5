// The draw-line mode in a window: the mouse draws the line where the cursor
// went, and the window shows it there.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "content/drawline/drawline_scene.h"
#include "content/game_content.h"
#include "desktop/desktop_app.h"
#include "desktop/window/picture.h"
#include "drawline/drawline_gameplay.h"
#include "drawline/line.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/render2d.h"
#include "engine/storage/temp_folder.h"
#include "state/game_manager.h"

namespace {

void pushButton(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

void pushDrag(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.state = SDL_BUTTON_LMASK;
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

TEST(DrawLineWindow, TheMouseDrawsTheLineUnderTheCursorAndTheWindowShowsIt) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
  engine::test_support::TempFolder folder;
  engine::EngineOptions engineOptions;
  engineOptions.dataDir = folder.path();
  engine::Engine game(engineOptions);
  content::registerScenes(game, content::assetsDir());
  game::GameManager::Instance().currentDrawLineLevel = 1;
  game.loadScene(content::kDrawLineScene);
  for (int i = 0; i < 100; ++i) game.tick(1.0 / 30);  // past the loading panel

  desktop::DesktopOptions options;
  options.window.width = 1280;
  options.window.height = 720;
  options.window.vsync = false;
  options.frames = 1;
  options.assetsDir = content::assetsDir();
  std::string error;
  auto window = desktop::Desktop::open(game, options, &error);
  ASSERT_TRUE(window) << error;

  // Across the gap, 30 pixels a frame, in the window's own pixels (y down).
  const int y = 330;
  pushButton(SDL_MOUSEBUTTONDOWN, 480, y);
  ASSERT_EQ(window->run(), 0);
  for (int x = 510; x <= 780; x += 30) {
    pushDrag(x, y);
    ASSERT_EQ(window->run(), 0);
  }
  pushButton(SDL_MOUSEBUTTONUP, 780, y);
  ASSERT_EQ(window->run(), 0);

  std::vector<drawline::Line*> lines = game.findObjectsOfType<drawline::Line>();
  ASSERT_EQ(lines.size(), 1u);
  const drawline::Line& line = *lines[0];
  ASSERT_GE(line.pointsCount, 10);
  // The first point is where the press was: window (480, 330) is reference (720, 585).
  const engine::Camera& camera = *engine::Camera::main(game);
  const engine::Vec2 pressed = engine::screenToWorld2D(camera, {720, 585});
  EXPECT_NEAR(line.points.front().x, pressed.x, 0.02f);
  EXPECT_NEAR(line.points.front().y, pressed.y, 0.02f);

  ASSERT_TRUE(window->screenshot(folder.path() / "line.png", &error)) << error;
  auto picture = window_test::readPng(folder.path() / "line.png");
  ASSERT_TRUE(picture);
  // The line is dark where it was drawn (it may have dropped a little since):
  // some pixel of the column under the stroke's middle, just below it, is.
  bool dark = false;
  for (int row = y - 4; row <= y + 30 && !dark; ++row) {
    const std::uint32_t c = picture->pixel(630, row);
    const int r = c >> 24 & 0xff, g = c >> 16 & 0xff, b = c >> 8 & 0xff;
    dark = r < 60 && g < 60 && b < 60;
  }
  EXPECT_TRUE(dark) << "the drawn line shows under the cursor's path";
  // The sky shows above it.
  const std::uint32_t sky = picture->pixel(630, 200);
  EXPECT_GT(sky >> 8 & 0xff, 150u) << "blue sky above the line";
}

}  // namespace
