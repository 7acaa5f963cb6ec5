#pragma once
// The coin magnet.
//
//   PlayerMagnetInstance  on the vehicle: whether it has picked up a magnet.
//                         The vehicle's copy registers itself as `instance`
//                         when it wakes; the magnet is off whenever the
//                         component is enabled (a respawned or repositioned
//                         vehicle starts without it) and on after Gotmagnet.
//   CheckMagnet           on a coin: 3 s of game time after it starts it
//                         takes the level controller's vehicle; from then
//                         on, every physics step while the magnet is on, a
//                         coin closer than 20 m moves towards the vehicle by
//                         clamp(20 × 0.02, 0, 1) of the distance.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"

namespace game {

class PlayerMagnetInstance : public engine::Behaviour<PlayerMagnetInstance> {
 public:
  // The current vehicle's; empty once that vehicle is gone.
  static inline engine::EngineRef<PlayerMagnetInstance> instance;

  bool isMagnet = false;

  PlayerMagnetInstance();

  void awake() override;
  void onEnable() override;

  // A magnet was picked up.
  void Gotmagnet();
};

class CheckMagnet : public engine::Behaviour<CheckMagnet> {
 public:
  static constexpr double kStartDelay = 3;  // seconds of game time
  static constexpr float kPullRange = 20;   // metres
  static constexpr float kPullRate = 20;  // share of the distance per second (clamped to 1 a step)

  // Run-time state.
  engine::Ref<engine::GameObject> Player;  // the vehicle the coin flies to
  float dist = 0;                          // metres at the last step
  bool isReady = false;

  CheckMagnet();

  void start() override;
  void fixedUpdate() override;

  // Takes the level controller's current vehicle and becomes ready.
  void GetPlayer();
};

}  // namespace game
