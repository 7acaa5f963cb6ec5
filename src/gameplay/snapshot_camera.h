#pragma once
// The speed camera's photo: TakeSnapshot draws one 1200 × 600 picture with
// snapCam into a new render texture and makes it the active target, which
// the HUD's camera image then shows (the texture's name is what a RawImage
// names). Put it on the speed camera's first child.

#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render.h"

namespace game {

class SnapshotCamera : public engine::Behaviour<SnapshotCamera> {
 public:
  engine::Ref<engine::Camera> snapCam;
  int resWidth = 1200;  // pixels
  int resHeight = 600;

  SnapshotCamera();

  // Only while snapCam is enabled; otherwise nothing changes.
  void TakeSnapshot();

  // The picture the last snapshot drew; empty before the first.
  const std::shared_ptr<engine::RenderTexture>& activeTarget() const { return activeTarget_; }

 private:
  std::shared_ptr<engine::RenderTexture> activeTarget_;
};

}  // namespace game
