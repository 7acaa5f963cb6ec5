/*
 * Builds and checks triangle meshes, counts the pictures a camera draws into its texture, and
 * picks the camera the screen shows. The add methods append a colour with each corner but no
 * normal, so a mesh stays valid only if its earlier positions had colours too and it carries no
 * normals.
 */
#include "engine/render.h"

#include <utility>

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

void MeshData::addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Color color) {
  // The sum of both halves' cross products, twice the area for a flat quad: a unit square gives
  // length 2.
  const Vec3 face = Vec3::cross(b - a, c - a) + Vec3::cross(c - a, d - a);
  if (face.length() < 1e-6f) return;
  // Swapping b and d reverses the winding but keeps the a-c diagonal that both halves share.
  if (Vec3::dot(face, outward) < 0) std::swap(b, d);
  const auto first = static_cast<std::uint32_t>(positions.size());
  for (Vec3 corner : {a, b, c, d}) {
    positions.push_back(corner);
    colors.push_back(color);
  }
  if (Vec3::cross(b - a, c - a).length() > 1e-9f)
    indices.insert(indices.end(), {first, first + 1, first + 2});
  if (Vec3::cross(c - a, d - a).length() > 1e-9f)
    indices.insert(indices.end(), {first, first + 2, first + 3});
}

void MeshData::addTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Color color) {
  if (Vec3::dot(Vec3::cross(b - a, c - a), outward) < 0) std::swap(b, c);
  const auto first = static_cast<std::uint32_t>(positions.size());
  for (Vec3 corner : {a, b, c}) {
    positions.push_back(corner);
    colors.push_back(color);
  }
  indices.insert(indices.end(), {first, first + 1, first + 2});
}

void Camera::render() {
  if (targetTexture) ++targetTexture->renderCount;
}

Camera* Camera::main(const Engine& engine) {
  Camera* best = nullptr;
  for (Camera* camera : engine.renderRegistry().cameras()) {
    if (!camera->isActiveAndEnabled() || camera->targetTexture) continue;
    // The registry lists cameras in joining order, so a depth tie needs drawsBefore() to follow
    // the hierarchy.
    if (!best || camera->depth > best->depth ||
        (camera->depth == best->depth && engine.drawsBefore(*camera, *best))) {
      best = camera;
    }
  }
  return best;
}

}  // namespace engine
