/*
 * Each helper creates an object, adds its components and, except for the fader, returns a
 * reference the caller can go on adjusting. The interface helpers place objects through a
 * RectTransform, and the larger ones are put together from the smaller; makeShape instead sets a
 * local 3D position and adds a MeshRenderer.
 */
#include "content/ui_builder.h"

#include "effects/ui_fader.h"

namespace content {

namespace {
// Adds a new RectTransform each time, so it is meant to run once per object; makeScreenFader
// relies on the one makeCanvas has added.
void addRect(engine::GameObject& object, engine::Vec2 position, engine::Vec2 size) {
  auto& rect = object.addComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
}
}  // namespace

engine::GameObject& makeCanvas(engine::Scene& scene, std::string name, int sortingOrder) {
  engine::GameObject& canvas = scene.createObject(std::move(name));
  canvas.addComponent<engine::Canvas>().sortingOrder = sortingOrder;
  addRect(canvas, {0, 0}, engine::kReferenceScreenSize);
  return canvas;
}

engine::GameObject& makePanel(engine::GameObject& parent, std::string name, engine::Vec2 position,
                              engine::Vec2 size, bool active) {
  engine::GameObject& panel = parent.createChild(std::move(name));
  addRect(panel, position, size);
  panel.setActive(active);
  return panel;
}

engine::Text& makeText(engine::GameObject& parent, std::string name, std::string text,
                       engine::Vec2 position, engine::Vec2 size, float fontSize) {
  engine::GameObject& object = parent.createChild(std::move(name));
  addRect(object, position, size);
  auto& label = object.addComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  // Lets a press on the words pass through to what lies beneath, such as the image of a button.
  label.raycastTarget = false;
  return label;
}

engine::Button& makeButton(engine::GameObject& parent, std::string name, std::string label,
                           engine::Vec2 position, engine::Vec2 size, engine::Component& target,
                           std::string operation) {
  engine::GameObject& object = parent.createChild(std::move(name));
  addRect(object, position, size);
  object.addComponent<engine::Image>().color = {0.18f, 0.42f, 0.16f, 1};
  // The label's rect has the button's own size and no offset, so it covers the button exactly.
  makeText(object, "Label", std::move(label), {0, 0}, size, 40);
  auto& button = object.addComponent<engine::Button>();
  // The click is bound by the operation's name, so the compiler cannot tell when that name and the
  // target no longer match.
  button.onClick.addPersistentListener(engine::Ref<engine::Component>(target),
                                       std::move(operation));
  return button;
}

void makeScreenFader(engine::Scene& scene, float seconds) {
  // The high sorting order puts the cover above canvases with lower ones, such as makeCanvas's
  // default of 0.
  engine::GameObject& canvas = makeCanvas(scene, "FaderCanvas", 1000);
  auto& cover = canvas.addComponent<engine::Image>();
  cover.color = engine::Color::black();
  cover.raycastTarget = false;  // presentation only: presses go through
  auto& fader = canvas.addComponent<effects::UIFader>();
  fader.img = &cover;
  fader.fadeInOnStart = true;
  fader.fadeInOnStartDuration = seconds;
}

engine::GameObject& makeShape(engine::GameObject& parent, std::string name,
                              engine::PrimitiveShape kind, engine::Vec3 size, engine::Vec3 position,
                              engine::Color color, bool unlit) {
  // `name` is copied here because it is still needed for the material, which takes it by move
  // below.
  engine::GameObject& object = parent.createChild(name);
  object.transform().setLocalPosition(position);
  auto& look = object.addComponent<engine::MeshRenderer>();
  look.shape = kind;
  look.size = size;
  look.material = {std::move(name), color, unlit};
  return object;
}

}  // namespace content
