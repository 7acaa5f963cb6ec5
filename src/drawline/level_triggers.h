#pragma once
// The draw-line level's trigger zones: the finish flag, the failure zones
// (spikes, water, falls) and the inert dead zone. Each acts on a collider
// whose rigid body is tagged "Player", and acts once.

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Collider2D;
}

namespace drawline {

class Drawline_GamePlay;

// True when `collider` moves with a body whose object is tagged "Player".
bool isPlayerCollider(const engine::Collider2D& collider);

class Finish : public engine::Behaviour<Finish> {
 public:
  static constexpr double kCompleteDelay = 1;  // seconds of game time

  engine::Ref<engine::GameObject> particles;
  engine::Ref<engine::GameObject> finishFlag;
  engine::Ref<engine::GameObject> mileStoneFlag;
  bool flag = false;

  Finish();
  void start() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  // Starts the level controller's completion.
  void LevelComplete();
};

class DrawLineFailed : public engine::Behaviour<DrawLineFailed> {
 public:
  static constexpr double kFailDelay = 0.1;  // seconds of game time

  bool failed = false;

  DrawLineFailed();
  void onTriggerEnter2D(engine::Collider2D& other) override;
  // Starts the level controller's failure, when there is a controller.
  void Levelfailed();
};

// Marks a zone of the level for the designers; it does nothing.
class DeadTrigger : public engine::Behaviour<DeadTrigger> {
 public:
  engine::Ref<Drawline_GamePlay> manager;
};

}  // namespace drawline
