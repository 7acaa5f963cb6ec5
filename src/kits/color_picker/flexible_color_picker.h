#pragma once
// A hue / saturation / value colour picker for the interface: a square
// picking field for two of the three, a bar beside it for the third, a
// pointer on each, and a swatch that shows the colour picked.
//
// The main picking mode names the field's axes: in HS the field runs hue
// from left to right and saturation from bottom to top, and the bar is the
// value; in VH the field runs value across and hue up, and the bar is the
// saturation; and so on for the six orders.
//
// A press that begins on the field or the bar sets both CanChangeColor and
// VidWithoutTapColor, then dragging picks colours there until the press
// ends. While CanChangeColor is false and no press begins on it, the picker
// does no work in its frame. Callers clear the flags themselves; clearing
// CanChangeColor during a drag ends the drag.
//
// Presses are the engine's touches (any finger; the mouse is finger 0), seen
// in update(). A press is on the picker when the top-most UI under it, as
// engine::raycastUi finds it, is the field or the bar or something under
// them (or a pointer), so UI over the picker blocks it. The drag then
// follows that finger: its position maps onto the part it began on, clamped
// to 0..1, even when it slides off; it ends when the finger lifts. Touch
// positions and rects are both reference screen pixels, and the Transform
// scale of a panel (a tween) plays no part in either, as in every hit test.
//
// The colour is kept as hue, saturation and value, so a grey keeps its hue
// while the saturation is dragged back up; alpha passes through unchanged.

#include <array>
#include <string>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ui.h"

namespace kits {

enum class MainPickingMode { HS, HV, SH, SV, VH, VS };

// Hue 0..1 (red at 0 and 1), saturation 0..1, value 0..1.
struct Hsv {
  float h = 0, s = 0, v = 1;
};
Hsv toHsv(engine::Color color);
engine::Color fromHsv(Hsv hsv, float alpha = 1);

class FlexibleColorPicker : public engine::Behaviour<FlexibleColorPicker> {
 public:
  static constexpr int kFieldCells = 12;  // the field is drawn as kFieldCells x kFieldCells images
  static constexpr int kBarCells = 12;

  // Set true by a press on the picker; cleared only by its users.
  bool CanChangeColor = false;
  bool VidWithoutTapColor = false;

  // The widgets the builder made (see buildColorPicker).
  engine::Ref<engine::RectTransform> field;
  engine::Ref<engine::RectTransform> bar;
  engine::Ref<engine::RectTransform> fieldPointer;
  engine::Ref<engine::RectTransform> barPointer;
  engine::Ref<engine::Image> swatch;
  std::array<engine::Ref<engine::Image>, kFieldCells * kFieldCells>
      fieldCells;                                              // row-major, bottom row first
  std::array<engine::Ref<engine::Image>, kBarCells> barCells;  // bottom first

  // Told of every colour change (setting it, or picking).
  engine::UiEvent<engine::Color> onColorChange;

  engine::Color color() const { return color_; }
  // The colour property: sets it, moves both pointers to it and notifies.
  void setColor(engine::Color color);
  // The same as setColor.
  void SetColor(engine::Color color);
  // Places the pointers where `color` sits, and nothing else: the colour, the
  // swatch and the listeners are left alone.
  void SetPointerFocusColors(engine::Color color);

  MainPickingMode mode() const { return mode_; }
  // Switches the field's axes; the colour stays, the pointers and cells move.
  void setMode(MainPickingMode mode);

  // Picks as a press at a point of the field or the bar, each 0..1 from the
  // bottom-left; for scripts and tests. Sets the flags as a touch does.
  void pickOnField(engine::Vec2 normalized);
  void pickOnBar(float normalized);

  void start() override;
  void update() override;

 private:
  // Where the press that is held began, if it began on the picker.
  enum class Drag { None, Field, Bar };

  void apply(Hsv hsv, bool notify);
  void placePointers(Hsv hsv);
  void repaintCells();

  // Follows the held press: picks where it moved to, ends the drag when it
  // lifts. The press's touch is found by its finger.
  void followDrag();
  // Starts a drag when a touch began this frame on the field or the bar.
  void beginDragOnPicker();
  // Which part of the picker the top-most UI at `screenPoint` belongs to.
  Drag partAt(engine::Vec2 screenPoint) const;
  void pickAt(Drag part, engine::Vec2 screenPoint);

  engine::Color color_ = engine::Color::white();
  Hsv hsv_;
  // Where the pointers stand and what the cells show: the colour, unless
  // SetPointerFocusColors moved them since. A pick changes the axes pressed
  // and keeps the others from here, so it picks what the picker shows.
  Hsv pointerHsv_;
  MainPickingMode mode_ = MainPickingMode::HS;
  Drag drag_ = Drag::None;
  int dragFinger_ = 0;
  engine::Vec2 lastDragPoint_;
};

// Builds a picker under `parent`: a panel named `name` of `size` at
// `position` (centre offset, reference screen units) with the field, the bar,
// their pointers and the swatch, all filled into the component it returns.
// `parent` must be under a Canvas for the picker to be drawn and pressed.
//
//   name          RectTransform, Image (dark backing), FlexibleColorPicker
//     Field       square, on the left; its Image takes the presses
//       Cell0..   kFieldCells^2 Images, row-major from the bottom row
//     Bar         narrow, right of the field; its Image takes the presses
//       Cell0..   kBarCells Images, from the bottom
//     FieldPointer, BarPointer   outlined white marks, drawn over both
//     Swatch      right of the bar, at the top: the colour
//
// The cells, pointers and swatch are not raycast targets, so a press on a
// cell reaches the Field (or Bar) image under it.
FlexibleColorPicker& buildColorPicker(engine::GameObject& parent, std::string name,
                                      engine::Vec2 position, engine::Vec2 size);

// Keeps a picker's colour in the preference store under "FCP_sc_" + saveName
// as "#RRGGBBAA": stored whenever its object is hidden (disabled), restored
// (with SetColor) whenever it is shown (enabled). A stored text that is not
// such a colour is logged and left alone. A picker that was never shown with
// its save name set stores nothing when hidden, so building one (or adding
// this to a shown one before naming it) never overwrites the saved paint.
// Put it on the picker's object.
//
// The engine disables every enabled component before it destroys an object,
// and a scene that is unloaded (a single load of another scene, or the game
// ending) destroys all of its objects, so a picker that is still open when
// the player leaves its scene is stored too. A picker already hidden was
// stored when it was hidden and is not stored again.
// Set saveName before the object is shown: added to a shown object, the
// component is enabled (and reads its key) at once.
class FCP_Persistence : public engine::Behaviour<FCP_Persistence> {
 public:
  static constexpr const char* kKeyPrefix = "FCP_sc_";

  std::string saveName;

  std::string key() const { return kKeyPrefix + saveName; }
  void onEnable() override;
  void onDisable() override;

 private:
  bool shown_ = false;  // shown under its save name at least once
};

}  // namespace kits
