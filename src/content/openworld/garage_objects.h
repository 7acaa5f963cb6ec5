#pragma once
// The garage's objects in the gameplay scene (the open world uses them; in
// the other modes they stay idle):
//   RandomCarManager   the random-vehicle offer, its button Canvas/Buttons/RandomCar
//   Garage             GarageHandler: the in-scene garage, opened by
//                      Canvas/Buttons/Garage/Cars, with
//     GarageRoom       a room far off the map: a turntable with one model per
//                      vehicle (GarageCar) and its own camera (GarageShowroom
//                      shows the selected one)
//     GarageCanvas     the garage's title, the vehicle's name and its buttons
//     GarageLoading    the loading overlay while the garage opens and closes
// and ObjectsToHandleWhenGoingToGarage on the garage button, which also
// hides the driving controls and the chase camera before the vehicle
// selection is loaded over the drive.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_templates.h"
#include "openworld/garage_handler.h"

namespace content {

// Shows the model of the garage's selected vehicle, with its name, and turns
// the turntable slowly (game time).
class GarageShowroom : public engine::Behaviour<GarageShowroom> {
 public:
  float degreesPerSecond = 12;
  engine::Ref<game::GarageHandler> garage;
  engine::Ref<engine::GameObject> turntable;
  std::vector<engine::Ref<engine::GameObject>> models;  // by vehicle index
  engine::Ref<engine::Text> nameText;
  std::vector<std::string> names;  // by vehicle index

  void update() override;
};

// Far enough off the map that nothing of it is seen from the room.
inline constexpr engine::Vec3 kGarageRoomPosition{6000, 0, 6000};

void buildGarageObjects(engine::Scene& scene, game::VKT_GameController& controller,
                        const std::vector<kits::VehicleDefinition>& vehicles);

}  // namespace content
