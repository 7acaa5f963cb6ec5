#pragma once
// The career, cargo and parking levels as data: one JSON file per level,
// assets/levels/<mode>/<N>.json (mode folders "career", "cargo", "parking";
// the format is described in assets/levels/README.md).
//
// Units are metres, degrees and km/h. A position is [x, y, z] where y is the
// height above whatever is underneath at (x, z) (the ground, or a road deck),
// so things stay on the ground when the terrain is changed; only road points
// give absolute heights, since a road decides where its surface is. Water
// props and the Water and ResetPos volumes are measured from the terrain,
// under any bridge that passes over them. Yaw is
// about +Y, 0 facing +Z. A box given by a position and a size stands on that
// position: the position is the middle of its bottom face.
//
// Files are checked as they are read: a field that is missing, of the wrong
// type or out of range is logged as an error naming the file and the field
// and takes a safe default; an entry of a list that cannot be used is left
// out. A file that cannot be read gives the placeholder practice track, so
// every level can be loaded and driven.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/math.h"
#include "gameplay/level_data.h"
#include "gameplay/trigger_work.h"
#include "kits/vehicle/autopilot.h"
#include "state/current_mode.h"

namespace content {

inline constexpr int kLevelsPerMode = 30;
// Levels 1..6 of each mode are built from their files; later numbers are
// practice placeholders unless a file for them exists.
inline constexpr int kDesignedLevelsPerMode = 6;

// A gentle rise (height > 0) or hollow (height < 0) of the terrain, smooth
// to nothing at `radius` from its middle.
struct HillSpec {
  float x = 0, z = 0;  // middle, metres
  float radius = 30;   // metres
  float height = 5;    // metres at the middle
};

// A height field over a rectangle of the ground plane. Without it the level
// stands on flat ground at height 0.
struct TerrainSpec {
  float minX = -150, minZ = -150, maxX = 150, maxZ = 150;  // metres
  float cellSize = 2.5f;                                   // metres between samples
  float height = 0;                                        // base height, metres
  float roughness = 0;  // metres of gentle, even rolling of the ground
  std::vector<HillSpec> hills;
};

enum class RoadSurface { Dirt, Gravel, Asphalt, Mud };

// A road: a strip `width` wide through its points (absolute heights). The
// terrain is cut or filled to meet it, except under a bridge, which stands
// on its own.
struct RoadSpec {
  std::vector<engine::Vec3> points;
  float width = 7;
  RoadSurface surface = RoadSurface::Dirt;
  bool bridge = false;  // a deck over whatever lies beneath, with rails
};

enum class PropKind {
  Box,        // a solid block (platforms, walls), drivable on top
  Ramp,       // a wedge rising along +Z to size.y, drivable
  Rock,       // a boulder
  Tree,       // trunk and crown
  Fence,      // posts and rails along its x
  Building,   // walls and a roof
  Water,      // a water surface (no collider; pair it with a Water or ResetPos trigger)
  Cone,       // a traffic cone
  ParkedCar,  // a car standing in a bay
  Barrel,     // an oil drum
  Bay,        // painted lines of a parking bay, open at -Z
  Arrow,      // a chevron sign pointing along +Z
};

struct PropSpec {
  PropKind kind = PropKind::Box;
  engine::Vec3 position;
  engine::Vec3 size{1, 1, 1};
  float yaw = 0;
  std::optional<engine::Color> color;  // the kind's own colour when absent
  bool hurdle = false;                 // touching it loses the level (cones, parked cars)
  bool jump = false;  // a ramp whose flight the jump camera films (content::kJumpZones)
};

struct PoseSpec {
  engine::Vec3 position;
  float yaw = 0;
};

// A trigger volume of one of the TriggerWork kinds, and what that kind needs.
struct TriggerSpec {
  game::TriggerType kind = game::TriggerType::Finish;
  engine::Vec3 position;
  engine::Vec3 size{6, 4, 3};
  float yaw = 0;
  // CheckPoint: where the vehicle is put back from then on; AttachTrolly:
  // where the delivery puts the vehicle before it backs the trolley in.
  // Absent: the middle of the volume, facing its yaw.
  std::optional<PoseSpec> pose;
  // Stone: the boulders that come down, and their diameter.
  std::vector<engine::Vec3> stones;
  float stoneSize = 1.6f;
  // CCTV: where the speed camera stands; AttachTrolly: the cut-scene camera.
  // Absent: beside the volume.
  std::optional<engine::Vec3> camera;
  // Open world: CoinsStunt gives this many coins (0: 100 to the level);
  // ChallangeCompleted is a hunting target.
  int coins = 0;
  bool hunt = false;
};

// A speed bump across the road: pulls the handbrake of a vehicle driving over it.
struct SpeedBumpSpec {
  engine::Vec3 position;
  float yaw = 0;
  float width = 7;  // metres across the road
};

// A message of the tutorial. The player acknowledges it with its OK button,
// or by driving through its cue (a volume across the road) while it shows.
struct TutorialStep {
  std::string text;
  struct Cue {
    engine::Vec3 position;
    engine::Vec3 size{12, 5, 3};
    float yaw = 0;
  };
  std::optional<Cue> cue;
};

struct LevelSpec {
  std::string file;  // the file it was read from (for log lines); empty for placeholders
  game::CurrentMode mode = game::CurrentMode::CarrerMode;
  int number = 1;
  bool placeholder = false;  // the practice track of a level without its own design

  std::string name;
  std::string objective;
  int minutes = 3;  // time limit; the controller reads the career level's in every mode
  int seconds = 0;
  bool rain = false;
  bool wind = false;
  bool thunder = false;
  bool trolley = false;
  game::PropsType load = game::PropsType::None;
  PoseSpec spawn{{0, 1.25f, 0}, 0};
  // The drive a fair driver takes (the autopilot's route); heights are the
  // surface beneath each point once the level is built.
  std::vector<kits::Waypoint> route;
  float cruiseSpeed = 45;  // km/h along the route where nothing asks for less
  std::optional<TerrainSpec> terrain;
  std::vector<RoadSpec> roads;
  std::vector<PropSpec> props;
  std::vector<TriggerSpec> triggers;
  std::vector<SpeedBumpSpec> speedBumps;
  std::vector<TutorialStep> tutorial;  // messages in order (career level 1)

  int timeLimitSeconds() const { return minutes * 60 + seconds; }
};

// "career", "cargo" or "parking"; the folder under assets/levels/.
std::string_view modeFolder(game::CurrentMode mode);
// "Career", "Cargo", "Parking": how a level's title names its mode.
std::string_view modeTitle(game::CurrentMode mode);
// The three level modes, in build-list order.
inline constexpr game::CurrentMode kLevelModes[] = {
    game::CurrentMode::CarrerMode, game::CurrentMode::CargoMode, game::CurrentMode::ParkingMode};

// assets/levels/<mode>/<number>.json
std::filesystem::path levelFile(const std::filesystem::path& assetsDir, game::CurrentMode mode,
                                int number);
// Where the level's scene sits in the build list: N + 4 career, N + 34 cargo, N + 64 parking.
int levelBuildIndex(game::CurrentMode mode, int number);
// The level scene's name in the build list: "CareerLevel1", "CargoLevel12", ...
std::string levelSceneName(game::CurrentMode mode, int number);

// Reads one level file (see the top of this file). Never fails.
LevelSpec loadLevelFile(const std::filesystem::path& file, game::CurrentMode mode, int number);
// The same from text; `file` only names it in log lines.
LevelSpec parseLevel(const std::string& text, const std::string& file, game::CurrentMode mode,
                     int number);
// The practice track: a short drive on flat ground to a finish (a marked bay
// in parking mode), named e.g. "Career Level 12 (coming soon)".
LevelSpec placeholderLevel(game::CurrentMode mode, int number);
// The level of that mode and number: its file for the designed levels (and
// for later numbers that have one), the placeholder otherwise.
LevelSpec loadLevel(const std::filesystem::path& assetsDir, game::CurrentMode mode, int number);

// Names of the load kinds as files spell them ("None", "Stone", "WoodBox",
// "WoodLogs", "Barrels", "chemicalBarrels", "MixtureBox") and of the trigger
// kinds ("Barrier", "CheckPoint", ...), the enumerations' value names.
std::string_view toString(game::PropsType load);
std::string_view toString(game::TriggerType kind);
std::string_view toString(PropKind kind);

// The size a prop or trigger takes when its entry gives none.
engine::Vec3 defaultSize(PropKind kind);
engine::Vec3 defaultSize(game::TriggerType kind);

}  // namespace content
