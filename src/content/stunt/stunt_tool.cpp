/*
 * Both directions run the game's TransformHandler inside a Workbench, a small engine with one
 * empty scene. Recording places one child per layout object under a handler, has the handler
 * gather them and saves the level; unpacking gives a handler the stored arrays of each matching
 * entry, has it create the children and reads their transforms back. Pieces are matched by the
 * address of their library template. Results are built in locals and handed over last, so a
 * failure on the way leaves the caller's layout and the level file unchanged.
 */
#include "content/stunt/stunt_tool.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "content/stunt/stunt_levels.h"
#include "content/stunt/stunt_library.h"
#include "engine/engine.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_text.h"
#include "gameplay/transform_handler.h"

namespace content {
namespace {

using nlohmann::json;

// Returns false so that a caller can report and leave in one statement. A null `error` drops the
// message.
bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// `out` is written only once all three parts have passed, so a refused value leaves what the
// caller had there.
bool readVec3(const json& value, engine::Vec3& out) {
  if (!value.is_array() || value.size() != 3) return false;
  float parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return false;
    parts[i] = value[i].get<float>();
    // A JSON number too large for a float, such as 1e300, ends up infinite and is refused here.
    if (!std::isfinite(parts[i])) return false;
  }
  out = {parts[0], parts[1], parts[2]};
  return true;
}

json vec3(engine::Vec3 v) { return json::array({v.x, v.y, v.z}); }

// Angles the way a designer reads them: -180..180, and 0 for tiny noise.
engine::Vec3 readableEuler(engine::Quat rotation) {
  engine::Vec3 degrees = rotation.eulerAngles();
  for (float* angle : {&degrees.x, &degrees.y, &degrees.z}) {
    // Takes off a single turn: 270 becomes -90, while 180 stays 180.
    if (*angle > 180) *angle -= 360;
    // Comes after the wrap so that noise just below a full turn is caught too: 359.9995 becomes
    // about -0.0005 and then 0.
    if (std::abs(*angle) < 1e-3f) *angle = 0;
  }
  return degrees;
}

// stoi reads the leading digits of the file name, so "12_draft.json" is level 12. A name without
// them or with too large a number throws, and that, like zero or a negative number, gives level 1.
int levelNumberOf(const std::filesystem::path& file) {
  try {
    const int number = std::stoi(file.stem().string());
    return number > 0 ? number : 1;
  } catch (...) {
    return 1;
  }
}

// The level in a file that must exist and hold JSON (the game's own loader
// forgives both; a tool that edits the file must not).
bool loadLevel(const std::filesystem::path& file, game::LevelDataHandler& level,
               std::string* error) {
  std::string text, why;
  if (engine::readFileBytes(file, text, &why) != engine::ReadStatus::Ok) {
    return fail(error,
                file.string() + ": cannot be read (" + (why.empty() ? "missing" : why) + ")");
  }
  // The text serves these checks only; the loader below is given the path, not the text.
  if (!json::accept(text)) return fail(error, file.string() + ": not JSON");
  level = loadStuntLevel(file, levelNumberOf(file));
  return true;
}

// A scene to run the TransformHandler in.
struct Workbench {
  // The scene's builder does nothing, so handler() starts from a scene without pieces. The scene
  // is loaded and ticked once before handler() asks for the active scene.
  Workbench() {
    engine.addSceneToBuild("Workbench", [](engine::Scene&) {});
    engine.loadScene("Workbench");
    engine.tick(0.02);
  }
  // Each call makes a new object, so the children of one entry never mix with those of another.
  // The handler is given the addresses of `level` and `piece`, which must therefore outlive its
  // use.
  game::TransformHandler& handler(game::LevelDataHandler& level, const engine::GameObject& piece) {
    auto& object = engine.activeScene().createObject("Layout");
    auto& made = object.addComponent<game::TransformHandler>();
    made.levelDataHandler = &level;
    made.Object = &piece;
    return made;
  }
  engine::Engine engine;
};

}  // namespace

bool readStuntLayout(const std::filesystem::path& file, StuntLayout& layout, std::string* error) {
  std::string text, why;
  if (engine::readFileBytes(file, text, &why) != engine::ReadStatus::Ok) {
    return fail(error,
                file.string() + ": cannot be read (" + (why.empty() ? "missing" : why) + ")");
  }
  json document;
  if (!engine::parseJsonText(text, document) || !document.is_object()) {
    return fail(error, file.string() + ": not a JSON object");
  }
  if (!document.contains("piece") || !document["piece"].is_string()) {
    return fail(error, file.string() + ": member 'piece' must be a piece's name");
  }
  if (!document.contains("objects") || !document["objects"].is_array()) {
    return fail(error, file.string() + ": member 'objects' must be a list");
  }
  // Filled here and moved into `layout` at the end, so a bad entry halfway through the list does
  // not leave a partial layout. An empty list is accepted.
  StuntLayout read;
  read.piece = document["piece"].get<std::string>();
  const json& objects = document["objects"];
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const json& entry = objects[i];
    const std::string where = file.string() + ": objects[" + std::to_string(i) + "]";
    LayoutObject object;
    // contains() has to come before the lookup: operator[] on a const json object must not be
    // given a missing key.
    if (!entry.is_object() || !entry.contains("position") ||
        !readVec3(entry["position"], object.position)) {
      return fail(error, where + ": member 'position' must be three numbers");
    }
    // Rotation and scale may be left out and then keep LayoutObject's defaults, but one that is
    // present has to be valid.
    if (entry.contains("rotation") && !readVec3(entry["rotation"], object.rotation)) {
      return fail(error, where + ": member 'rotation' must be three numbers (degrees)");
    }
    if (entry.contains("scale") && !readVec3(entry["scale"], object.scale)) {
      return fail(error, where + ": member 'scale' must be three numbers");
    }
    read.objects.push_back(object);
  }
  layout = std::move(read);
  return true;
}

bool writeStuntLayout(const std::filesystem::path& file, const StuntLayout& layout,
                      std::string* error) {
  json objects = json::array();
  for (const LayoutObject& object : layout.objects) {
    // The json library turns a braced list into an object when every element is a pair starting
    // with a string, as here. All three members are written, even a scale of 1, 1, 1.
    objects.push_back({{"position", vec3(object.position)},
                       {"rotation", vec3(object.rotation)},
                       {"scale", vec3(object.scale)}});
  }
  const json document = {{"piece", layout.piece}, {"objects", objects}};
  std::string why;
  if (!engine::writeFileDurably(file, document.dump(4) + "\n", &why)) {
    return fail(error, file.string() + ": cannot be written (" + why + ")");
  }
  return true;
}

bool recordStuntLayout(const std::filesystem::path& levelFile, const StuntLayout& layout,
                       bool replace, std::string* error) {
  const engine::GameObject* piece = StuntLibrary::instance().find(layout.piece);
  if (!piece) return fail(error, "unknown piece '" + layout.piece + "'");
  game::LevelDataHandler level;
  if (!loadLevel(levelFile, level, error)) return false;
  if (replace) {
    // Comparing addresses is enough because level entries point at the library's own templates.
    // The removal is in memory only until the save below.
    std::erase_if(level.levelData,
                  [piece](const game::LevelObjectEntry& e) { return e.levelObject == piece; });
  }
  Workbench bench;
  game::TransformHandler& handler = bench.handler(level, *piece);
  for (const LayoutObject& object : layout.objects) {
    // The children are bare objects with a name and a transform; the template itself is not
    // copied. Position and rotation are set in the same terms that unpackStuntLayout reads back,
    // and the scale is local in both.
    engine::GameObject& child = handler.gameObject().createChild(layout.piece);
    child.transform().setPosition(object.position);
    child.transform().setRotation(engine::Quat::euler(object.rotation));
    child.transform().setLocalScale(object.scale);
  }
  // Runs once every child is in place: the transforms are gathered first and then recorded into
  // `level`.
  handler.GetTransformValues();
  handler.SetLevelData();
  // The only write to the level file, so each earlier return leaves it as it was.
  return saveStuntLevel(level, levelFile, error);
}

bool unpackStuntLayout(const std::filesystem::path& levelFile, const std::string& pieceName,
                       StuntLayout& layout, std::string* error) {
  const engine::GameObject* piece = StuntLibrary::instance().find(pieceName);
  if (!piece) return fail(error, "unknown piece '" + pieceName + "'");
  game::LevelDataHandler level;
  if (!loadLevel(levelFile, level, error)) return false;
  Workbench bench;
  StuntLayout unpacked{pieceName, {}};
  // All matching entries flow into one list: entries of 3 and 2 instances give 5 objects. Recorded
  // back with `replace`, they become a single entry.
  for (const game::LevelObjectEntry& entry : level.levelData) {
    if (entry.levelObject != piece) continue;
    game::TransformHandler& handler = bench.handler(level, *piece);
    handler.childPosition = entry.levelObjectPositions;
    handler.childRotation = entry.levelObjectRotations;
    handler.childScale = entry.levelObjectScales;
    handler.CreateObjects();
    engine::GameObject& holder = handler.gameObject();
    // The holder is new for this entry, so its children are just the ones CreateObjects() made.
    for (int i = 0; i < holder.childCount(); ++i) {
      const engine::Transform& made = holder.child(i).transform();
      unpacked.objects.push_back(
          {made.position(), readableEuler(made.rotation()), made.localScale()});
    }
  }
  // Finding no instance counts as a failure, and `layout` is left untouched.
  if (unpacked.objects.empty()) {
    return fail(error, levelFile.string() + ": has no '" + pieceName + "'");
  }
  layout = std::move(unpacked);
  return true;
}

}  // namespace content
