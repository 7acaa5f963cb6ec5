/*
 * Shifts a material's stripes and converts points between the world plane and reference screen
 * pixels. The two conversions are inverses built on the same half view, so a change to one needs
 * the matching change in the other. They use the camera's position and orthographicSize but not
 * its rotation, and the size must not be zero.
 */
#include "engine/render2d.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace engine {

void Material2D::SetTextureOffset(std::string_view property, Vec2 offset) {
  if (property == "_MainTex") {
    mainTextureOffset = offset;
  } else if (property == "_BaseMap") {
    baseMapOffset = offset;
  } else {
    log::warning("material '" + name + "' has no texture property '" + std::string(property) +
                 "'");
  }
}

namespace {

// Half the view's width and height in world units.
Vec2 halfView(const Camera& camera) {
  // An orthographicSize of 5 at 1920x1080 gives about 8.89 by 5.
  const float aspect = kReferenceScreenSize.x / kReferenceScreenSize.y;
  return {camera.orthographicSize * aspect, camera.orthographicSize};
}

}  // namespace

Vec2 worldToScreen2D(const Camera& camera, Vec2 world) {
  const Vec3 eye = camera.transform().position();
  const Vec2 half = halfView(camera);
  // With the eye at y = 0 and size 5, world y 2.5 lands on pixel 2.5 / 5 * 540 + 540 = 810.
  return {(world.x - eye.x) / half.x * 0.5f * kReferenceScreenSize.x + kReferenceScreenSize.x / 2,
          (world.y - eye.y) / half.y * 0.5f * kReferenceScreenSize.y + kReferenceScreenSize.y / 2};
}

Vec2 screenToWorld2D(const Camera& camera, Vec2 screen) {
  const Vec3 eye = camera.transform().position();
  const Vec2 half = halfView(camera);
  return {eye.x + (screen.x - kReferenceScreenSize.x / 2) / (kReferenceScreenSize.x / 2) * half.x,
          eye.y + (screen.y - kReferenceScreenSize.y / 2) / (kReferenceScreenSize.y / 2) * half.y};
}

}  // namespace engine
