#pragma once
// A part of a mission that fails it when the vehicle (a collider tagged
// "Player") hits it or drives into it, unless the mission is already ending.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace game {

class MissionFailTrigger : public engine::Behaviour<MissionFailTrigger> {
 public:
  static constexpr double kHitParticleSeconds = 1;

  engine::Ref<engine::GameObject> m_PlayerCarV3;  // the vehicle in play, taken when enabled

  void onEnable() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  void fail(bool hit);
};

}  // namespace game
