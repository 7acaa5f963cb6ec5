/*
 * Draws a camera's view into a texture on request. Each snapshot gets a new texture, held by a
 * shared pointer until the next one replaces it.
 */
#include "gameplay/snapshot_camera.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace game {

SnapshotCamera::SnapshotCamera() {
  registerOperation("TakeSnapshot", &SnapshotCamera::TakeSnapshot);
}

void SnapshotCamera::TakeSnapshot() {
  engine::Camera* camera = snapCam.get();
  if (!camera) {
    engine::log::warning("snapshot camera '" + gameObject().path() + "' has no snapCam");
    return;
  }
  if (!camera->enabled()) return;
  auto picture = std::make_shared<engine::RenderTexture>();
  picture->name = gameObject().path() + "/Snapshot";
  picture->width = resWidth;
  picture->height = resHeight;
  camera->targetTexture = picture;
  camera->render();
  // Published after the render, so activeTarget does not hand out an undrawn picture.
  activeTarget_ = std::move(picture);
}

}  // namespace game
