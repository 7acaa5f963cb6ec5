#pragma once
// The open world: its own scene "OpenWorld_OffRoad" is loaded over the
// gameplay scene and its manager runs the rules (missions, their timers,
// fuel). This part spawns the vehicle at one of openWorldSpawnPoints (or where
// it was left before the garage), held kinematic until the manager releases
// it, and serves the HUD's offers that only the open world has.

#include "gameplay/modes/mode_part.h"

namespace game {

class OpenWorldMode : public ModePart {
 public:
  using ModePart::ModePart;

  CurrentMode mode() const override { return CurrentMode::OpenWorld; }
  engine::Routine Init() override;
  std::optional<SpawnPlace> spawnPlace() override;
  const std::vector<const engine::GameObject*>& vehicles() const override;
  const char* vehiclesName() const override { return "openWorldPlayers"; }
  void placed() override;
  void tuneVehicle(kits::VehicleController* vehicle, kits::ChaseCamera* camera) override;
  bool timed() const override { return false; }
  bool offersUnlimitedTime(float /*secondsLeft*/) const override { return true; }
  void timerStopped() override;
  bool offersDoubleTime() const override { return true; }
  void doubleTimeRewarded() override;
  void loadsLost() override;
  void retry() override;
  void showPausePanel(bool shown) override;
  void afterReset() override;
  engine::GameObject* repositionPoint() override;
  bool offersRepair() const override;
  void nitrousUsed() override;
  bool nitrousReady() const override;
};

}  // namespace game
