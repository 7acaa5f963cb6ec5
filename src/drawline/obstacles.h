#pragma once
// The moving parts of a draw-line course. A MovingObstacle is a kinematic
// body that slides back and forth; a FallingObstacle is held in place until
// a car touches it or passes `dropAtX`, then falls `delay` seconds later.

#include "engine/math.h"
#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Collider2D;
}

namespace drawline {

class MovingObstacle : public engine::Behaviour<MovingObstacle> {
 public:
  engine::Vec2 travel{0, 2};  // world units from its start to the far end
  float period = 4;           // seconds of game time there and back
  float phase = 0;            // 0..1 of a period at the start

  void start() override;
  void fixedUpdate() override;

 private:
  engine::Vec3 origin_;
  double startedAt_ = 0;
};

class FallingObstacle : public engine::Behaviour<FallingObstacle> {
 public:
  float delay = 0.3f;  // seconds of game time
  bool hasDropX = false;
  float dropAtX = 0;
  bool dropped = false;

  FallingObstacle();
  void fixedUpdate() override;
  void onCollisionEnter2D(engine::Collider2D& other) override;
  // Lets the body fall.
  void Drop();

 private:
  void arm();
  bool armed_ = false;
};

}  // namespace drawline
