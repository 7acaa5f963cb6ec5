/*
 * Turns stunt level files into level data, writes level data back to such files, and builds a
 * level's objects in a scene. Loading starts from a level that holds just the two markers, then
 * lays over it whatever the JSON gives; each bad value is logged and either replaced by a default
 * or dropped with its entry. Loaded levels hold pointers to the templates of a StuntLibrary, not
 * copies, so that library has to outlive them. Assembly follows those pointers and makes one
 * instance per placed piece. The waypoint route is read by a separate function and is not part of
 * the level data.
 */
#include "content/stunt/stunt_levels.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "content/stunt/stunt_library.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_file.h"
#include "engine/storage/json_text.h"

namespace content {

using engine::Vec3;
using Json = nlohmann::json;

namespace {

// Bounds of what a level may hold; anything outside is a typing slip.
constexpr double kMaxCoordinate = 10000;  // metres from the origin
// Ten full turns either way.
constexpr double kMaxDegrees = 3600;
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 100;
constexpr double kMaxSpeed = 400;   // km/h
constexpr double kMaxRadius = 100;  // metres
// How far the start marker may sit from under the shared spawn point, metres.
constexpr float kStartTolerance = 1;

// Three finite numbers, each within [-limit, limit].
std::optional<Vec3> readTriple(const Json& value, double limit) {
  // A list of two or four numbers is refused as a whole rather than padded or cut.
  if (!value.is_array() || value.size() != 3) return std::nullopt;
  double parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return std::nullopt;
    parts[i] = value[i].get<double>();
    // The check is made on the double, before narrowing to float. The isfinite test is needed
    // because a NaN compares false with the limit and would otherwise pass.
    if (!std::isfinite(parts[i]) || std::fabs(parts[i]) > limit) return std::nullopt;
  }
  return Vec3{static_cast<float>(parts[0]), static_cast<float>(parts[1]),
              static_cast<float>(parts[2])};
}

// The lower bound for scales; readTriple has already applied the upper one. Signs are ignored, so
// a mirroring -1 passes, while 0.005 on one axis refuses the triple because the piece would be
// almost flat.
bool usableScale(Vec3 scale) {
  for (float part : {scale.x, scale.y, scale.z}) {
    if (std::fabs(part) < kMinScale) return false;
  }
  return true;
}

std::string levelName(int levelNumber) { return "StuntLevel" + std::to_string(levelNumber); }

// Checks the parts of one level file and names that file in each message. It keeps a reference to
// the library, which must live at least as long as the reader.
class LevelReader {
 public:
  LevelReader(std::string file, const StuntLibrary& library)
      : file_(std::move(file)), library_(library) {}

  // Logs and nothing more: the caller applies the fallback that `instead` describes. A message
  // reads like "1.json: field 'end.rotation' must be three numbers (degrees); not turning it".
  void refuse(const std::string& field, const std::string& problem, const std::string& instead) {
    engine::log::error(file_ + ": field '" + field + "' " + problem + "; " + instead);
  }

  // A marker's place: {"position": [x, y, z], "rotation": [x, y, z] degrees}.
  void marker(const Json& level, const char* field, Vec3 fallback, Vec3& position,
              engine::Quat& rotation) {
    // Both outputs get their defaults first, so each way out leaves a usable place. Position and
    // rotation are then judged separately: a bad rotation does not cost a good position.
    position = fallback;
    rotation = engine::Quat::identity();
    auto it = level.find(field);
    if (it == level.end() || !it->is_object()) {
      refuse(field, "must be an object with a position", "placing it at the default");
      return;
    }
    const std::string name = field;
    if (auto at = it->find("position"); at == it->end()) {
      refuse(name + ".position", "is missing", "placing it at the default");
    } else if (auto read = readTriple(*at, kMaxCoordinate)) {
      position = *read;
    } else {
      refuse(name + ".position", "must be three numbers (metres)", "placing it at the default");
    }
    // A missing rotation is allowed and not logged, unlike a missing position.
    if (auto at = it->find("rotation"); at != it->end()) {
      if (auto read = readTriple(*at, kMaxDegrees)) {
        rotation = engine::Quat::euler(*read);
      } else {
        refuse(name + ".rotation", "must be three numbers (degrees)", "not turning it");
      }
    }
  }

  // One entry of "objects"; false when it is left out.
  bool entry(const Json& value, std::size_t index, game::LevelObjectEntry& out) {
    const std::string where = "objects[" + std::to_string(index) + "]";
    const std::string skip = "entry left out";
    if (!value.is_object()) {
      refuse(where, "must be an object", skip);
      return false;
    }
    auto name = value.find("template");
    if (name == value.end() || !name->is_string()) {
      refuse(where + ".template", "must be the name of a stunt piece", skip);
      return false;
    }
    // Points at the library's own template; nothing is copied here.
    out.levelObject = library_.find(name->get<std::string>());
    if (!out.levelObject) {
      refuse(where + ".template", "names no stunt piece (\"" + name->get<std::string>() + "\")",
             skip);
      return false;
    }
    // One row per list, so all three go through the same checks. Rotations have no target in `out`
    // because the file holds Euler degrees and the entry wants quaternions; they wait in a local
    // list until the lengths are known to match.
    const struct {
      const char* field;
      std::vector<Vec3>* list;
      double limit;
      const char* unit;
    } lists[] = {{"positions", &out.levelObjectPositions, kMaxCoordinate, "metres"},
                 {"rotations", nullptr, kMaxDegrees, "degrees"},
                 {"scales", &out.levelObjectScales, kMaxScale, "factors"}};
    std::vector<Vec3> rotations;
    std::size_t sizes[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      std::vector<Vec3>& list = lists[k].list ? *lists[k].list : rotations;
      const std::string field = where + "." + lists[k].field;
      auto it = value.find(lists[k].field);
      if (it == value.end() || !it->is_array()) {
        refuse(field, "must be a list of [x, y, z]", skip);
        return false;
      }
      for (std::size_t i = 0; i < it->size(); ++i) {
        auto read = readTriple((*it)[i], lists[k].limit);
        // Row 2 is the scales. Clearing the value sends a near-zero scale down the same error path
        // as a malformed triple.
        if (read && k == 2 && !usableScale(*read)) read.reset();
        if (!read) {
          refuse(field + "[" + std::to_string(i) + "]",
                 std::string("must be three numbers (") + lists[k].unit +
                     (k == 2 ? ", none near 0" : "") + ")",
                 skip);
          return false;
        }
        // Positions and scales land in `out` at once, so after a later failure it is half filled.
        // The caller must discard it whenever this method returns false.
        list.push_back(*read);
      }
      sizes[k] = it->size();
    }
    // Index i of each list describes the same piece, so the lengths must agree: 3 positions, 3
    // rotations and 2 scales are refused. Three empty lists pass and give an entry that places
    // nothing.
    if (sizes[0] != sizes[1] || sizes[0] != sizes[2]) {
      refuse(where,
             "has lists of unequal length (positions " + std::to_string(sizes[0]) + ", rotations " +
                 std::to_string(sizes[1]) + ", scales " + std::to_string(sizes[2]) + ")",
             skip);
      return false;
    }
    for (Vec3 degrees : rotations) out.levelObjectRotations.push_back(engine::Quat::euler(degrees));
    return true;
  }

 private:
  std::string file_;
  const StuntLibrary& library_;
};

// The base of each loaded level: returned as it is when the file is unusable, and otherwise
// overwritten field by field.
game::LevelDataHandler markersOnly(int levelNumber, const StuntLibrary& library) {
  game::LevelDataHandler level;
  level.name = levelName(levelNumber);
  level.startPoint = &library.startMarker();
  level.endPoint = &library.finishMarker();
  level.endPointPosition = kStuntFallbackFinish;
  return level;
}

}  // namespace

engine::GameObject& createStuntSpawnPoint(engine::Scene& scene) {
  engine::GameObject& point = scene.createObject("StuntSpawnPoint");
  point.transform().setPosition(kStuntSpawnPosition);
  point.transform().setRotation(kStuntSpawnRotation);
  return point;
}

std::filesystem::path stuntLevelFile(const std::filesystem::path& assetsDir, int levelNumber) {
  return assetsDir / "levels" / "stunt" / (std::to_string(levelNumber) + ".json");
}

// Uses the shared library, which lives until the program ends, so the template pointers in the
// result stay good.
game::LevelDataHandler loadStuntLevel(const std::filesystem::path& file, int levelNumber) {
  return loadStuntLevel(file, levelNumber, StuntLibrary::instance());
}

namespace {

Json vectorJson(engine::Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// Writes the shape that LevelReader::marker reads, with the rotation as Euler angles.
Json placeJson(engine::Vec3 position, engine::Quat rotation) {
  return {{"position", vectorJson(position)}, {"rotation", vectorJson(rotation.eulerAngles())}};
}

}  // namespace

// The values are written without the range and length checks of the loader, which apply when the
// file is next read.
bool saveStuntLevel(const game::LevelDataHandler& level, const std::filesystem::path& file,
                    std::string* error) {
  Json json = Json::object();
  json["name"] = level.name;
  json["start"] = placeJson(level.startPointPosition, level.startPointRotation);
  json["end"] = placeJson(level.endPointPosition, level.endPointRotation);
  Json objects = Json::array();
  for (const game::LevelObjectEntry& entry : level.levelData) {
    if (!entry.levelObject) continue;  // nothing to name it by
    Json positions = Json::array(), rotations = Json::array(), scales = Json::array();
    for (engine::Vec3 p : entry.levelObjectPositions) positions.push_back(vectorJson(p));
    for (engine::Quat r : entry.levelObjectRotations)
      rotations.push_back(vectorJson(r.eulerAngles()));
    for (engine::Vec3 s : entry.levelObjectScales) scales.push_back(vectorJson(s));
    objects.push_back({{"template", entry.levelObject->name()},
                       {"positions", std::move(positions)},
                       {"rotations", std::move(rotations)},
                       {"scales", std::move(scales)}});
  }
  json["objects"] = std::move(objects);
  // The route is the designers' too: a rewrite keeps it.
  std::string old;
  // The old file has to be read before the write below replaces it. If it is missing, does not
  // parse or has no route, the new file simply gets none.
  if (engine::readFileBytes(file, old, nullptr) == engine::ReadStatus::Ok) {
    Json previous;
    if (engine::parseJsonText(old, previous) && previous.is_object() &&
        previous.contains("route")) {
      json["route"] = previous["route"];
    }
  }
  return engine::writeFileDurably(file, json.dump(4) + "\n", error);
}

game::LevelDataHandler loadStuntLevel(const std::filesystem::path& file, int levelNumber,
                                      const StuntLibrary& library) {
  const std::string name = file.string();
  const std::optional<Json> document =
      engine::readJsonObjectFile(file, "using a level with only the start and the finish");
  if (!document) return markersOnly(levelNumber, library);
  const Json& json = *document;

  LevelReader read(name, library);
  // Starting from the marker-only level sets the template pointers and a default name before the
  // file's own fields are laid over them.
  game::LevelDataHandler level = markersOnly(levelNumber, library);
  if (auto it = json.find("name"); it != json.end()) {
    if (it->is_string() && !it->get<std::string>().empty()) {
      level.name = it->get<std::string>();
    } else {
      read.refuse("name", "must be a text that is not empty", "using \"" + level.name + "\"");
    }
  }
  read.marker(json, "start", Vec3{}, level.startPointPosition, level.startPointRotation);
  // The spawn point brought down to ground height, since the marker lies on the ground and the
  // vehicle's body starts above it. A start at {0, 0, 0.5} is within the tolerance; one at {0, 0,
  // 2} gives the warning but keeps its position.
  const Vec3 pad{kStuntSpawnPosition.x, 0, kStuntSpawnPosition.z};
  if (Vec3::distance(level.startPointPosition, pad) > kStartTolerance) {
    engine::log::warning(name + ": field 'start.position' is away from the spawn point every " +
                         "stunt level shares (its pad is at the origin); the vehicle still " +
                         "starts there");
  }
  read.marker(json, "end", kStuntFallbackFinish, level.endPointPosition, level.endPointRotation);

  auto objects = json.find("objects");
  // The name and markers read so far are kept when the list is unusable.
  if (objects == json.end() || !objects->is_array()) {
    read.refuse("objects", "must be a list of entries", "the level has no pieces");
    return level;
  }
  for (std::size_t i = 0; i < objects->size(); ++i) {
    // A fresh entry each time round, so the partly filled lists of a refused one cannot leak into
    // the next. The index passed on counts refused entries too, which keeps logged positions true
    // to the file.
    game::LevelObjectEntry entry;
    if (read.entry((*objects)[i], i, entry)) level.levelData.push_back(std::move(entry));
  }
  return level;
}

std::vector<game::LevelDataHandler> loadStuntLevels(const std::filesystem::path& assetsDir) {
  std::vector<game::LevelDataHandler> levels;
  for (int number = 1; number <= kStuntLevelCount; ++number) {
    // An unusable file still yields a level, so later levels do not shift to another index.
    levels.push_back(loadStuntLevel(stuntLevelFile(assetsDir, number), number));
  }
  return levels;
}

std::vector<kits::Waypoint> loadStuntRoute(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::vector<kits::Waypoint> route;
  const std::optional<Json> read = engine::readJsonObjectFile(file, "no route");
  if (!read) return route;
  const Json& json = *read;
  auto list = json.find("route");
  if (list == json.end() || !list->is_array()) {
    engine::log::error(name + ": field 'route' must be a list of waypoints; no route");
    return route;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& value = (*list)[i];
    // The opening quote is left unclosed on purpose: each message below adds the field's name and
    // the closing quote, giving "field 'route[2].position'".
    const std::string where = name + ": field 'route[" + std::to_string(i) + "]";
    // An entry that is a bare [x, y, z] is treated like an object without a position: logged and
    // left out.
    auto position = value.is_object() ? value.find("position") : value.end();
    std::optional<Vec3> at;
    if (value.is_object() && position != value.end()) at = readTriple(*position, kMaxCoordinate);
    if (!at) {
      engine::log::error(where + ".position' must be three numbers (metres); waypoint left out");
      continue;
    }
    // Speed and radius stay 0 when the file gives none or a bad one, which the message below calls
    // the driver's own.
    kits::Waypoint point{*at, 0, 0};
    const struct {
      const char* field;
      float* out;
      double max;
    } numbers[] = {{"speed", &point.speed, kMaxSpeed}, {"radius", &point.radius, kMaxRadius}};
    // A bad number costs only itself: `continue` moves on to the next field and the waypoint is
    // kept. Both bounds are included, so a speed of 400 is accepted and 401 is not.
    for (const auto& number : numbers) {
      auto it = value.find(number.field);
      if (it == value.end()) continue;
      if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
          it->get<double>() > number.max) {
        engine::log::error(where + "." + number.field + "' must be a number from 0 to " +
                           std::to_string(static_cast<int>(number.max)) +
                           "; using the driver's own");
        continue;
      }
      *number.out = it->get<float>();
    }
    route.push_back(point);
  }
  return route;
}

engine::GameObject& assembleStuntLevel(engine::Scene& scene, const game::LevelDataHandler& level,
                                       int levelNumber) {
  engine::Engine& engine = scene.engine();
  // The root is named by the number, even when the level's file gives a name of its own.
  engine::GameObject& root = scene.createObject(levelName(levelNumber));
  if (level.startPoint) {
    engine.instantiate(*level.startPoint, level.startPointPosition, level.startPointRotation,
                       &root);
  }
  if (level.endPoint) {
    engine.instantiate(*level.endPoint, level.endPointPosition, level.endPointRotation, &root);
  }
  for (const game::LevelObjectEntry& entry : level.levelData) {
    if (!entry.levelObject) continue;
    engine::GameObject& group = root.createChild(entry.levelObject->name());
    // The loader makes the lists equal, but level data built in code may not be; stopping at the
    // shortest keeps each index in range.
    const std::size_t count =
        std::min({entry.levelObjectPositions.size(), entry.levelObjectRotations.size(),
                  entry.levelObjectScales.size()});
    for (std::size_t i = 0; i < count; ++i) {
      engine::GameObject& piece = engine.instantiate(
          *entry.levelObject, entry.levelObjectPositions[i], entry.levelObjectRotations[i], &group);
      // Instantiating takes a position and a rotation but no scale, so the scale is set
      // afterwards.
      piece.transform().setLocalScale(entry.levelObjectScales[i]);
    }
  }
  return root;
}

}  // namespace content
