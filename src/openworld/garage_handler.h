#pragma once
// The in-scene garage of the open world: the garage's objects are shown in
// place of the drive, one a frame, with a vehicle index to step through and a
// "try" for a rewarded video that swaps the vehicle in use where it stands
// (SwapVehicleInPlace). Closing the garage brings the drive back, with the
// chosen vehicle when the selection changed. How the garage shows the
// selected vehicle is the garage objects' own business (stepping changes
// only the index).
//
// Buttons use "EnableGarage", "DisableGarage", "NextJeep", "PreviousJeep",
// "WatchVideoToTryJeep", "TryJeep", "DisableObjectsWhenGarageOpens" and
// "EnableObjectsWhenGarageCloses". Waits are in game time.

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace game {

class GarageHandler : public engine::Behaviour<GarageHandler> {
 public:
  static constexpr float kOpeningSeconds = 3;  // the loading overlay stays while the garage opens
  static constexpr int kVehicles = 12;         // when no progress record says otherwise

  // --- Settings (scene data) ---
  engine::Ref<engine::GameObject> Loading;
  std::vector<engine::Ref<engine::GameObject>> ObjectsToDisableInOrder;
  std::vector<engine::Ref<engine::GameObject>> ObjectsToEnableInOrder;
  std::vector<engine::Ref<engine::GameObject>> GarageObjects;
  // The button that opens the garage: hidden outside the open world, where
  // the garage refuses to open (no vehicle registry takes a new vehicle over).
  engine::Ref<engine::GameObject> openButton;

  // --- Run-time state ---
  int currentJeepIndex = 0;   // the vehicle in use when the garage opened
  int selectedJeepIndex = 0;  // the one chosen in the garage
  engine::Ref<engine::GameObject> currentJeepRCC;

  GarageHandler();

  void start() override;

  void EnableGarage();
  void DisableGarage();
  void NextJeep();
  void PreviousJeep();
  void WatchVideoToTryJeep();
  void TryJeep();
  // Hide ObjectsToDisableInOrder / show ObjectsToEnableInOrder, one a frame.
  void DisableObjectsWhenGarageOpens();
  void EnableObjectsWhenGarageCloses();

  // The garage is open or opening (from EnableGarage until DisableGarage starts).
  bool isOpen() const { return open_; }
  // Vehicles to step through: the progress record's, else kVehicles.
  int vehicleCount() const;

  engine::Routine OpenRoutine();
  engine::Routine CloseRoutine();

 private:
  static bool inOpenWorld();
  // False when the swap is refused (see SwapVehicleInPlace).
  bool SpawnNewJeep();
  engine::Routine oneAFrame(std::vector<engine::Ref<engine::GameObject>> objects, bool active);

  bool open_ = false;
  bool minimapShown_ = false;  // the corner map was shown when the garage opened
  engine::RoutineHandle step_;
};

}  // namespace game
