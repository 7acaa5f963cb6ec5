// The vehicles file (assets/vehicles/vehicles.json). Whatever it holds,
// reading gives the vehicles the game can spawn.

#include <filesystem>

#include "fuzz_support.h"
#include "kits/vehicle/vehicle_templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = [] {
    fuzz::quietLog();
    return fuzz::scratchFolder("vehicles") / "vehicles.json";
  }();
  fuzz::writeInput(file, data, size);
  const auto vehicles = kits::loadVehicleDefinitions(file);
  fuzz::check(!vehicles.empty(), "there is always a vehicle to drive");
  return 0;
}
