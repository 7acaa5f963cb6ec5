#include "engine/render.h"

#include "engine/engine.h"

namespace engine {

bool MeshData::valid() const {
  if (!normals.empty() && normals.size() != positions.size()) return false;
  if (!colors.empty() && colors.size() != positions.size()) return false;
  if (indices.size() % 3 != 0) return false;
  for (std::uint32_t index : indices) {
    if (index >= positions.size()) return false;
  }
  return true;
}

void Camera::render() {
  if (targetTexture) ++targetTexture->renderCount;
}

Camera* Camera::main(const Engine& engine) {
  Camera* best = nullptr;
  for (Camera* camera : engine.findObjectsOfType<Camera>()) {
    if (!camera->isActiveAndEnabled()) continue;
    if (!best || camera->depth > best->depth) best = camera;
  }
  return best;
}

}  // namespace engine
