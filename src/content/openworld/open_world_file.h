#pragma once
// The open world as data: assets/openworld/OpenWorld_OffRoad.json (the
// format is described in assets/openworld/README.md).
//
// The map itself (terrain, roads, props and the free-roaming triggers) is in
// the level format and read by the levels' own reader; on top of it the
// file gives the spawn points, the places (challenge triggers, fuel stations
// and test-drive cars), the objective text of each challenge kind, the
// reward and the fuel price, and the missions with what each one needs.
//
// Units are metres, degrees, km/h and seconds; positions are [x, y, z] with
// y above whatever is underneath, as in the level files. The file is checked
// as it is read: a bad field is logged with the file and its path and takes
// a safe default, an entry that cannot be used is left out, and a file that
// cannot be read gives an empty meadow with one spawn point, so the mode can
// always be opened.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/levels/level_file.h"
#include "gameplay/level_data.h"
#include "openworld/open_world_mission_type.h"

namespace content {

inline constexpr const char* kOpenWorldSceneName = "OpenWorld_OffRoad";

// A box volume standing on its position (the middle of its bottom face).
struct VolumeSpec {
  engine::Vec3 position;
  engine::Vec3 size{8, 4, 4};
  float yaw = 0;
};

// A trigger of the map: a challenge of one kind, a fuel station or a
// vehicle offered for a test drive.
struct PlaceSpec {
  game::OpenWorldMissionType kind = game::OpenWorldMissionType::Fuel_Station;
  engine::Vec3 position;
  float yaw = 0;
  // Where the vehicle is put back after the challenge (and a test car placed).
  std::optional<PoseSpec> carSpawn;
  int vehicle = 0;             // RewardedCar: the vehicle index offered
  float reArmDistance = 50;    // metres
};

struct RaceSpec {
  int laps = 1;
  int opponents = 3;
  float skill = 0.5f;               // 0..1: how well the opponents drive
  std::vector<PoseSpec> grid;       // slot 0 is the front
  std::vector<PoseSpec> checkpoints;  // in driving order; the last one ends a lap
};

struct MissionSpec {
  game::OpenWorldMissionType kind = game::OpenWorldMissionType::Stunt_Challange;
  std::string name;
  std::string objective;  // what this mission asks, shown under the kind's objective
  PoseSpec start;
  float time = 0;  // seconds; 0: untimed
  bool hideMinimap = false;
  game::PropsType load = game::PropsType::None;  // transport
  // The scenery and triggers that come with the mission (coins, flags,
  // hunting targets), and its route for the autopilot.
  LevelSpec content;
  std::optional<VolumeSpec> finish;  // the end point (tagged "ChallangeComplete")
  std::vector<VolumeSpec> failZones;
  std::vector<VolumeSpec> crates;  // movable props, put back at every start
  std::optional<RaceSpec> race;    // races: the path is the route
};

struct OpenWorldSpec {
  std::string file;
  std::string name = "Open World";
  LevelSpec map;  // terrain, roads, props, free-roaming triggers
  std::vector<PoseSpec> spawnPoints;
  std::vector<PlaceSpec> places;
  std::array<std::string, game::kChallengeKindCount> objectives;
  int rewardPerLevel = 500;
  int fuelPricePerRefill = 200;
  std::vector<MissionSpec> missions;

  // The missions of one kind, in file order.
  std::vector<const MissionSpec*> missionsOf(game::OpenWorldMissionType kind) const;
};

std::filesystem::path openWorldFile(const std::filesystem::path& assetsDir);
OpenWorldSpec loadOpenWorldFile(const std::filesystem::path& file);
OpenWorldSpec parseOpenWorld(const std::string& text, const std::string& file);
// The meadow of a file that cannot be read.
OpenWorldSpec fallbackOpenWorld(const std::string& file);

}  // namespace content
