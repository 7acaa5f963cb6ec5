#pragma once
// The twelve vehicles (index 0..11, the vehicle index of the progress record
// and the menus) as data, and the object templates built from it.
//
// The data file (assets/vehicles/vehicles.json) holds {"vehicles": [...]},
// one entry per vehicle in index order; every field is checked on load. A
// field that is missing, of the wrong type or out of range is logged with
// the file, the entry and the field, and takes its safe default; a missing
// or unreadable file or entry gives the built-in vehicle for that index.
//
// A template's children, in this order (the game finds some by position):
//   0 "EndView"           inactive; the view that replaces the chase camera at a level's end
//   1 "Body"              the solid box collider, tagged "Player"
//   2 "Wheels"            FrontLeft, FrontRight, RearLeft, RearRight (models the controller moves)
//   3 "BrakeLights"       its first child "Lights" (inactive) is the lights
//   4 "MudTrigger"        a trigger box around the wheels, tagged "MudTrigger"
//   5 "Effects"           WaterParticles, MudParticles (with MudSplash0/1), Hit0..Hit2, all
//   inactive 6 "NitrousParticles"  inactive (the seventh child) 7 "All Audio Sources" EngineSound,
//   BrakeSound, CrashSound, NitrousSound
// The root carries the rigid body, the VehicleController and the
// VehicleAppearance, and is tagged "Player". Who drives is not part of the
// template: the game puts PlayerVehicleControls on its on-screen controls
// (hiding them then releases the vehicle), an AI or a test fills the input.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "kits/vehicle/driving_conditions.h"
#include "kits/vehicle/vehicle_controller.h"

namespace kits {

// The layer of a vehicle's mud trigger (the box round its wheels that mud
// patches and water react to): a level whose ground never has to be
// overlapped by it keeps the two apart.
inline constexpr int kMudTriggerLayer = 16;

struct VehicleDefinition {
  std::string name = "Scout";
  engine::Vec3 bodySize{1.9f, 1.1f, 4.3f};  // metres: width, height, length
  float mass = 1500;                        // kg
  float maxEngineTorque = 1500;             // N·m
  float maxspeed = 120;                     // km/h
  float steerAngle = 38;                    // degrees at a standstill
  float highspeedsteerAngle = 12;           // degrees at speed
  float highspeedsteerAngleAtspeed = 100;   // km/h
  DriveWheels driveWheels = DriveWheels::All;
  float wheelRadius = 0.42f;         // metres
  float wheelTrack = 1.65f;          // metres between left and right wheel centres
  float wheelBase = 2.7f;            // metres between front and rear axles
  float suspensionDistance = 0.25f;  // metres of travel
  float suspensionSpring = 0;        // N/m per wheel; 0: chosen from the mass
  float suspensionDamper = 0;        // N·s/m per wheel; 0: chosen from the mass
  float fuelTankCapacity = 60;       // litres
  float fuelConsumptionRate = 0.1f;  // litres per second at the highest revolutions
  engine::Color bodyColor{0.8f, 0.1f, 0.1f, 1};
  std::vector<std::string> paintSlots{"Body"};  // parts the player can repaint
};

// The built-in vehicle for an index (what bad or missing data falls back to).
VehicleDefinition builtInVehicle(int index);

// Reads the twelve definitions; never fails (see the top of this file).
std::vector<VehicleDefinition> loadVehicleDefinitions(const std::filesystem::path& file);

// The template of one vehicle; `mode` Stunt makes it a stunt vehicle.
std::unique_ptr<engine::GameObject> createVehicleTemplate(
    const VehicleDefinition& definition, VehicleMode mode = VehicleMode::Road);

// The vehicles by index with their templates, built on first use.
class VehicleCatalog {
 public:
  static constexpr int kVehicleCount = 12;

  explicit VehicleCatalog(std::vector<VehicleDefinition> definitions);
  static VehicleCatalog load(const std::filesystem::path& file);

  int size() const { return static_cast<int>(definitions_.size()); }
  // An index outside 0..11 is logged and reads as vehicle 0.
  const VehicleDefinition& definition(int index) const;
  const engine::GameObject& vehicleTemplate(int index, VehicleMode mode = VehicleMode::Road);

 private:
  int checkedIndex(int index) const;

  std::vector<VehicleDefinition> definitions_;
  std::map<std::pair<int, int>, std::unique_ptr<engine::GameObject>> templates_;
};

}  // namespace kits
