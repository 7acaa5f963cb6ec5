/*
 * Gives the menu builders one look, by wrapping the general makePanel, makeText and makeButton
 * helpers and then applying colours. makeWindow returns a Window of plain pointers into the new
 * tree, and addCloseCorner takes that struct to attach a button aimed at its switcher.
 */
#include "content/menus/menu_style.h"

#include <utility>

#include "content/ui_builder.h"

namespace content::menu_style {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Pass hit as false for decoration, so that it does not catch presses meant for a button under it.
engine::Image& addImage(GameObject& object, Color color, bool hit) {
  auto& image = object.addComponent<engine::Image>();
  image.color = color;
  image.raycastTarget = hit;
  return image;
}

engine::Text& text(GameObject& parent, std::string name, std::string shown, Vec2 position,
                   Vec2 size, float fontSize, Color color) {
  engine::Text& made =
      makeText(parent, std::move(name), std::move(shown), position, size, fontSize);
  made.color = color;
  return made;
}

engine::Button& button(GameObject& parent, std::string name, std::string label, Vec2 position,
                       Vec2 size, engine::Component& target, std::string operation, Color color) {
  engine::Button& made = makeButton(parent, std::move(name), std::move(label), position, size,
                                    target, std::move(operation));
  // Depends on makeButton putting an Image on the button's own object; the result is not checked.
  made.gameObject().getComponent<engine::Image>()->color = color;
  return made;
}

void alsoCall(engine::Button& button, engine::Component& target, std::string operation) {
  button.onClick.addPersistentListener(engine::Ref<engine::Component>(target),
                                       std::move(operation));
}

Window makeWindow(GameObject& parent, std::string name, std::string title, Vec2 size, bool active) {
  GameObject& panel = makePanel(parent, std::move(name), {0, 0}, engine::kReferenceScreenSize);
  addImage(panel, palette::kDimmer);
  auto& switcher = panel.addComponent<menus::PanelSwitch>();
  GameObject& window = makePanel(panel, "Window", {0, 0}, size);
  addImage(window, palette::kWindow);
  GameObject& header = makePanel(window, "Header", {0, size.y * 0.5f - 60}, {size.x, 120});
  addImage(header, palette::kHeader, false);
  // The title is 240 narrower than the window, 120 on each side, which keeps it clear of the close
  // button.
  text(window, "Title", std::move(title), {0, size.y * 0.5f - 60}, {size.x - 240, 100}, 60,
       palette::kGold);
  panel.setActive(active);
  return {&panel, &window, &switcher};
}

// In a window of 1560 by 860 the button's centre is at (720, 370), level with the header's.
engine::Button& addCloseCorner(const Window& w) {
  const Vec2 size = w.window->getComponent<engine::RectTransform>()->size;
  engine::Button& close =
      button(*w.window, "CloseButton", "X", {size.x * 0.5f - 60, size.y * 0.5f - 60}, {90, 90},
             *w.switcher, "Close", palette::kClose);
  close.cancel = true;
  return close;
}

}  // namespace content::menu_style
