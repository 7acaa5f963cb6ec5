#pragma once
// The showroom's menu data of the twelve vehicles (assets/menus/showroom.json):
// the stats the bars show, the price in coins, the career progress that owns
// a vehicle without buying it, and which vehicles start locked. The names
// come from the vehicle file (assets/vehicles/vehicles.json).
//
// The file holds {"vehicles": [...]}, twelve objects in vehicle-index order,
// each with every field below. A field that is missing, of the wrong type or
// out of range is logged with the file, the entry and the field and takes
// the built-in value of that vehicle; a missing or unreadable file, or entry,
// gives the built-in values.

#include <filesystem>
#include <vector>

namespace content {

inline constexpr const char* kShowroomFile = "menus/showroom.json";

struct ShowroomEntry {
  static constexpr int kMaxSpeed = 360;         // km/h; the speed bar is full here
  static constexpr int kMaxHandling = 100;      // the handling bar is full here
  static constexpr int kMaxAcceleration = 150;  // the acceleration bar is full here
  static constexpr int kMaxPrice = 10'000'000;  // coins
  static constexpr int kMaxLevelRequired = 30;  // career levels

  int Speed = 180;
  int Handling = 60;
  int Acceleration = 80;
  int cashPrice = 0;
  int LevelRequired = 0;  // above 0: owned once the career reaches this level
  bool Locked = false;    // at the first start
};

// The built-in entry of a vehicle index 0..11 (vehicle 0 if out of range).
ShowroomEntry builtInShowroomEntry(int index);

// Twelve entries; never fails (see the top of this file). Vehicle 0 always
// starts owned: a file that locks it is logged and overruled.
std::vector<ShowroomEntry> loadShowroomData(const std::filesystem::path& file);

}  // namespace content
