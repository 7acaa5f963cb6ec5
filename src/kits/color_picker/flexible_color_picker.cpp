/*
 * Turns touches on a square field and a bar into a colour held as hue, saturation and value, and
 * paints both parts with cells that show what a press there would pick. A touch runs from update
 * through partAt and pickAt to pickOnField or pickOnBar, which change their channels of
 * pointerHsv_ and pass the result to apply. Colours set from code enter through setColor and end
 * in the same redraw and notification. The pointers and gradients follow pointerHsv_, while hsv_
 * and color_ hold the chosen colour. The rest builds a picker out of UI objects and keeps its
 * colour in the preferences between showings.
 */
#include "kits/color_picker/flexible_color_picker.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"

namespace kits {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

// NaN is caught first because std::clamp would hand it back unchanged.
float clamp01(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

// The hue, saturation or value of an Hsv by number: 0 hue, 1 saturation, 2 value.
float& channel(Hsv& hsv, int index) { return index == 0 ? hsv.h : index == 1 ? hsv.s : hsv.v; }

// Which channel each part of the picker runs along in a mode.
struct Axes {
  // The three are a permutation of 0, 1 and 2, so the bar runs along the channel the field leaves
  // out.
  int fieldX, fieldY, bar;
};

// The first letter is the field's horizontal channel, the second its vertical one. SV gives {1, 2,
// 0}: saturation across, value up, hue on the bar.
Axes axesOf(MainPickingMode mode) {
  switch (mode) {
    case MainPickingMode::HS:
      return {0, 1, 2};
    case MainPickingMode::HV:
      return {0, 2, 1};
    case MainPickingMode::SH:
      return {1, 0, 2};
    case MainPickingMode::SV:
      return {1, 2, 0};
    case MainPickingMode::VH:
      return {2, 0, 1};
    case MainPickingMode::VS:
      return {2, 1, 0};
  }
  // A mode that no case names is laid out like HS.
  return {0, 1, 2};
}

// Moves `rect` so that its centre is at `screenPoint`, whatever its parents.
void centreAt(engine::RectTransform& rect, Vec2 screenPoint) {
  // Adding the offset between two screen points avoids converting through the parents: with the
  // centre at (100, 50) and a target of (130, 40), the position moves by (30, -10).
  rect.anchoredPosition = rect.anchoredPosition + (screenPoint - rect.screenRect().center());
}

// Where `screenPoint` lies on `rect`, each axis 0..1 from the bottom-left.
Vec2 normalizedOn(const engine::RectTransform& rect, Vec2 screenPoint) {
  const engine::Rect r = rect.screenRect();
  auto along = [](float at, float from, float length) {
    // A part without extent gives 0 instead of a division by zero. Points beyond an edge are
    // clamped to it, so a drag that leaves the part slides along its border.
    return length > 0 ? clamp01((at - from) / length) : 0.0f;
  };
  return {along(screenPoint.x, r.min.x, r.size.x), along(screenPoint.y, r.min.y, r.size.y)};
}

// Climbs from the hit object to the root, so a hit on a child of the part counts as well. A part
// that is not set matches nothing.
bool isSelfOrBelow(const GameObject& object, const engine::RectTransform* part) {
  if (!part) return false;
  const GameObject& root = part->gameObject();
  for (const GameObject* at = &object; at; at = at->parent()) {
    if (at == &root) return true;
  }
  return false;
}

}  // namespace

// --- Hue, saturation, value ---

Hsv toHsv(Color color) {
  const float r = clamp01(color.r), g = clamp01(color.g), b = clamp01(color.b);
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float delta = max - min;
  Hsv hsv;
  hsv.v = max;
  hsv.s = max > 0 ? delta / max : 0;
  // A grey has no hue, and the divisions by delta below need it above zero. The 0 stored here is a
  // placeholder, which setColor ignores in favour of the earlier hue.
  if (delta <= 0) {
    hsv.h = 0;
    return hsv;
  }
  // Hue in sixths of the circle: the strongest channel picks the centre (red 0, green 2, blue 4)
  // and the other two shift it by up to one. For (1, 0.5, 0) this is 0.5, a hue of about 0.083.
  float sixths;
  if (max == r) {
    sixths = (g - b) / delta;
  } else if (max == g) {
    sixths = (b - r) / delta + 2;
  } else {
    sixths = (r - g) / delta + 4;
  }
  hsv.h = sixths / 6;
  // Reds that lean to blue come out negative: (1, 0, 0.5) gives -0.5 sixths, about -0.083, which
  // becomes 0.917.
  if (hsv.h < 0) hsv.h += 1;
  // Adding 1 to a tiny negative hue can round to exactly 1, which is folded back to 0.
  if (hsv.h >= 1) hsv.h -= 1;
  return hsv;
}

Color fromHsv(Hsv hsv, float alpha) {
  // A hue of 1 paints like 0, but the caller's Hsv keeps its 1, so a pointer dragged to the far
  // end of the hue axis stays there.
  float h = std::isfinite(hsv.h) ? hsv.h - std::floor(hsv.h) : 0.0f;  // hue wraps round
  const float s = clamp01(hsv.s), v = clamp01(hsv.v);
  const float sixths = h * 6;
  // The remainder covers a hue that rounds up to 1 when wrapped: 6 sixths then fall in sector 0.
  const int sector = static_cast<int>(std::floor(sixths)) % 6;
  // Within a sector one channel stays at v, one at p, and the third rises as t or falls as q. A
  // hue of 1/12 at full saturation and value has sector 0 and f = 0.5, so p = 0 and t = 0.5,
  // giving (1, 0.5, 0).
  const float f = sixths - std::floor(sixths);
  const float p = v * (1 - s);
  const float q = v * (1 - f * s);
  const float t = v * (1 - (1 - f) * s);
  switch (sector) {
    case 0:
      return {v, t, p, alpha};
    case 1:
      return {q, v, p, alpha};
    case 2:
      return {p, v, t, alpha};
    case 3:
      return {p, q, v, alpha};
    case 4:
      return {t, p, v, alpha};
    default:
      return {v, p, q, alpha};
  }
}

// --- The picker ---

void FlexibleColorPicker::setColor(Color color) {
  Hsv hsv = hsv_;
  // A pick computes color_ with this same call, so passing color() back compares equal and
  // rounding cannot shift the pointers. Alpha is not compared, so a change of alpha alone also
  // leaves the hue, saturation and value as they are.
  const Color shown = fromHsv(hsv_, color.a);
  // The colour already held keeps its hue and saturation exactly; a grey
  // keeps the hue, and black the hue and saturation, it was given before.
  if (color.r != shown.r || color.g != shown.g || color.b != shown.b) {
    // With (0.6, 1, 1) held, the grey (0.5, 0.5, 0.5) gives (0.6, 0, 0.5): raising the saturation
    // afterwards brings back the old hue instead of red.
    const Hsv given = toHsv(color);
    hsv.v = given.v;
    if (given.v > 0) hsv.s = given.s;
    if (given.s > 0 && given.v > 0) hsv.h = given.h;
  }
  hsv_ = hsv;
  // The given colour is stored as it came, not rebuilt from the Hsv, so color() returns it without
  // rounding.
  color_ = color;
  pointerHsv_ = hsv_;
  placePointers(pointerHsv_);
  repaintCells();
  if (swatch) swatch->color = color_;
  // Comes last, so listeners find the picker already up to date. It is also raised when the colour
  // has not changed.
  onColorChange.invoke(color_);
}

void FlexibleColorPicker::SetColor(Color color) { setColor(color); }

// Moves the pointers without choosing a colour: hsv_, color_ and the swatch stay, and no listener
// is called. The next pick starts from this position, so the channels it does not touch come from
// here.
void FlexibleColorPicker::SetPointerFocusColors(Color color) {
  pointerHsv_ = toHsv(color);
  placePointers(pointerHsv_);
}

// The colour stays the same, but its channels now lie on other axes, so pointers and cells both
// have to be redone.
void FlexibleColorPicker::setMode(MainPickingMode mode) {
  mode_ = mode;
  placePointers(pointerHsv_);
  repaintCells();
}

void FlexibleColorPicker::pickOnField(Vec2 normalized) {
  // update drops a drag while this flag is down, so each pick raises it to keep its own drag
  // alive.
  CanChangeColor = true;
  VidWithoutTapColor = true;
  const Axes axes = axesOf(mode_);
  // Starts from the pointers' channels, so the one on the bar is kept: in SV mode a press at
  // (0.25, 0.5) sets saturation 0.25 and value 0.5 and leaves the hue.
  Hsv hsv = pointerHsv_;
  channel(hsv, axes.fieldX) = clamp01(normalized.x);
  channel(hsv, axes.fieldY) = clamp01(normalized.y);
  apply(hsv, true);
}

void FlexibleColorPicker::pickOnBar(float normalized) {
  CanChangeColor = true;
  VidWithoutTapColor = true;
  Hsv hsv = pointerHsv_;
  channel(hsv, axesOf(mode_).bar) = clamp01(normalized);
  apply(hsv, true);
}

void FlexibleColorPicker::apply(Hsv hsv, bool notify) {
  hsv_ = hsv;
  pointerHsv_ = hsv;
  // No part of the picker edits alpha, so it is carried over from the current colour.
  color_ = fromHsv(hsv_, color_.a);
  placePointers(pointerHsv_);
  repaintCells();
  if (swatch) swatch->color = color_;
  if (notify) onColorChange.invoke(color_);
}

void FlexibleColorPicker::placePointers(Hsv hsv) {
  const Axes axes = axesOf(mode_);
  if (field && fieldPointer) {
    // The place is computed from the part's current screen rectangle: a channel of 0.25 on a field
    // starting at x = 100 and 200 wide lands at x = 150.
    const engine::Rect r = field->screenRect();
    const Vec2 at{r.min.x + r.size.x * channel(hsv, axes.fieldX),
                  r.min.y + r.size.y * channel(hsv, axes.fieldY)};
    centreAt(*fieldPointer, at);
  }
  if (bar && barPointer) {
    const engine::Rect r = bar->screenRect();
    centreAt(*barPointer, {r.center().x, r.min.y + r.size.y * channel(hsv, axes.bar)});
  }
}

void FlexibleColorPicker::repaintCells() {
  const Axes axes = axesOf(mode_);
  for (int row = 0; row < kFieldCells; ++row) {
    for (int column = 0; column < kFieldCells; ++column) {
      // Cells are stored row by row from the bottom-left, the order in which buildColorPicker
      // places them. Changing one side alone would scramble the gradient.
      engine::Image* cell = fieldCells[static_cast<std::size_t>(row * kFieldCells + column)].get();
      if (!cell) continue;
      Hsv at = pointerHsv_;
      // Each cell shows the colour at its centre, hence the half. The channel not on the field
      // comes from the pointers, so moving the bar repaints the whole field.
      channel(at, axes.fieldX) = (static_cast<float>(column) + 0.5f) / kFieldCells;
      channel(at, axes.fieldY) = (static_cast<float>(row) + 0.5f) / kFieldCells;
      cell->color = fromHsv(at);
    }
  }
  for (int i = 0; i < kBarCells; ++i) {
    engine::Image* cell = barCells[static_cast<std::size_t>(i)].get();
    if (!cell) continue;
    Hsv at = pointerHsv_;
    channel(at, axes.bar) = (static_cast<float>(i) + 0.5f) / kBarCells;
    cell->color = fromHsv(at);
  }
}

// Only redraws from the held state and calls no listener, which lets buildColorPicker call it
// directly.
void FlexibleColorPicker::start() {
  placePointers(pointerHsv_);
  repaintCells();
  if (swatch) swatch->color = color_;
}

void FlexibleColorPicker::update() {
  // A caller that clears the flag mid-drag ends the drag too.
  if (drag_ != Drag::None) {
    if (CanChangeColor) {
      followDrag();
    } else {
      drag_ = Drag::None;
    }
  }
  // Tested again because the drag may have just ended, so a press that began in this same frame is
  // not lost. A finger still held from a cancelled drag cannot restart it, since only a touch in
  // its Began phase is taken.
  if (drag_ == Drag::None) beginDragOnPicker();
}

void FlexibleColorPicker::followDrag() {
  const engine::Input& in = engine().input();
  for (int i = 0; i < in.touchCount(); ++i) {
    const engine::Touch& touch = in.touch(i);
    if (touch.fingerId != dragFinger_) continue;
    // The old drag is dropped here, and update then tests this press as a fresh one, which may
    // land on another part or off the picker.
    if (touch.phase == engine::TouchPhase::Began) break;  // a new press of the same finger
    // A resting finger picks nothing, so listeners are not called every frame and a colour set
    // from code in the meantime is not overwritten. The final position is still picked before an
    // ended touch closes the drag.
    if (!(touch.position == lastDragPoint_)) pickAt(drag_, touch.position);
    if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) {
      break;
    }
    return;
  }
  // Also reached when the finger is no longer among the touches, so a missed end cannot leave the
  // drag hanging.
  drag_ = Drag::None;
}

// The first new touch that lands on the field or the bar takes the drag, and touches elsewhere are
// passed over. Further fingers are ignored until it ends, because update calls this only without a
// drag.
void FlexibleColorPicker::beginDragOnPicker() {
  const engine::Input& in = engine().input();
  for (int i = 0; i < in.touchCount(); ++i) {
    const engine::Touch& touch = in.touch(i);
    if (touch.phase != engine::TouchPhase::Began) continue;
    const Drag part = partAt(touch.position);
    if (part == Drag::None) continue;
    drag_ = part;
    dragFinger_ = touch.fingerId;
    pickAt(part, touch.position);
    return;
  }
}

FlexibleColorPicker::Drag FlexibleColorPicker::partAt(Vec2 screenPoint) const {
  // Only the graphic the raycast reports counts, so a press on something else lying over the
  // picker does not start a drag.
  const engine::Graphic* hit = engine::raycastUi(engine(), screenPoint);
  if (!hit) return Drag::None;
  const GameObject& object = hit->gameObject();
  if (isSelfOrBelow(object, field.get()) || isSelfOrBelow(object, fieldPointer.get())) {
    return Drag::Field;
  }
  if (isSelfOrBelow(object, bar.get()) || isSelfOrBelow(object, barPointer.get())) {
    return Drag::Bar;
  }
  return Drag::None;
}

// The part was fixed when the press began, so a finger sliding from the field across the bar goes
// on picking on the field.
void FlexibleColorPicker::pickAt(Drag part, Vec2 screenPoint) {
  lastDragPoint_ = screenPoint;
  if (part == Drag::Field && field) {
    pickOnField(normalizedOn(*field, screenPoint));
  } else if (part == Drag::Bar && bar) {
    pickOnBar(normalizedOn(*bar, screenPoint).y);
  }
}

// --- Building one ---

namespace {

engine::RectTransform& addRect(GameObject& object, Vec2 position, Vec2 size) {
  auto& rect = object.addComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  return rect;
}

engine::Image& addImage(GameObject& object, Color color, bool raycastTarget) {
  auto& image = object.addComponent<engine::Image>();
  image.color = color;
  image.raycastTarget = raycastTarget;
  return image;
}

constexpr Color kPanelColor{0.08f, 0.09f, 0.11f, 0.92f};
constexpr Color kWellColor{0.02f, 0.02f, 0.03f, 1};
constexpr Color kOutlineColor{0.05f, 0.05f, 0.06f, 1};

// A pointer: a dark outline with a white inside, never in the way of presses.
engine::RectTransform& makePointer(GameObject& parent, std::string name, Vec2 size) {
  GameObject& pointer = parent.createChild(std::move(name));
  auto& rect = addRect(pointer, {}, size);
  addImage(pointer, kOutlineColor, false);
  GameObject& inner = pointer.createChild("Inner");
  // Leaves 4 units of outline on each side, and at least 2 units of white: the bar's pointer, 12
  // high, gets an inside 4 high.
  addRect(inner, {}, {std::max(size.x - 8, 2.0f), std::max(size.y - 8, 2.0f)});
  addImage(inner, Color::white(), false);
  return rect;
}

}  // namespace

// Positions are offsets from the panel's centre. The picker is a component of the new panel, so
// the returned reference is good only as long as that object lives.
FlexibleColorPicker& buildColorPicker(GameObject& parent, std::string name, Vec2 position,
                                      Vec2 size) {
  GameObject& panel = parent.createChild(std::move(name));
  addRect(panel, position, size);
  addImage(panel, kPanelColor, true);  // presses on the frame stop here

  // Left to right: the square field, the bar, the swatch in what is left.
  const float pad = std::max(std::min(size.x, size.y) * 0.06f, 4.0f);
  // The field is limited by the height or by 70% of the width left after the padding. A 400 by 200
  // panel has pad 12, so side is the smaller of 176 and 254.8, barWidth is 21.12 and left is -188.
  // The lower limits keep every part at a positive size in a tiny panel.
  const float side = std::max(std::min(size.y - 2 * pad, (size.x - 3 * pad) * 0.7f), 8.0f);
  const float barWidth = std::max(side * 0.12f, 8.0f);
  const float left = -size.x * 0.5f + pad;

  // The field and the bar take the presses on their own images; their cells
  // only show the gradient and let presses through to them.
  GameObject& fieldObject = panel.createChild("Field");
  auto& field = addRect(fieldObject, {left + side * 0.5f, 0}, {side, side});
  addImage(fieldObject, kWellColor, true);
  const float cell = side / FlexibleColorPicker::kFieldCells;

  GameObject& barObject = panel.createChild("Bar");
  auto& bar = addRect(barObject, {left + side + pad + barWidth * 0.5f, 0}, {barWidth, side});
  addImage(barObject, kWellColor, true);
  const float barCell = side / FlexibleColorPicker::kBarCells;

  auto& picker = panel.addComponent<FlexibleColorPicker>();
  picker.field = field;
  picker.bar = bar;
  for (int row = 0; row < FlexibleColorPicker::kFieldCells; ++row) {
    for (int column = 0; column < FlexibleColorPicker::kFieldCells; ++column) {
      // The same numbering as in repaintCells, with row 0 at the bottom.
      const int index = row * FlexibleColorPicker::kFieldCells + column;
      GameObject& cellObject = fieldObject.createChild("Cell" + std::to_string(index));
      addRect(cellObject,
              {-side * 0.5f + (static_cast<float>(column) + 0.5f) * cell,
               -side * 0.5f + (static_cast<float>(row) + 0.5f) * cell},
              {cell, cell});
      picker.fieldCells[static_cast<std::size_t>(index)] =
          addImage(cellObject, Color::white(), false);
    }
  }
  for (int i = 0; i < FlexibleColorPicker::kBarCells; ++i) {
    GameObject& cellObject = barObject.createChild("Cell" + std::to_string(i));
    addRect(cellObject, {0, -side * 0.5f + (static_cast<float>(i) + 0.5f) * barCell},
            {barWidth, barCell});
    picker.barCells[static_cast<std::size_t>(i)] = addImage(cellObject, Color::white(), false);
  }

  // The pointers come after the field and the bar, so they are drawn on top.
  const float pointerSide = std::max(cell * 0.9f, 12.0f);
  picker.fieldPointer = makePointer(panel, "FieldPointer", {pointerSide, pointerSide});
  picker.barPointer = makePointer(panel, "BarPointer", {barWidth + 12, 12});

  const float swatchLeft = left + side + pad + barWidth + pad;
  // In the 400 by 200 example the swatch starts at 33.12, leaving 154.88 to the right padding, so
  // 40% of the side, 70.4, decides.
  const float swatchSide = std::max(std::min(size.x * 0.5f - pad - swatchLeft, side * 0.4f), 8.0f);
  GameObject& swatchObject = panel.createChild("Swatch");
  // The vertical offset lines the swatch's top edge up with that of the field.
  addRect(swatchObject, {swatchLeft + swatchSide * 0.5f, side * 0.5f - swatchSide * 0.5f},
          {swatchSide, swatchSide});
  picker.swatch = addImage(swatchObject, picker.color(), false);

  // The pointers, the cells and the swatch show the colour from the start.
  picker.start();
  return picker;
}

// --- Persistence ---

void FCP_Persistence::onEnable() {
  // Without a name there is nothing to restore, and nothing it may store later.
  if (saveName.empty()) return;
  // Set before the checks below, so a first showing with nothing stored yet still lets onDisable
  // save the colour.
  shown_ = true;
  auto* picker = gameObject().getComponent<FlexibleColorPicker>();
  if (!picker) {
    engine::log::warning("colour picker persistence on " + gameObject().path() +
                         " has no FlexibleColorPicker on its object; nothing restored");
    return;
  }
  engine::PreferenceStore& prefs = engine().prefs();
  if (!prefs.hasKey(key())) return;
  const std::string stored = prefs.getString(key());
  const auto color = engine::parseHtmlColor(stored);
  if (!color) {
    engine::log::warning("colour picker on " + gameObject().path() + ": preference '" + key() +
                         "' holds '" + stored + "', which is no colour; the colour stays");
    return;
  }
  // Goes through SetColor, so listeners receive the restored colour like any other change.
  picker->SetColor(*color);
}

void FCP_Persistence::onDisable() {
  // A picker hidden before it was ever shown under its name holds no colour of
  // the player's: storing it would overwrite the paint saved under the key.
  if (!shown_) return;
  const auto* picker = gameObject().getComponent<FlexibleColorPicker>();
  if (!picker) {
    engine::log::warning("colour picker persistence on " + gameObject().path() +
                         " has no FlexibleColorPicker on its object; nothing stored");
    return;
  }
  // Written once on hiding rather than on every pick, which would write throughout a drag. This
  // also replaces a stored text that onEnable could not read.
  engine().prefs().setString(key(), engine::toHtmlStringRGBA(picker->color()));
}

}  // namespace kits
