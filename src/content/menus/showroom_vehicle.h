#pragma once
// Vehicle models for the menus (no physics, nothing that drives), and the
// numbered body materials that paint goes on, for menu models and the
// vehicles the levels spawn alike.

#include <string>

#include "engine/game_object.h"
#include "kits/vehicle/vehicle_templates.h"
#include "menus/paint_table.h"

namespace content {

// Gives `root` a menus::BodyRenderer with four slots. The slot of the paint
// table for `vehicleIndex` is `body` (the painted shell); the other three are
// trim parts made here under `root` (bumpers, roof rack, side stripes), sized
// from `definition`, so every slot the paint code names holds a material.
menus::BodyRenderer& addBodyRenderer(engine::GameObject& root, engine::MeshRenderer& body,
                                     const kits::VehicleDefinition& definition, int vehicleIndex);

// A menu model of vehicle `vehicleIndex` under `parent`, named `name`,
// standing on its wheels with the origin at ground level: body, cab, tyres
// and the body renderer of addBodyRenderer.
engine::GameObject& buildShowroomVehicle(engine::GameObject& parent, std::string name,
                                         const kits::VehicleDefinition& definition,
                                         int vehicleIndex);

}  // namespace content
