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
//
// The vehicle's effects are its own in every mode: while the mud effect is
// shown, its splashes show as long as the vehicle moves faster than
// kSplashSpeed; a crash shows one of the hit effects for a second.

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"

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
  static constexpr const char* kAudioChild = "All Audio Sources";
  static constexpr float kHitSeconds = 1;      // real time a hit's effect shows
  static constexpr float kSplashSpeed = 0.3f;  // km/h: slower, the mud does not splash

  // --- Settings (the vehicle template fills them) ---
  engine::Ref<engine::GameObject> waterParticals;
  engine::Ref<engine::GameObject> mudParticals;
  std::vector<engine::Ref<engine::GameObject>> mudSplashes;
  std::vector<engine::Ref<engine::GameObject>> hitingParticles;

  // --- Run-time state ---
  engine::Ref<kits::VehicleController> carControllerV3;  // taken on the first frame
  engine::Ref<engine::GameObject> AllAudioClips;         // looked up on first use
  float carFuelPercentage = 100;
  bool IsFreeFuel = false;    // the empty-tank offer is shown and not yet answered
  float freeFuelAmount = 10;  // percent of the capacity a small refill gives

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
  // One of hitingParticles, at random, for kHitSeconds (a crash).
  void PlayHitParticals();
  // Shows or hides every sound of the vehicle (its "All Audio Sources").
  void HandleCarSound(bool status);

  kits::VehicleController* vehicle() const;

 private:
  // The open world runs and this is the vehicle in play (not an opponent).
  bool inPlay() const;
  void monitorFuel();
  void followMud();
  engine::Routine hideAfterHit(engine::Ref<engine::GameObject> effect);
};

}  // namespace game
