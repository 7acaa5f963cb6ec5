#pragma once
// The draw-line cameras: SmoothFollow2D keeps the car at one place of the
// view, CameraManager sizes the orthographic view to the screen's shape.

#include <string>

#include "engine/math.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace drawline {

// On the camera: from the first frame after the object tagged `targetTag`
// is active, it follows it, keeping it at viewport point `position` (0..1
// across and up).
class SmoothFollow2D : public engine::Behaviour<SmoothFollow2D> {
 public:
  engine::Vec3 velocity;  // damping state, world units per second
  engine::Ref<engine::GameObject> target;
  float startDelay = 0.03f;
  std::string targetTag = "Player";
  engine::Vec2 position{0.3f, 0.5f};
  float smoothTime = 0;  // seconds; 0 keeps the target exactly in place

  void start() override;
  void lateUpdate() override;

 private:
  engine::Routine FindTarget();
};

// On the camera: on its first frame the view is made horizontalResolution /
// 100 world units wide whatever the screen's shape.
class CameraManager : public engine::Behaviour<CameraManager> {
 public:
  float horizontalResolution = 1920;
  // The screen's size in pixels; the reference screen unless the scene says otherwise.
  engine::Vec2 screenSize{1920, 1080};

  void start() override;
};

}  // namespace drawline
