/*
 * Reads draw-line levels and their recorded strokes from JSON, tolerating bad input piece by
 * piece. Loading from a file and parsing from text both end in readLevel, which starts from the
 * practice course and overlays what the document gives; a null root leaves that course as it is. A
 * bad single value is logged and keeps its default, while an entry without a usable shape is left
 * out of its list. The solutions file is read separately and shares only the point check.
 */
#include "content/drawline/drawline_level_file.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "content/levels/level_reader.h"
#include "engine/log.h"
#include "engine/storage/json_file.h"
#include "engine/storage/json_text.h"

namespace content {

using engine::Vec2;
using Json = nlohmann::json;

namespace {

// Bounds each coordinate of a point or box centre, and also killBelow and dropAtX. Box sizes have
// their own limit below.
constexpr float kWorldLimit = 1000;  // world units from the origin
constexpr float kMaxSize = 200;

// Reads one level file field by field: a bad field is logged with the file
// and its path ("hazards[2].box") and keeps its default. The logging and paths
// are the 3D level reader's; what is added here reads the flat world's shapes.
class Reader : public levelio::Reader {
 public:
  using levelio::Reader::Reader;

  // Leaves `out` untouched on failure, so callers can pass a field that already holds its default.
  // Static, so that the solutions loader can use it without a Reader.
  static bool point(const Json& value, Vec2& out) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
      return false;
    const Vec2 p{value[0].get<float>(), value[1].get<float>()};
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kWorldLimit ||
        std::fabs(p.y) > kWorldLimit)
      return false;
    out = p;
    return true;
  }

  // An optional point; a bad one is logged and keeps `out`.
  void readPoint(const Json& object, const std::string& path, const char* key, Vec2& out) {
    // A missing key is not an error: the default stays and nothing is logged.
    if (!object.contains(key)) return;
    if (!point(object[key], out)) {
      refuse(join(path, key), "is not an [x, y] pair of numbers within the world", "[" +
             std::to_string(out.x) + ", " + std::to_string(out.y) + "]");
    }
  }

  void readNumber(const Json& object, const std::string& path, const char* key, float& out,
                  float min, float max) {
    if (!object.contains(key)) return;
    const Json& value = object[key];
    // The type test comes first because get<float>() throws on a value that is not a number. Both
    // limits are allowed values.
    if (!value.is_number() || !std::isfinite(value.get<float>()) || value.get<float>() < min ||
        value.get<float>() > max) {
      refuse(join(path, key),
             "must be a number from " + std::to_string(min) + " to " + std::to_string(max),
             std::to_string(out));
      return;
    }
    out = value.get<float>();
  }

  void readBool(const Json& object, const std::string& path, const char* key, bool& out) {
    if (!object.contains(key)) return;
    if (!object[key].is_boolean()) {
      refuse(join(path, key), "must be true or false", out ? "true" : "false");
      return;
    }
    out = object[key].get<bool>();
  }

  // "box": [cx, cy, w, h] with an optional "angle"; false (logged) when unusable.
  bool readBox(const Json& entry, const std::string& path, Box2DSpec& box) {
    const Json* value = entry.contains("box") ? &entry["box"] : nullptr;
    // The order of the tests matters: the pointer is null when the key is missing, and the size is
    // only meaningful for an array. The loop below stops at the first bad element.
    bool good = value && value->is_array() && value->size() == 4;
    float v[4] = {0, 0, 0, 0};
    for (int i = 0; good && i < 4; ++i) {
      good = (*value)[i].is_number() && std::isfinite((*value)[i].get<float>());
      if (good) v[i] = (*value)[i].get<float>();
    }
    good = good && std::fabs(v[0]) <= kWorldLimit && std::fabs(v[1]) <= kWorldLimit &&
           v[2] > 0 && v[3] > 0 && v[2] <= kMaxSize && v[3] <= kMaxSize;
    if (!good) {
      // Unlike the single-value readers, there is no default to fall back on, so callers skip the
      // whole entry when this returns false.
      drop(join(path, "box"), "must be [centre x, centre y, width, height] with sizes above 0");
      return false;
    }
    box.center = {v[0], v[1]};
    box.size = {v[2], v[3]};
    // A bad angle does not cost the entry its box; the angle just keeps its default.
    readNumber(entry, path, "angle", box.angle, -360, 360);
    return true;
  }
};

// Positive when the path a, b, c turns left at b, negative when it turns right, 0 when it runs
// straight: (0,0), (1,0), (1,1) gives 1.
float cross(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x); }

bool convexPolygon(const std::vector<Vec2>& points) {
  const std::size_t n = points.size();
  if (n < 3 || n > 8) return false;
  float sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The indices wrap round, so the corners at the end and start of the list are tested as well.
    const float c = cross(points[i], points[(i + 1) % n], points[(i + 2) % n]);
    // Refuses three corners in a line, and repeated neighbours, which also give 0.
    if (std::fabs(c) < 1e-6f) return false;
    if (sign == 0) sign = c;
    // The first turn sets the direction, so clockwise and counter-clockwise lists are both
    // accepted, but a list that turns both ways is not.
    if (c * sign < 0) return false;
  }
  return true;
}

bool styleNamed(const std::string& name, GroundStyle& style) {
  static const std::pair<const char*, GroundStyle> kStyles[] = {
      {"grass", GroundStyle::Grass}, {"dirt", GroundStyle::Dirt}, {"rock", GroundStyle::Rock},
      {"wood", GroundStyle::Wood},   {"ice", GroundStyle::Ice}};
  for (const auto& [known, value] : kStyles) {
    if (name == known) {
      style = value;
      return true;
    }
  }
  return false;
}

void readGround(Reader& read, const Json& root, DrawLineLevelSpec& level) {
  read.eachObject(root, "", "ground", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"box", "angle", "points", "style"});
    GroundPiece piece;
    if (entry.contains("style")) {
      const Json& style = entry["style"];
      // A bad style costs only the style: the piece is still read and keeps its default look.
      if (!style.is_string() || !styleNamed(style.get<std::string>(), piece.style)) {
        read.refuse(Reader::join(path, "style"),
                    "must be \"grass\", \"dirt\", \"rock\", \"wood\" or \"ice\"", "\"grass\"");
      }
    }
    if (entry.contains("points")) {
      const Json& list = entry["points"];
      bool good = list.is_array();
      for (std::size_t i = 0; good && i < list.size(); ++i) {
        Vec2 p;
        good = Reader::point(list[i], p);
        if (good) piece.points.push_back(p);
      }
      // A bad corner or shape drops the whole piece, even if the entry also has a usable "box":
      // the box is read only when "points" is absent.
      if (!good || !convexPolygon(piece.points)) {
        read.drop(Reader::join(path, "points"),
                  "must be 3 to 8 [x, y] corners of a convex polygon in order");
        return;
      }
    } else if (!read.readBox(entry, path, piece.box)) {
      return;
    }
    level.ground.push_back(std::move(piece));
  });
}

void readLists(Reader& read, const Json& root, DrawLineLevelSpec& level) {
  read.eachObject(root, "", "hazards", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"kind", "box", "angle"});
    HazardSpec hazard;
    // A missing kind or one that is not a string becomes empty and is logged like an unknown name;
    // the hazard is still kept if its box is good.
    const std::string kind =
        entry.contains("kind") && entry["kind"].is_string() ? entry["kind"].get<std::string>() : "";
    if (kind == "water") {
      hazard.kind = HazardKind::Water;
    } else if (kind != "spikes") {
      read.refuse(Reader::join(path, "kind"), "must be \"spikes\" or \"water\"", "\"spikes\"");
    }
    if (read.readBox(entry, path, hazard.box)) level.hazards.push_back(hazard);
  });
  read.eachObject(root, "", "noDraw", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"box", "angle"});
    Box2DSpec box;
    if (read.readBox(entry, path, box)) level.noDraw.push_back(box);
  });
  read.eachObject(root, "", "movers", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"box", "angle", "travel", "period", "phase", "deadly"});
    MoverSpec mover;
    // The box comes first: without it the entry is dropped and its other fields are not checked.
    if (!read.readBox(entry, path, mover.box)) return;
    read.readPoint(entry, path, "travel", mover.travel);
    read.readNumber(entry, path, "period", mover.period, 0.5f, 60);
    read.readNumber(entry, path, "phase", mover.phase, 0, 1);
    read.readBool(entry, path, "deadly", mover.deadly);
    level.movers.push_back(mover);
  });
  read.eachObject(root, "", "fallers", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"box", "angle", "delay", "dropAtX", "deadly", "round"});
    FallerSpec faller;
    if (!read.readBox(entry, path, faller.box)) return;
    read.readNumber(entry, path, "delay", faller.delay, 0, 30);
    if (entry.contains("dropAtX")) {
      // The key's presence alone turns the drop position on. If its value is bad, the block's own
      // centre is used: a block centred at x = 14 with "dropAtX": "soon" gets 14.
      faller.hasDropX = true;
      faller.dropAtX = faller.box.center.x;
      read.readNumber(entry, path, "dropAtX", faller.dropAtX, -kWorldLimit, kWorldLimit);
    }
    read.readBool(entry, path, "deadly", faller.deadly);
    read.readBool(entry, path, "round", faller.round);
    level.fallers.push_back(faller);
  });
  read.eachObject(root, "", "crates", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"box", "angle"});
    Box2DSpec box;
    if (read.readBox(entry, path, box)) level.crates.push_back(box);
  });
  read.eachObject(root, "", "mud", false, [&](const Json& entry, const std::string& path) {
    read.onlyKnown(entry, path, {"box", "angle"});
    Box2DSpec box;
    if (read.readBox(entry, path, box)) level.mud.push_back(box);
  });
}

}  // namespace

DrawLineLevelSpec practiceDrawLineLevel() {
  DrawLineLevelSpec level;
  level.title = "Practice";
  // 40 by 4 centred at (8, -2), so the top lies at y = 0 from x = -12 to 28, and the finish at
  // (12, 0) stands on it.
  level.ground.push_back({Box2DSpec{{8, -2}, {40, 4}, 0}, {}, GroundStyle::Grass});
  level.finish = {12, 0};
  return level;
}

namespace {

DrawLineLevelSpec readLevel(const Json* root, const std::string& name) {
  DrawLineLevelSpec level = practiceDrawLineLevel();
  level.file = name;
  if (!root) return level;
  Reader read(name);
  read.onlyKnown(*root, "", {"title", "car", "secondCar", "finish", "ground", "hazards", "noDraw",
                             "movers", "fallers", "crates", "mud", "killBelow"});
  // Cleared so that the practice ground does not mix with the file's own pieces. The title, finish
  // and other fields stay as fallbacks.
  level.ground.clear();
  if (root->contains("title") && (*root)["title"].is_string()) {
    level.title = (*root)["title"].get<std::string>();
  }
  read.readPoint(*root, "", "car", level.car);
  if (root->contains("secondCar")) {
    level.hasSecondCar = true;
    // Without a usable position of its own, the second car starts 3 to the left of the first, so
    // "car" has to be read before it: a car at (2, 1) gives (-1, 1).
    level.secondCar = level.car - Vec2{3, 0};
    read.readPoint(*root, "", "secondCar", level.secondCar);
  }
  read.readPoint(*root, "", "finish", level.finish);
  read.readNumber(*root, "", "killBelow", level.killBelow, -kWorldLimit, kWorldLimit);
  readGround(read, *root, level);
  readLists(read, *root, level);
  // A level needs something to drive on, so the practice ground returns if no piece survived; the
  // rest of the file's level is kept.
  if (level.ground.empty()) {
    read.refuse("ground", "has no usable piece", "the practice course's ground");
    level.ground = practiceDrawLineLevel().ground;
  }
  return level;
}

}  // namespace

DrawLineLevelSpec loadDrawLineLevel(const std::filesystem::path& file) {
  const auto root = engine::readJsonObjectFile(file, "using the practice course");
  return readLevel(root ? &*root : nullptr, file.string());
}

DrawLineLevelSpec parseDrawLineLevel(std::string_view text, const std::string& file) {
  Json root;
  if (!engine::parseJsonText(text, root) || !root.is_object()) {
    engine::log::error(file + ": is not a JSON object; using the practice course");
    return readLevel(nullptr, file);
  }
  return readLevel(&root, file);
}

// The result has one entry per level number, level n at index n - 1. A file that cannot be read
// becomes the practice course, so later levels keep their places.
std::vector<DrawLineLevelSpec> loadDrawLineLevels(const std::filesystem::path& folder) {
  std::vector<DrawLineLevelSpec> levels;
  for (int n = 1; n <= kDrawLineLevelCount; ++n) {
    levels.push_back(loadDrawLineLevel(folder / (std::to_string(n) + ".json")));
  }
  return levels;
}

std::map<int, std::vector<Vec2>> loadDrawLineSolutions(const std::filesystem::path& file) {
  std::map<int, std::vector<Vec2>> solutions;
  const auto root = engine::readJsonObjectFile(file, "using no solutions");
  if (!root) return solutions;
  for (auto it = root->begin(); it != root->end(); ++it) {
    int level = 0;
    try {
      // std::stoi throws when the key does not start with a number or the number overflows; 0 then
      // fails the range test below.
      level = std::stoi(it.key());
    } catch (const std::exception&) {
      level = 0;
    }
    std::vector<Vec2> stroke;
    bool good = level >= 1 && it.value().is_array();
    for (std::size_t i = 0; good && i < it.value().size(); ++i) {
      Vec2 p;
      good = Reader::point(it.value()[i], p);
      // Added even when the point is bad, which does no harm: the whole stroke is then left out.
      // An empty list is accepted and stored as an empty stroke.
      stroke.push_back(p);
    }
    if (!good) {
      engine::log::error(file.string() + ": field '" + it.key() +
                         "' must be a level number with a list of [x, y] points; it is left out");
      continue;
    }
    solutions[level] = std::move(stroke);
  }
  return solutions;
}

}  // namespace content
