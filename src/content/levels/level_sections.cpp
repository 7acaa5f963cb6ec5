// The sections of a level file, each read into its part of a LevelSpec with
// every refusal logged (content/levels/level_reader.h), and what a level
// must have to be played through.

#include <algorithm>
#include <cmath>

#include "content/levels/level_file.h"
#include "content/levels/level_reader.h"
#include "gameplay/game_tutorial.h"

namespace content {

using namespace levelio;

namespace {

// Read in both directions: readTrolley turns a file's text into the enumerator and toString turns
// it back. A new load needs a row here and a higher count in the type.
constexpr NameTable<game::PropsType, 7> kLoadNames{{
    {game::PropsType::None, "None"},
    {game::PropsType::Stone, "Stone"},
    {game::PropsType::WoodBox, "WoodBox"},
    {game::PropsType::WoodLogs, "WoodLogs"},
    {game::PropsType::Barrels, "Barrels"},
    {game::PropsType::chemicalBarrels, "chemicalBarrels"},
    {game::PropsType::MixtureBox, "MixtureBox"},
}};

// These spellings are the level file format, "AttachTrolly" and "ChallangeCompleted" included;
// correcting one here would make existing files that use it unreadable. Two of the rows,
// CoinsStunt and ChallangeCompleted, are turned away again by readTriggers outside the open world.
constexpr NameTable<game::TriggerType, 14> kTriggerNames{{
    {game::TriggerType::Barrier, "Barrier"},
    {game::TriggerType::CheckPoint, "CheckPoint"},
    {game::TriggerType::CCTV, "CCTV"},
    {game::TriggerType::Stone, "Stone"},
    {game::TriggerType::Coins, "Coins"},
    {game::TriggerType::Finish, "Finish"},
    {game::TriggerType::Water, "Water"},
    {game::TriggerType::RoadWater, "RoadWater"},
    {game::TriggerType::AttachTrolly, "AttachTrolly"},
    {game::TriggerType::Magnet, "Magnet"},
    {game::TriggerType::CoinsStunt, "CoinsStunt"},
    {game::TriggerType::ResetPos, "ResetPos"},
    {game::TriggerType::ChallangeCompleted, "ChallangeCompleted"},
    {game::TriggerType::MudPatch, "MudPatch"},
}};

constexpr NameTable<PropKind, 12> kPropNames{{
    {PropKind::Box, "box"},
    {PropKind::Ramp, "ramp"},
    {PropKind::Rock, "rock"},
    {PropKind::Tree, "tree"},
    {PropKind::Fence, "fence"},
    {PropKind::Building, "building"},
    {PropKind::Water, "water"},
    {PropKind::Cone, "cone"},
    {PropKind::ParkedCar, "parkedCar"},
    {PropKind::Barrel, "barrel"},
    {PropKind::Bay, "bay"},
    {PropKind::Arrow, "arrow"},
}};

constexpr NameTable<RoadSurface, 4> kSurfaceNames{{
    {RoadSurface::Dirt, "dirt"},
    {RoadSurface::Gravel, "gravel"},
    {RoadSurface::Asphalt, "asphalt"},
    {RoadSurface::Mud, "mud"},
}};

}  // namespace

// Width, height and length in metres, used when a prop gives no size of its own. Water and Bay
// have height 0, which readProps permits for just these two kinds; another flat kind must be added
// to its test as well.
Vec3 defaultSize(PropKind kind) {
  switch (kind) {
    case PropKind::Box:
      return {4, 1, 4};
    case PropKind::Ramp:
      return {6, 1.5f, 8};
    case PropKind::Rock:
      return {2.5f, 1.8f, 2.5f};
    case PropKind::Tree:
      return {3, 7, 3};
    case PropKind::Fence:
      return {10, 1.2f, 0.2f};
    case PropKind::Building:
      return {8, 5, 10};
    case PropKind::Water:
      return {20, 0, 20};
    case PropKind::Cone:
      return {0.45f, 0.75f, 0.45f};
    case PropKind::ParkedCar:
      return {1.9f, 1.5f, 4.4f};
    case PropKind::Barrel:
      return {0.6f, 0.9f, 0.6f};
    case PropKind::Bay:
      return {3.4f, 0, 6};
    case PropKind::Arrow:
      return {1.6f, 1.6f, 0.15f};
  }
  // Reached only by a value that is none of the enumerators; a new kind without a case would get
  // this one-metre cube.
  return {1, 1, 1};
}

// Pickups are about as wide as a person, while gates and barriers span a road. Kinds without a
// case, such as Water or Stone, take the 8 by 4 by 4 m default.
Vec3 defaultSize(game::TriggerType kind) {
  switch (kind) {
    case game::TriggerType::Coins:
    case game::TriggerType::CoinsStunt:
    case game::TriggerType::Magnet:
      return {1.6f, 2.2f, 1.6f};
    case game::TriggerType::CheckPoint:
      return {9, 4, 2};
    case game::TriggerType::Finish:
      return {9, 5, 2};
    case game::TriggerType::Barrier:
      return {8, 4, 20};
    case game::TriggerType::AttachTrolly:
      return {8, 4, 4};
    case game::TriggerType::RoadWater:
    case game::TriggerType::MudPatch:
      return {8, 1.5f, 8};
    default:
      return {8, 4, 4};
  }
}

namespace {

// Works on copies of the level's minutes and seconds, so the level gets a new time only after the
// pair has been checked together.
void readTime(Reader& read, const Json& root, LevelSpec& level) {
  const Json* time = nullptr;
  if (!read.object(root, "", "time", true, "3:00", time)) return;
  read.onlyKnown(*time, "time", {"minutes", "seconds"});
  int minutes = level.minutes, seconds = level.seconds;
  read.number(*time, "time", "minutes", minutes, 0, 59, "minutes");
  read.number(*time, "time", "seconds", seconds, 0, 59, "seconds");
  // Each number can be in range while the sum is too short: 0:05 is 5 seconds and becomes 3:00,
  // while 0:10 just passes. Both parts are replaced, so the fallback is not mixed with the file's
  // seconds.
  if (minutes * 60 + seconds < 10) {
    read.refuse("time", "must allow at least 10 seconds", "3:00");
    minutes = 3;
    seconds = 0;
  }
  level.minutes = minutes;
  level.seconds = seconds;
}

void readWeather(Reader& read, const Json& root, LevelSpec& level) {
  const Json* weather = nullptr;
  if (!read.object(root, "", "weather", true, "clear weather", weather)) return;
  read.onlyKnown(*weather, "weather", {"rain", "wind", "thunder"});
  read.flag(*weather, "weather", "rain", level.rain);
  read.flag(*weather, "weather", "wind", level.wind);
  read.flag(*weather, "weather", "thunder", level.thunder);
}

void readTrolley(Reader& read, const Json& root, LevelSpec& level) {
  const Json* trolley = nullptr;
  if (!read.object(root, "", "trolley", true, "no trolley", trolley)) return;
  read.onlyKnown(*trolley, "trolley", {"enabled", "load"});
  read.flag(*trolley, "trolley", "enabled", level.trolley);
  // The enabled flag must be read first, because level.trolley decides here whether a load has to
  // be named.
  read.name(*trolley, "trolley", "load", level.load, kLoadNames, level.trolley);
}

}  // namespace

// On entry `out` holds the fallback pose, which the lambda formats for the log. The result says
// only that the pose object was there: a bad position or yaw inside it is reported by the reader
// and still gives true.
bool readPose(Reader& read, const Json& parent, const std::string& path, const char* key,
              PoseSpec& out, bool required) {
  const Json* pose = nullptr;
  const auto current = [&] { return formatVec(out.position) + " facing " + formatNumber(out.yaw); };
  if (!read.object(parent, path, key, required, current, pose)) {
    return false;
  }
  const std::string at = Reader::join(path, key);
  read.onlyKnown(*pose, at, {"position", "yaw"});
  read.position(*pose, at, "position", out.position);
  read.yaw(*pose, at, out.yaw);
  return true;
}

// Keeps the usable waypoints in file order. It can leave the route empty, which completeLevel
// repairs for a level; a caller that skips completeLevel must handle an empty route itself.
void readRoute(Reader& read, const Json& root, LevelSpec& level) {
  const Json* route = nullptr;
  if (!read.object(root, "", "route", true, "a straight drive to the finish", route)) return;
  read.onlyKnown(*route, "route", {"cruiseSpeed", "waypoints"});
  read.number(*route, "route", "cruiseSpeed", level.cruiseSpeed, 5, 150, "km/h", false);
  const auto readWaypoint = [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"position", "speed", "radius"});
    kits::Waypoint point;
    // A waypoint without a place is useless, so the entry is dropped and the others stay: with the
    // second of three bad, the drive goes straight from the first to the third.
    if (!read.position(entry, path, "position", point.position)) {
      read.drop(path, "has no usable position");
      return;
    }
    read.number(entry, path, "speed", point.speed, 0, 200, "km/h; 0 for the cruise speed", false);
    read.number(entry, path, "radius", point.radius, 0, 50, "metres; 0 for the default", false);
    level.route.push_back(point);
  };
  read.eachObject(*route, "route", "waypoints", true, "must be an object with a position",
                  readWaypoint);
}

namespace {

void readTerrain(Reader& read, const Json& root, LevelSpec& level) {
  const Json* terrain = nullptr;
  if (!read.object(root, "", "terrain", false, "flat ground", terrain)) return;
  TerrainSpec spec;
  read.onlyKnown(*terrain, "terrain", {"min", "max", "cellSize", "height", "roughness", "hills"});
  // Reads one corner into x and z together: a bad value in either leaves both at their defaults,
  // so a corner is never half from the file.
  auto corner = [&](const char* key, float& x, float& z) {
    const Json* value = read.find(*terrain, "terrain", key, true,
                                  [&] { return formatNumber(x) + ", " + formatNumber(z); });
    if (!value) return;
    // The order of these tests matters: the array and its size are checked before indexing, and
    // each element's type before get, which throws on a value that is not a number.
    if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number() ||
        !(*value)[1].is_number() || std::fabs((*value)[0].get<double>()) > kWorldLimit ||
        std::fabs((*value)[1].get<double>()) > kWorldLimit) {
      read.refuse(Reader::join("terrain", key),
                  "must be two numbers (metres: x, z) within " + formatNumber(kWorldLimit),
                  "[" + formatNumber(x) + ", " + formatNumber(z) + "]");
      return;
    }
    x = (*value)[0].get<float>();
    z = (*value)[1].get<float>();
  };
  corner("min", spec.minX, spec.minZ);
  corner("max", spec.maxX, spec.maxZ);
  // Also catches swapped corners, since their difference is negative. One short axis replaces the
  // whole area: -150 to 150 in x with -150 to -145 in z is only 5 m deep and becomes the 300 m
  // square.
  if (spec.maxX - spec.minX < 10 || spec.maxZ - spec.minZ < 10) {
    read.refuse("terrain.max", "must lie at least 10 m beyond terrain.min on both axes",
                "300 m by 300 m around the origin");
    spec.minX = spec.minZ = -150;
    spec.maxX = spec.maxZ = 150;
  }
  read.number(*terrain, "terrain", "cellSize", spec.cellSize, 1, 20, "metres", false);
  // Keep the height field to a size that builds quickly.
  const float cells =
      (spec.maxX - spec.minX) * (spec.maxZ - spec.minZ) / (spec.cellSize * spec.cellSize);
  if (cells > 250000) {
    // The cell size that gives exactly 250000 cells over the same area: 600 m by 600 m at 1 m
    // makes 360000 cells, and sqrt(360000 / 250000) gives 1.2 m.
    const float fitted = std::sqrt((spec.maxX - spec.minX) * (spec.maxZ - spec.minZ) / 250000);
    read.refuse("terrain.cellSize", "makes more than 250000 cells", formatNumber(fitted));
    spec.cellSize = fitted;
  }
  read.number(*terrain, "terrain", "height", spec.height, -50, 100, "metres", false);
  read.number(*terrain, "terrain", "roughness", spec.roughness, 0, 5, "metres", false);
  const auto readHill = [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"position", "radius", "height"});
    HillSpec hill;
    Vec3 middle;
    if (!read.position(entry, path, "position", middle)) {
      read.drop(path, "has no usable position");
      return;
    }
    hill.x = middle.x;
    hill.z = middle.z;
    read.number(entry, path, "radius", hill.radius, 2, 1000, "metres");
    // A negative height makes a hollow. buildFallCatcher looks for the lowest one: ground at 5
    // with a hill of -20 gives -15, and the catcher goes below that.
    read.number(entry, path, "height", hill.height, -60, 120, "metres");
    spec.hills.push_back(hill);
  };
  read.eachObject(*terrain, "terrain", "hills", false, readHill);
  level.terrain = spec;
}

void readRoads(Reader& read, const Json& root, LevelSpec& level) {
  read.eachObject(root, "", "roads", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"points", "width", "surface", "bridge"});
    RoadSpec road;
    const Json* points = nullptr;
    // When the list is missing or is no array, `points` is not touched and the road stays empty,
    // so the count test below drops it.
    if (read.list(entry, path, "points", true, points)) {
      for (std::size_t k = 0; k < points->size(); ++k) {
        Vec3 point;
        // A bad point is left out and its neighbours join up directly. The middle number is the
        // road's own height, from -50 to 200 m.
        if (!Reader::readTriple((*points)[k], point, {-kWorldLimit, -50, -kWorldLimit},
                                {kWorldLimit, 200, kWorldLimit})) {
          read.drop(Reader::at(path + ".points", k),
                    "must be three numbers (metres: x, height, z)");
          continue;
        }
        road.points.push_back(point);
      }
    }
    // Counts the points that survived, not those in the file: three points with two bad ones leave
    // one, and the road goes.
    if (road.points.size() < 2) {
      read.drop(path, "needs at least two usable points");
      return;
    }
    read.number(entry, path, "width", road.width, 2, 40, "metres", false);
    read.name(entry, path, "surface", road.surface, kSurfaceNames, false);
    read.flag(entry, path, "bridge", road.bridge, false);
    level.roads.push_back(std::move(road));
  });
}

// `size` must already hold the kind's default, which is what an entry without a size keeps.
// `flatOk` lowers the minimum for the height alone to 0; width and length must be at least 0.05 m
// in any case.
bool readSize(Reader& read, const Json& entry, const std::string& path, Vec3& size, bool flatOk) {
  return read.vector(entry, path, "size", size, {0.05f, flatOk ? 0.0f : 0.05f, 0.05f},
                     {1000, 200, 1000}, "metres: width, height, length", false);
}

void readProps(Reader& read, const Json& root, LevelSpec& level) {
  read.eachObject(root, "", "props", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"kind", "position", "size", "yaw", "color", "hurdle", "jump"});
    PropSpec prop;
    // The kind comes first because the default size, the flat test and the hurdle default all
    // depend on it.
    if (!read.name(entry, path, "kind", prop.kind, kPropNames, true)) {
      read.drop(path, "has no usable kind");
      return;
    }
    if (!read.position(entry, path, "position", prop.position)) {
      read.drop(path, "has no usable position");
      return;
    }
    prop.size = defaultSize(prop.kind);
    const bool flat = prop.kind == PropKind::Water || prop.kind == PropKind::Bay;
    readSize(read, entry, path, prop.size, flat);
    read.yaw(entry, path, prop.yaw);
    read.color(entry, path, prop.color);
    // Cones and parked cars count as hurdles unless the file says otherwise. The default is set
    // before the flag is read, so "hurdle": false on a cone wins, and true turns a box into one.
    prop.hurdle = prop.kind == PropKind::Cone || prop.kind == PropKind::ParkedCar;
    read.flag(entry, path, "hurdle", prop.hurdle, false);
    if (prop.kind == PropKind::Ramp) read.flag(entry, path, "jump", prop.jump, false);
    level.props.push_back(prop);
  });
}

// `openWorld` does two things: it admits the two kinds refused below, and it makes the triggers
// section optional.
void readTriggers(Reader& read, const Json& root, LevelSpec& level, bool openWorld = false) {
  const auto readTrigger = [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"kind", "position", "size", "yaw", "pose", "stones", "stoneSize",
                                 "camera", "coins", "hunt"});
    TriggerSpec trigger;
    if (!read.name(entry, path, "kind", trigger.kind, kTriggerNames, true)) {
      read.drop(path, "has no usable kind");
      return;
    }
    if (!openWorld && (trigger.kind == game::TriggerType::CoinsStunt ||
                       trigger.kind == game::TriggerType::ChallangeCompleted)) {
      read.drop(Reader::join(path, "kind"),
                "names a kind of the stunt levels and the open world, not of these levels");
      return;
    }
    if (!read.position(entry, path, "position", trigger.position)) {
      read.drop(path, "has no usable position");
      return;
    }
    trigger.size = defaultSize(trigger.kind);
    readSize(read, entry, path, trigger.size, false);
    read.yaw(entry, path, trigger.yaw);
    // Starts from the trigger's own place and heading, so a pose that gives only a yaw starts from
    // the trigger's position. Position and yaw must therefore be read before this line.
    PoseSpec pose{trigger.position, trigger.yaw};
    // trigger.pose is set only when the file has a pose object, so later code can tell a given
    // pose from none.
    if (readPose(read, entry, path, "pose", pose, false)) trigger.pose = pose;
    const Json* stones = nullptr;
    // The list is demanded of a Stone trigger and optional for other kinds. Bad stones are dropped
    // one by one, so a Stone trigger can end up with none.
    if (read.list(entry, path, "stones", trigger.kind == game::TriggerType::Stone, stones)) {
      for (std::size_t k = 0; k < stones->size(); ++k) {
        Vec3 stone;
        if (!Reader::readTriple((*stones)[k], stone, {-kWorldLimit, -50, -kWorldLimit},
                                {kWorldLimit, 200, kWorldLimit})) {
          read.drop(Reader::at(path + ".stones", k),
                    "must be three numbers (metres: x, height above the ground, z)");
          continue;
        }
        trigger.stones.push_back(stone);
      }
    }
    read.number(entry, path, "stoneSize", trigger.stoneSize, 0.3, 5, "metres", false);
    read.number(entry, path, "coins", trigger.coins, 0, 10000, "coins", false);
    read.flag(entry, path, "hunt", trigger.hunt, false);
    Vec3 camera;
    // The camera position is stored only when the file gives a usable one.
    if (read.position(entry, path, "camera", camera, false)) trigger.camera = camera;
    level.triggers.push_back(trigger);
  };
  read.eachObject(root, "", "triggers", !openWorld, readTrigger);
}

void readSpeedBumps(Reader& read, const Json& root, LevelSpec& level) {
  read.eachObject(root, "", "speedBumps", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"position", "yaw", "width"});
    SpeedBumpSpec bump;
    // A bump needs only its position; yaw and width keep the SpeedBumpSpec defaults when absent.
    if (!read.position(entry, path, "position", bump.position)) {
      read.drop(path, "has no usable position");
      return;
    }
    read.yaw(entry, path, bump.yaw);
    read.number(entry, path, "width", bump.width, 1, 40, "metres", false);
    level.speedBumps.push_back(bump);
  });
}

// A step's place in the list becomes its number in buildTutorial, so a dropped step moves the
// later ones up: with the second of three empty, the third is built as Instruction2 with the
// button ShowInstruction2.
void readTutorial(Reader& read, const Json& root, LevelSpec& level) {
  const auto readStep = [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"text", "cue"});
    TutorialStep step;
    read.text(entry, path, "text", step.text);
    if (step.text.empty()) {
      read.drop(path, "has no text");
      return;
    }
    const Json* cue = nullptr;
    if (read.object(entry, path, "cue", false, "no cue", cue)) {
      const std::string at = Reader::join(path, "cue");
      read.onlyKnown(*cue, at, {"position", "size", "yaw"});
      TutorialStep::Cue spec;
      if (read.position(*cue, at, "position", spec.position)) {
        readSize(read, *cue, at, spec.size, false);
        read.yaw(*cue, at, spec.yaw);
        step.cue = spec;
      } else {
        // Only the cue is lost. The message stays, and the player can still close it with its OK
        // button.
        read.drop(at, "has no usable position");
      }
    }
    level.tutorial.push_back(std::move(step));
  };
  read.eachObject(root, "", "tutorial", false, "must be an object with a text", readStep);
  // buildTutorial binds each button to a ShowInstruction method by number, so messages beyond the
  // named ones are cut off. The count is taken after empty steps were dropped, so those do not use
  // up a place.
  if (level.tutorial.size() > static_cast<std::size_t>(game::GameTutorial::kNamedInstructions)) {
    read.refuse(
        "tutorial",
        "has more than " + std::to_string(game::GameTutorial::kNamedInstructions) + " messages",
        "the first " + std::to_string(game::GameTutorial::kNamedInstructions));
    level.tutorial.resize(static_cast<std::size_t>(game::GameTutorial::kNamedInstructions));
  }
}

// Either kind ends a level: reaching the finish, or hitching the trolley.
bool isGoal(game::TriggerType kind) {
  return kind == game::TriggerType::Finish || kind == game::TriggerType::AttachTrolly;
}

// What a level must have to be played through: a route and a goal.
void completeLevel(Reader& read, LevelSpec& level) {
  if (level.route.empty()) {
    // A straight drive ahead, where the finish will go too.
    const float yaw = level.spawn.yaw * 3.14159265f / 180;
    const Vec3 ahead{std::sin(yaw), 0, std::cos(yaw)};
    // Height is left at 0 because buildRoute keeps only x and z and puts each waypoint on the
    // ground.
    const Vec3 start{level.spawn.position.x, 0, level.spawn.position.z};
    level.route = {{start + ahead * 40}, {start + ahead * 60}};
    read.refuse("route", "has no usable waypoints", "a straight drive of 60 m");
  }
  const bool hasGoal = std::any_of(level.triggers.begin(), level.triggers.end(),
                                   [](const TriggerSpec& t) { return isGoal(t.kind); });
  if (!hasGoal) {
    TriggerSpec finish;
    finish.kind = game::TriggerType::Finish;
    finish.size = defaultSize(finish.kind);
    // The block above guarantees at least one waypoint, so back() is valid. With just one, the
    // heading is taken from the spawn to that point.
    const kits::Waypoint& last = level.route.back();
    const kits::Waypoint& before = level.route.size() > 1 ? level.route[level.route.size() - 2]
                                                          : kits::Waypoint{level.spawn.position};
    const Vec3 along = last.position - before.position;
    finish.position = {last.position.x, 0, last.position.z};
    // The inverse of the sine and cosine above, so the finish faces along the last stretch: a
    // stretch of (10, 0, 0) gives 90 degrees. Two waypoints at one spot give 0.
    finish.yaw = std::atan2(along.x, along.z) * 180 / 3.14159265f;
    level.triggers.push_back(finish);
    read.refuse("triggers", "has no Finish or AttachTrolly", "a Finish at the end of the route");
  }
}

}  // namespace

// The part of a level that open-world scenery shares. It reads no spawn, route or time and does
// not call completeLevel, so no goal is added.
void readScenery(Reader& read, const Json& root, LevelSpec& level) {
  readTerrain(read, root, level);
  readRoads(read, root, level);
  readProps(read, root, level);
  readTriggers(read, root, level, true);
}

std::string_view toString(game::PropsType load) { return kLoadNames.nameOf(load); }
std::string_view toString(game::TriggerType kind) { return kTriggerNames.nameOf(kind); }
std::string_view toString(PropKind kind) { return kPropNames.nameOf(kind); }

// The section readers each fill their own fields and do not look at one another's. completeLevel
// must stay last: it builds a missing route from the spawn, and a missing finish from the route
// and the triggers.
void readLevelSections(Reader& read, const Json& root, LevelSpec& level) {
  readTime(read, root, level);
  readWeather(read, root, level);
  readTrolley(read, root, level);
  readPose(read, root, "", "spawn", level.spawn, true);
  readRoute(read, root, level);
  readTerrain(read, root, level);
  readRoads(read, root, level);
  readProps(read, root, level);
  readTriggers(read, root, level);
  readSpeedBumps(read, root, level);
  readTutorial(read, root, level);
  completeLevel(read, level);
}

}  // namespace content
