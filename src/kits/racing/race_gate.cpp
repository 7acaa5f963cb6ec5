/*
 * Assembles the gate from three primitive shapes under one root object. The parts are placed in
 * the root's local space, with the ground at y 0 midway between the posts, so moving or turning
 * the root carries the whole gate.
 */
#include "kits/racing/race_gate.h"

#include <algorithm>
#include <cmath>

#include "engine/color.h"
#include "engine/render.h"

namespace kits {

namespace {

constexpr engine::Color kPostColor{0.95f, 0.95f, 0.95f, 1};
constexpr engine::Color kBannerColor{1.0f, 0.55f, 0.1f, 1};

void shape(engine::GameObject& parent, const char* name, engine::PrimitiveShape kind,
           engine::Vec3 at, engine::Vec3 size, engine::Color color) {
  engine::GameObject& part = parent.createChild(name);
  part.transform().setLocalPosition(at);
  auto& renderer = part.addComponent<engine::MeshRenderer>();
  renderer.shape = kind;
  renderer.size = size;
  renderer.material.name = name;
  renderer.material.color = color;
  renderer.material.unlit = true;
}

}  // namespace

engine::GameObject& buildCheckpointGate(engine::GameObject& parent, float width, float height) {
  // Sizes of 1 or less, NaN and infinity fall back to the defaults: a width of 0.5 becomes 14, not
  // 1.
  width = std::isfinite(width) && width > 1 ? width : 14;
  height = std::isfinite(height) && height > 1 ? height : 5;
  engine::GameObject& gate = parent.createChild("CheckpointGate");
  const float half = width / 2;
  shape(gate, "LeftPost", engine::PrimitiveShape::Cylinder, {-half, height / 2, 0},
        {0.4f, height, 0.4f}, kPostColor);
  shape(gate, "RightPost", engine::PrimitiveShape::Cylinder, {half, height / 2, 0},
        {0.4f, height, 0.4f}, kPostColor);
  // Lowered by half its own height, so at height 5 it is centred at 4.5 and its top is level with
  // the posts.
  shape(gate, "Banner", engine::PrimitiveShape::Box, {0, height - 0.5f, 0}, {width, 1, 0.2f},
        kBannerColor);
  gate.setActive(false);
  return gate;
}

}  // namespace kits
