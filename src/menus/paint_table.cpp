/*
 * Finds a vehicle's paint entry and applies a stored colour to one material slot, answering a bad
 * index, an empty slot or an unreadable colour with nullptr or false.
 */
#include "menus/paint_table.h"

#include <optional>

namespace menus {

const PaintEntry* paintEntry(int vehicleIndex) {
  if (vehicleIndex < 0 || vehicleIndex >= kPaintedVehicles) return nullptr;
  return &kPaintTable[static_cast<std::size_t>(vehicleIndex)];
}

engine::Material* BodyRenderer::material(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
  engine::MeshRenderer* renderer = slots[static_cast<std::size_t>(slot)].get();
  // The pointer leads into the renderer itself, so use it at once and do not keep it beyond the
  // renderer's life.
  return renderer ? &renderer->material : nullptr;
}

bool BodyRenderer::setColor(int slot, engine::Color color) {
  engine::Material* target = material(slot);
  if (!target) return false;
  target->color = color;
  return true;
}

bool AssignColor(BodyRenderer* mesh, int materialIndex, const std::string& pref,
                 const engine::PreferenceStore& prefs) {
  if (!mesh) return false;
  const std::optional<engine::Color> color = engine::parseHtmlColor(prefs.getString(pref));
  if (!color) return false;
  return mesh->setColor(materialIndex, *color);
}

}  // namespace menus
