#pragma once
// Vehicle paint as the menus and the garage keep it. Each vehicle has one
// body material slot that carries its paint, and one preference key that
// holds a custom paint as "#RRGGBBAA" (written by the colour picker's
// persistence under "FCP_sc_" + its save name). The paint flags of the
// progress record (SaveData::paintReset) say which vehicles wear their
// factory colour instead.

#include <array>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/render.h"
#include "engine/storage/prefs.h"

namespace menus {

struct PaintEntry {
  int bodySlot;          // material slot of the body renderer that carries the paint
  const char* saveName;  // the colour picker's save name
  const char* key;       // "FCP_sc_" + saveName
};

inline constexpr int kPaintedVehicles = 12;

inline constexpr std::array<PaintEntry, kPaintedVehicles> kPaintTable = {{
    {3, "FCPExamplePrimarya", "FCP_sc_FCPExamplePrimarya"},
    {0, "FCPExamplePrimaryb", "FCP_sc_FCPExamplePrimaryb"},
    {1, "FCPExamplePrimaryc", "FCP_sc_FCPExamplePrimaryc"},
    {0, "FCPExamplePrimaryd", "FCP_sc_FCPExamplePrimaryd"},
    {2, "FCPExamplePrimarye", "FCP_sc_FCPExamplePrimarye"},
    {0, "FCPExamplePrimaryf", "FCP_sc_FCPExamplePrimaryf"},
    {0, "FCPExamplePrimaryg", "FCP_sc_FCPExamplePrimaryg"},
    {0, "FCPExamplePrimaryh", "FCP_sc_FCPExamplePrimaryh"},
    {1, "FCPExamplePrimaryi", "FCP_sc_FCPExamplePrimaryi"},
    {0, "FCPExamplePrimaryj", "FCP_sc_FCPExamplePrimaryj"},
    {3, "FCPExamplePrimaryk", "FCP_sc_FCPExamplePrimaryk"},
    {2, "FCPExamplePrimaryl", "FCP_sc_FCPExamplePrimaryl"},
}};

// The paint entry of a vehicle index; nullptr outside 0..11.
const PaintEntry* paintEntry(int vehicleIndex);

// A vehicle model's body renderer: numbered material slots, each the material
// of one part of the model (the shapes draw one material each).
class BodyRenderer : public engine::Behaviour<BodyRenderer> {
 public:
  std::vector<engine::Ref<engine::MeshRenderer>> slots;

  // The material in `slot`, or nullptr when there is none there.
  engine::Material* material(int slot) const;
  // Sets the colour of the material in `slot`; false when there is none.
  bool setColor(int slot, engine::Color color);
};

// Sets the material in `materialIndex` of `mesh` to the colour stored under
// `pref` when that text is an HTML colour ("#" and six or eight hexadecimal
// digits) and the slot holds a material; otherwise leaves it unchanged.
// Returns whether it painted.
bool AssignColor(BodyRenderer* mesh, int materialIndex, const std::string& pref,
                 const engine::PreferenceStore& prefs);

}  // namespace menus
