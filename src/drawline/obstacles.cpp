/*
 * Moves course parts in the fixed step, on game time. MovingObstacle works out its position afresh
 * from its start point and elapsed time, so it does not drift. FallingObstacle can be armed by
 * touch or by a car's position; both go through arm(), which schedules Drop once.
 */
#include "drawline/obstacles.h"

#include <cmath>

#include "drawline/level_triggers.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics2d/physics2d.h"

namespace drawline {

void MovingObstacle::start() {
  origin_ = transform().position();
  startedAt_ = engine().clock().fixedTime();
}

void MovingObstacle::fixedUpdate() {
  // A zero, negative or NaN period leaves the obstacle where it is, and avoids dividing by zero.
  if (!(period > 0)) return;
  const double t = engine().clock().fixedTime() - startedAt_;
  // 0 at the start, 1 at the far end, eased at both ends.
  const double turn = 2 * 3.14159265358979 * (t / period + phase);
  // With period 4 and phase 0, t = 1 gives 0.5, t = 2 gives 1 and t = 4 is back at 0.
  const float along = static_cast<float>(0.5 - 0.5 * std::cos(turn));
  transform().setPosition(
      {origin_.x + travel.x * along, origin_.y + travel.y * along, origin_.z});
}

FallingObstacle::FallingObstacle() { registerOperation("Drop", &FallingObstacle::Drop); }

void FallingObstacle::arm() {
  // The first trigger fixes the moment of the fall; later ones do not postpone it.
  if (armed_) return;
  armed_ = true;
  invoke("Drop", delay);
}

void FallingObstacle::fixedUpdate() {
  if (!hasDropX || armed_) return;
  for (engine::GameObject* car : engine().findGameObjectsWithTag("Player")) {
    if (car->activeInHierarchy() && car->transform().position().x >= dropAtX) {
      arm();
      return;
    }
  }
}

void FallingObstacle::onCollisionEnter2D(engine::Collider2D& other) {
  if (isPlayerCollider(other)) arm();
}

void FallingObstacle::Drop() {
  dropped = true;
  if (auto* body = gameObject().getComponent<engine::Rigidbody2D>()) {
    body->setBodyType(engine::RigidbodyType2D::Dynamic);
  }
}

}  // namespace drawline
