/*
 * Puts parking's own vehicle and camera values on top of the level-scene mode's, and on a loss
 * chooses between a revive offer and the fail sequence.
 */
#include "gameplay/modes/parking_mode.h"

#include "ads/vkt_ads_manager.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/vehicle_controller.h"

namespace game {

const std::vector<Level_Data>* ParkingMode::table() const { return &controller().ParkingLevels; }

void ParkingMode::tuneVehicle(kits::VehicleController* vehicle, kits::ChaseCamera* camera) {
  // The base runs first so that the values below have the last word.
  LevelSceneMode::tuneVehicle(vehicle, camera);
  if (vehicle) {
    vehicle->maxEngineTorque = 500;
    vehicle->maxspeed = 15;
    vehicle->highspeedsteerAngle = 25;
  }
  if (camera) {
    camera->TPSDistance = 6.5f;
    camera->TPSHeight = 2;
  }
}

engine::Routine ParkingMode::Lost() {
  VKT_GameController& c = controller();
  if (VKT_GameController::remoteBool(config::AD_Placeholders::Revive) &&
      ads::VKT_AdsManager::IsRewardedInterstitialAvailable()) {
    // Taking the offer ends this routine, so no fail is scheduled here and the chase camera stays
    // on.
    c.ReviveCountdownPanel();
    co_return;
  }
  c.setChaseCameraActive(false);
  c.showEndView();
  co_await engine::WaitSeconds{4};
  c.startRoutine(c.DelayFail());
}

}  // namespace game
