#pragma once
// The open world's part of a vehicle: the fuel monitor and the refills, and
// the end point of a challenge. On every vehicle template; it does nothing
// while no open-world manager lives.
//
// Every frame while a manager exists and the vehicle kit's fuel consumption
// is on, the tank level in percent goes to the fuel gauge; between 5 % and
// 30 % the warning is shown (once; it stays until a refill or the empty
// tank), and below 1 % the empty-tank offer is shown once per emptying.
// The kit itself drains the tank; this component only reads and refills it.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace engine {
class Collider;
}

namespace kits {
class VehicleController;
}

namespace game {

class CarHandler : public engine::Behaviour<CarHandler> {
 public:
  static constexpr float kWarningBelow = 30;  // percent
  static constexpr float kWarningFrom = 5;    // percent
  static constexpr float kEmptyBelow = 1;     // percent
  static constexpr const char* kCompleteTag = "ChallangeComplete";
  static constexpr int kHitParticles = 3;  // Effects/Hit0..Hit2
  static constexpr float kHitSeconds = 1;  // game time a hit's sparks show

  CarHandler();

  float carFuelPercentage = 100;
  bool IsFreeFuel = false;     // the empty-tank offer is shown and not yet answered
  float freeFuelAmount = 10;   // percent of the capacity a small refill gives

  void onEnable() override;
  void start() override;
  void update() override;
  void onTriggerEnter(engine::Collider& other) override;

  // A full tank, the fuel flowing and the engine running.
  void RefillFuel();
  // freeFuelAmount percent of the capacity more (the kit clamps on its next step).
  void GiveLittleFuel();
  // Hides the vehicle's water and mud spray.
  void HideWaterAndMud();
  // One of the hit sparks, at random, for kHitSeconds.
  void ShowHitParticle();
  void HideHitParticles();

  kits::VehicleController* vehicle() const;

 private:
  // The open world runs and this is the vehicle in play (not an opponent).
  bool inPlay() const;
};

}  // namespace game
