#pragma once
// The look the menus share: one palette, and the small builders for images,
// labels, buttons and the pop-up windows (a full-screen dimmer that keeps
// presses off what is under it, with a centred window under a header strip
// and a title), so every menu panel looks like part of the same game.

#include <string>

#include "content/ui_palette.h"
#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "menus/panel_switch.h"

namespace content::menu_style {

// The menus' names for the shared palette (content/ui_palette.h), and the
// colours only the menus use.
namespace palette {
using engine::Color;
// Windows and bars.
constexpr Color kDimmer = ui::kDim;
constexpr Color kWindow = ui::kWindow;
constexpr Color kHeader = ui::kHeader;
constexpr Color kBar = ui::kBar;
constexpr Color kRow{0.17f, 0.19f, 0.22f, 1};
constexpr Color kBarBack{0.30f, 0.32f, 0.36f, 1};
constexpr Color kField{0.05f, 0.06f, 0.08f, 1};
// Buttons.
constexpr Color kPlay{0.95f, 0.55f, 0.08f, 1};
constexpr Color kSide{0.14f, 0.36f, 0.62f, 1};
constexpr Color kVideo{0.55f, 0.20f, 0.62f, 1};
constexpr Color kGood = ui::kPrimary;
constexpr Color kClose{0.70f, 0.18f, 0.15f, 1};
constexpr Color kOption{0.22f, 0.27f, 0.34f, 1};
constexpr Color kMark = ui::kOffer;
constexpr Color kDebug{0.4f, 0.1f, 0.5f, 0.9f};
// Cards, rewards and texts.
constexpr Color kCard{0.18f, 0.21f, 0.26f, 1};
constexpr Color kCardAvailable{0.95f, 0.62f, 0.10f, 1};
constexpr Color kCardClaimed{0.16f, 0.40f, 0.22f, 1};
constexpr Color kCardVehicle{0.20f, 0.30f, 0.52f, 1};
constexpr Color kCoin = ui::kGold;
constexpr Color kVehicle{0.35f, 0.68f, 0.98f, 1};
constexpr Color kSubtle = ui::kMuted;
constexpr Color kGold = ui::kGoldText;
constexpr Color kStarOff{0.28f, 0.30f, 0.34f, 1};
}  // namespace palette

// An image in `color`; `hit` false lets presses through it.
engine::Image& addImage(engine::GameObject& object, engine::Color color, bool hit = true);

engine::Text& text(engine::GameObject& parent, std::string name, std::string shown,
                   engine::Vec2 position, engine::Vec2 size, float fontSize,
                   engine::Color color = engine::Color::white());

// A button in `color` that calls `operation` on `target`.
engine::Button& button(engine::GameObject& parent, std::string name, std::string label,
                       engine::Vec2 position, engine::Vec2 size, engine::Component& target,
                       std::string operation, engine::Color color);

// `button` also calls `operation` on `target`.
void alsoCall(engine::Button& button, engine::Component& target, std::string operation);

struct Window {
  engine::GameObject* panel;   // the dimmer, with the PanelSwitch
  engine::GameObject* window;  // the window on it
  menus::PanelSwitch* switcher;
};

// A pop-up window called `name` under `parent`, hidden unless `active`; its
// PanelSwitch opens and closes it.
Window makeWindow(engine::GameObject& parent, std::string name, std::string title,
                  engine::Vec2 size, bool active = false);

// A round-looking "X" in the window's top-right corner that closes the panel.
engine::Button& addCloseCorner(const Window& w);

}  // namespace content::menu_style
