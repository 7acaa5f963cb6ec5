// Every screen draws its pop-ups and buttons from the one palette: the
// gameplay HUD's windows and the menus' windows look the same.

#include "content/ui_palette.h"

#include <gtest/gtest.h>

#include "content/gameplay_hud.h"
#include "content/menus/menu_style.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "gameplay/vkt_game_controller.h"
#include "state/game_manager.h"

namespace content {
namespace {

// EXPECT is used since ASSERT cannot leave a function that returns a value. A missing object or
// image is therefore reported as a failure, and the default colour is returned in place of a null
// dereference, so the remaining checks still run.
engine::Color colorOf(engine::GameObject* object) {
  EXPECT_NE(object, nullptr);
  auto* image = object ? object->getComponent<engine::Image>() : nullptr;
  EXPECT_NE(image, nullptr);
  return image ? image->color : engine::Color{};
}

TEST(UiPalette, TheHudAndTheMenusShareTheirWindowsAndButtons) {
  engine::Engine e;
  engine::GameObject& holder = e.createObject("GameController");
  // Switched off before the controller is added, so the component joins an object that is already
  // inactive; the test only needs it as an argument for building the HUD.
  holder.setActive(false);
  auto& controller = holder.addComponent<game::VKT_GameController>();
  buildGameplayHud(e.activeScene(), controller);
  engine::GameObject& menu = e.createObject("Menu");
  const menu_style::Window popup = menu_style::makeWindow(menu, "Popup", "TITLE", {800, 500});

  // The lookup includes inactive objects, so the pop-up is found even while hidden. Both sides are
  // compared with the palette constant, not with each other.
  EXPECT_EQ(colorOf(e.findIncludingInactive("Canvas/LevelFailed")), ui::kDim);
  EXPECT_EQ(colorOf(popup.panel), ui::kDim);
  EXPECT_EQ(colorOf(e.findIncludingInactive("Canvas/LevelFailed/Window")), ui::kWindow);
  EXPECT_EQ(colorOf(popup.window), ui::kWindow);
  EXPECT_EQ(colorOf(e.findIncludingInactive("Canvas/LevelFailed/Retry")), ui::kPrimary);
  EXPECT_EQ(colorOf(e.findIncludingInactive("Canvas/LevelFailed/MainMenu")), ui::kSecondary);
}

// The label colour is chosen from the button's colour alone, so no screen has to be built here.
TEST(UiPalette, LabelsAreDarkOnLightButtonsAndWhiteOnDarkOnes) {
  EXPECT_EQ(ui::labelOn(ui::kOffer), ui::kDarkText);
  EXPECT_EQ(ui::labelOn(ui::kSecondary), ui::kWhite);
  EXPECT_EQ(ui::labelOn(ui::kPrimary), ui::kWhite);
}

}  // namespace
}  // namespace content
