/*
 * Turns the open world's JSON file into an OpenWorldSpec, keeping what is usable instead of
 * failing as a whole. loadOpenWorldFile reads the text and passes it to parseOpenWorld; if either
 * step finds nothing usable, fallbackOpenWorld supplies a plain world. The parser sends one Reader
 * through the helpers, which log problems under the entry's path and add to the spec. An entry
 * without its essentials is dropped and its neighbours stay. Places are filtered last, because a
 * challenge place needs a surviving mission of its kind.
 */
#include "content/openworld/open_world_file.h"

#include "content/levels/level_reader.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_text.h"

namespace content {

using namespace levelio;
using game::OpenWorldMissionType;

namespace {

// These are the spellings the file must use, "Challange" included; correcting one here would make
// files that use it lose those entries. Places may use all nine kinds, while readMission also asks
// isChallenge. The count in the type goes with the number of rows.
constexpr NameTable<OpenWorldMissionType, 9> kKindNames{{
    {OpenWorldMissionType::Racing_Challange, "Racing_Challange"},
    {OpenWorldMissionType::Stunt_Challange, "Stunt_Challange"},
    {OpenWorldMissionType::TimeTrial_Challange, "TimeTrial_Challange"},
    {OpenWorldMissionType::HiddenFlag_Challange, "HiddenFlag_Challange"},
    {OpenWorldMissionType::Transport_Challange, "Transport_Challange"},
    {OpenWorldMissionType::Hunting_Challange, "Hunting_Challange"},
    {OpenWorldMissionType::CoinsCollect_Challange, "CoinsCollect_Challange"},
    {OpenWorldMissionType::Fuel_Station, "Fuel_Station"},
    {OpenWorldMissionType::RewardedCar, "RewardedCar"},
}};

// "None" is a valid name here, but readMission does not accept it for a transport.
constexpr NameTable<game::PropsType, 7> kLoads{{
    {game::PropsType::None, "None"},
    {game::PropsType::Stone, "Stone"},
    {game::PropsType::WoodBox, "WoodBox"},
    {game::PropsType::WoodLogs, "WoodLogs"},
    {game::PropsType::Barrels, "Barrels"},
    {game::PropsType::chemicalBarrels, "chemicalBarrels"},
    {game::PropsType::MixtureBox, "MixtureBox"},
}};

// Only the position is essential: without it the volume is dropped and the result is false. Size
// and yaw are optional. The size limits run from 0.2 on each axis to 500 wide, 100 high and 500
// long.
bool readVolume(Reader& read, const Json& entry, const std::string& path, VolumeSpec& out) {
  if (!entry.is_object()) {
    read.drop(path, "must be an object with a position");
    return false;
  }
  read.onlyKnown(entry, path, {"position", "size", "yaw"});
  if (!read.position(entry, path, "position", out.position)) {
    read.drop(path, "has no usable position");
    return false;
  }
  read.vector(entry, path, "size", out.size, {0.2f, 0.2f, 0.2f}, {500, 100, 500},
              "metres: width, height, length", false);
  read.yaw(entry, path, out.yaw);
  return true;
}

// The list itself is optional, and an unusable entry is left out without ending the loop, so
// indices in `out` can differ from those in the file.
void readVolumes(Reader& read, const Json& parent, const std::string& path, const char* key,
                 std::vector<VolumeSpec>& out) {
  const Json* list = nullptr;
  if (!read.list(parent, path, key, false, list)) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    // A fresh spec for each entry keeps one volume's size or yaw from leaking into the next.
    VolumeSpec volume;
    if (readVolume(read, (*list)[i], Reader::at(Reader::join(path, key), i), volume)) {
      out.push_back(volume);
    }
  }
}

void readPoses(Reader& read, const Json& parent, const std::string& path, const char* key,
               bool required, std::vector<PoseSpec>& out) {
  constexpr const char* kMustBe = "must be an object with a position";
  // Inside this function the name readPose means this lambda, not the function that readPlaces and
  // readMission call with a key. A missing position and an unusable one are logged with different
  // words.
  const auto readPose = [&](const Json& entry, const std::string& at) {
    PoseSpec pose;
    if (!entry.contains("position")) {
      read.drop(at, kMustBe);
      return;
    }
    read.onlyKnown(entry, at, {"position", "yaw"});
    if (!read.position(entry, at, "position", pose.position)) {
      read.drop(at, "has no usable position");
      return;
    }
    read.yaw(entry, at, pose.yaw);
    out.push_back(pose);
  };
  read.eachObject(parent, path, key, required, kMustBe, readPose);
}

// The default sentences are written first, so every challenge kind has a text even when the
// "objectives" object is missing and the function returns early. The casts need the challenge
// kinds to be the enum values from 0 to kChallengeKindCount - 1, in step with the array's index.
void readObjectives(Reader& read, const Json& root, OpenWorldSpec& world) {
  for (int k = 0; k < game::kChallengeKindCount; ++k) {
    world.objectives[static_cast<std::size_t>(k)] =
        "Complete the " + std::string(toString(static_cast<OpenWorldMissionType>(k))) + ".";
  }
  const Json* objectives = nullptr;
  if (!read.object(root, "", "objectives", true, "a plain text for each kind", objectives)) return;
  for (int k = 0; k < game::kChallengeKindCount; ++k) {
    const std::string key(toString(static_cast<OpenWorldMissionType>(k)));
    read.text(*objectives, "objectives", key.c_str(), world.objectives[static_cast<std::size_t>(k)]);
  }
}

void readPlaces(Reader& read, const Json& root, OpenWorldSpec& world) {
  read.eachObject(root, "", "places", true, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"kind", "position", "yaw", "carSpawn", "vehicle", "reArmDistance"});
    PlaceSpec place;
    // Kind and position decide whether the place exists at all; the fields after them can be
    // absent without losing it.
    if (!read.name(entry, path, "kind", place.kind, kKindNames, true)) {
      read.drop(path, "has no usable kind");
      return;
    }
    if (!read.position(entry, path, "position", place.position)) {
      read.drop(path, "has no usable position");
      return;
    }
    read.yaw(entry, path, place.yaw);
    // The spawn starts from the place's own pose, but carSpawn is set only when readPose succeeds.
    // Otherwise it stays unset, which tells it apart from a spawn given at the same spot.
    PoseSpec spawn{place.position, place.yaw};
    if (readPose(read, entry, path, "carSpawn", spawn, false)) place.carSpawn = spawn;
    // The index must be 0 to 11, one of the twelve vehicles, and is required only for a
    // RewardedCar place.
    read.number(entry, path, "vehicle", place.vehicle, 0, 11, "vehicle index",
                place.kind == OpenWorldMissionType::RewardedCar);
    read.number(entry, path, "reArmDistance", place.reArmDistance, 5, 1000, "metres", false);
    world.places.push_back(place);
  });
}

// Fills a local spec and stores it in the mission only at the end. A race without a usable grid
// slot therefore leaves mission.race empty, and the check at the end of readMission then drops the
// mission.
void readRace(Reader& read, const Json& entry, const std::string& path, MissionSpec& mission) {
  const Json* race = nullptr;
  if (!read.object(entry, path, "race", true, "no race", race)) return;
  const std::string at = Reader::join(path, "race");
  read.onlyKnown(*race, at, {"laps", "opponents", "skill", "grid", "checkpoints"});
  RaceSpec spec;
  read.number(*race, at, "laps", spec.laps, 1, 10, "laps", false);
  read.number(*race, at, "opponents", spec.opponents, 1, 7, "cars", false);
  read.number(*race, at, "skill", spec.skill, 0, 1, "0..1", false);
  readPoses(read, *race, at, "grid", true, spec.grid);
  readPoses(read, *race, at, "checkpoints", false, spec.checkpoints);
  if (spec.grid.empty()) {
    read.refuse(Reader::join(at, "grid"), "has no usable slot", "no race");
    return;
  }
  mission.race = spec;
}

// Reads the kind first, since it decides which later fields are required and how the mission must
// be able to end. The mission is built locally and joins the world only after the last check, so a
// dropped one leaves no trace there.
void readMission(Reader& read, const Json& entry, const std::string& path, OpenWorldSpec& world) {
  read.onlyKnown(entry, path,
                 {"kind", "name", "objective", "start", "time", "hideMinimap", "load", "route",
                  "props", "triggers", "finish", "failZones", "crates", "race"});
  MissionSpec mission;
  if (!read.name(entry, path, "kind", mission.kind, kKindNames, true) ||
      !game::isChallenge(mission.kind)) {
    read.drop(path, "has no challenge kind");
    return;
  }
  // The number is the count of missions kept so far, over all kinds, not the position in the file:
  // after two kept missions the next default name ends in 2, even if others between them were
  // dropped.
  mission.name = std::string(toString(mission.kind)) + " " + std::to_string(world.missions.size());
  read.text(entry, path, "name", mission.name);
  read.text(entry, path, "objective", mission.objective, false);
  if (!readPose(read, entry, path, "start", mission.start, true)) {
    read.drop(path, "has no start");
    return;
  }
  const bool timed = mission.kind == OpenWorldMissionType::TimeTrial_Challange ||
                     mission.kind == OpenWorldMissionType::CoinsCollect_Challange;
  // A timed kind must give a time of at least 10 seconds, while for the rest it is optional and
  // may be 0. A time of 5 is thus out of range for a time trial but fine for a transport.
  read.number(entry, path, "time", mission.time, timed ? 10 : 0, 900, "seconds", timed);
  read.flag(entry, path, "hideMinimap", mission.hideMinimap, false);
  const bool transport = mission.kind == OpenWorldMissionType::Transport_Challange;
  read.name(entry, path, "load", mission.load, kLoads, transport);
  // A transport always ends up with a load: whenever the result is None, it is logged and replaced
  // by WoodBox instead of costing the whole mission.
  if (transport && mission.load == game::PropsType::None) {
    read.refuse(Reader::join(path, "load"), "must name a load for a transport", "\"WoodBox\"");
    mission.load = game::PropsType::WoodBox;
  }
  mission.content.file = read.file();
  mission.content.mode = game::CurrentMode::OpenWorld;
  // The mission's own parts are read as a level's are, under the mission's path.
  Reader inner(read.file() + " " + path);
  readRoute(inner, entry, mission.content);
  readScenery(inner, entry, mission.content);
  VolumeSpec finish;
  // A finish that is present but unusable is left unset here; whether the mission can do without
  // it is settled by the kind check below.
  if (const auto it = entry.find("finish"); it != entry.end()) {
    if (readVolume(read, *it, Reader::join(path, "finish"), finish)) mission.finish = finish;
  }
  readVolumes(read, entry, path, "failZones", mission.failZones);
  readVolumes(read, entry, path, "crates", mission.crates);
  if (mission.kind == OpenWorldMissionType::Racing_Challange) readRace(read, entry, path, mission);

  // What the kind needs to end at all.
  using K = OpenWorldMissionType;
  // Type and hunt flag must both match, so a hunt's completion trigger does not pass for a hidden
  // flag's, nor the other way round.
  const auto has = [&](game::TriggerType type, bool hunt) {
    for (const TriggerSpec& t : mission.content.triggers) {
      if (t.kind == type && t.hunt == hunt) return true;
    }
    return false;
  };
  bool endable = true;
  // Runs after every part is read, because it judges what survived, not what the file named. A
  // race needs its race data and two route points, and a hidden flag accepts either a finish or a
  // trigger. The default covers stunt, time trial and transport: a time trial with 60 seconds but
  // no finish is dropped, since its timer alone does not count as an end.
  switch (mission.kind) {
    case K::Racing_Challange:
      endable = mission.race.has_value() && mission.content.route.size() >= 2;
      break;
    case K::Hunting_Challange:
      endable = has(game::TriggerType::ChallangeCompleted, true);
      break;
    case K::CoinsCollect_Challange:
      endable = mission.time > 0;
      break;
    case K::HiddenFlag_Challange:
      endable = mission.finish || has(game::TriggerType::ChallangeCompleted, false);
      break;
    default:
      endable = mission.finish.has_value();
      break;
  }
  if (!endable) {
    read.drop(path, "cannot end: it needs its finish, flag, targets, timer or race");
    return;
  }
  world.missions.push_back(std::move(mission));
}

}  // namespace

// Returns matches in file order, or an empty list. The pointers lead into `missions`, so they hold
// only as long as that vector is neither changed nor destroyed.
std::vector<const MissionSpec*> OpenWorldSpec::missionsOf(OpenWorldMissionType kind) const {
  std::vector<const MissionSpec*> found;
  for (const MissionSpec& mission : missions) {
    if (mission.kind == kind) found.push_back(&mission);
  }
  return found;
}

std::filesystem::path openWorldFile(const std::filesystem::path& assetsDir) {
  return assetsDir / "openworld" / (std::string(kOpenWorldSceneName) + ".json");
}

// Gives a world that can be driven without any file: default terrain, one spawn point 1.25 above
// the origin and a text for each challenge kind. No places or missions are added.
OpenWorldSpec fallbackOpenWorld(const std::string& file) {
  OpenWorldSpec world;
  world.file = file;
  world.map.file = file;
  world.map.mode = game::CurrentMode::OpenWorld;
  world.map.terrain = TerrainSpec{};
  world.spawnPoints.push_back({{0, 1.25f, 0}, 0});
  for (int k = 0; k < game::kChallengeKindCount; ++k) {
    world.objectives[static_cast<std::size_t>(k)] = "Drive around.";
  }
  return world;
}

OpenWorldSpec parseOpenWorld(const std::string& text, const std::string& file) {
  Json root;
  if (!engine::parseJsonText(text, root) || !root.is_object()) {
    engine::log::error(file + ": is not a JSON object; using an empty meadow");
    return fallbackOpenWorld(file);
  }
  OpenWorldSpec world;
  world.file = file;
  world.map.file = file;
  world.map.mode = game::CurrentMode::OpenWorld;
  Reader read(file);
  // A key read further down must also be listed here, or it counts as unknown.
  read.onlyKnown(root, "",
                 {"name", "rewardPerLevel", "fuelPricePerRefill", "objectives", "terrain", "roads",
                  "props", "triggers", "spawnPoints", "places", "missions"});
  read.text(root, "", "name", world.name);
  world.map.name = world.name;
  read.number(root, "", "rewardPerLevel", world.rewardPerLevel, 0, 100000, "coins");
  read.number(root, "", "fuelPricePerRefill", world.fuelPricePerRefill, 0, 100000, "coins");
  readObjectives(read, root, world);
  readScenery(read, root, world.map);
  readPoses(read, root, "", "spawnPoints", true, world.spawnPoints);
  // Guarantees at least one spawn point, the same one the fallback world has, so later code can
  // take the first without checking.
  if (world.spawnPoints.empty()) {
    read.refuse("spawnPoints", "has no usable spawn point", "one in the middle of the map");
    world.spawnPoints.push_back({{0, 1.25f, 0}, 0});
  }
  readPlaces(read, root, world);
  read.eachObject(root, "", "missions", true, [&](const Json& entry, const std::string& path) {
    readMission(read, entry, path, world);
  });
  // A challenge trigger whose kind has no mission would offer nothing.
  std::erase_if(world.places, [&](const PlaceSpec& place) {
    // Places of other kinds, such as fuel stations, stay without a mission. A challenge place
    // needs a mission that readMission kept: if the only hunting mission was dropped for lack of
    // targets, the hunting places go too.
    if (!game::isChallenge(place.kind) || !world.missionsOf(place.kind).empty()) return false;
    engine::log::error(file + ": a place of kind " + std::string(toString(place.kind)) +
                       " has no mission of its kind; it is left out");
    return true;
  });
  return world;
}

OpenWorldSpec loadOpenWorldFile(const std::filesystem::path& file) {
  std::string text, error;
  // Any status but Ok leads to the fallback, so the caller gets a world either way. An empty error
  // text is logged as "missing".
  if (engine::readFileBytes(file, text, &error) != engine::ReadStatus::Ok) {
    engine::log::error(file.string() + ": cannot be read (" + (error.empty() ? "missing" : error) +
                       "); using an empty meadow");
    return fallbackOpenWorld(file.string());
  }
  return parseOpenWorld(text, file.string());
}

}  // namespace content
