#pragma once
// The checked reading of the game's level-format files (the levels and the
// open world's map): each field is read with its range and unit, and a bad
// one is logged with the file and its path ("triggers[2].size") and keeps
// its default. Used by level_file.cpp and the open world's map file.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/color.h"
#include "engine/log.h"
#include "engine/math.h"

namespace content::levelio {

using engine::Vec3;
using Json = nlohmann::json;

constexpr float kWorldLimit = 5000;  // metres from the origin

inline std::string formatNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

inline std::string formatVec(Vec3 v) {
  return "[" + formatNumber(v.x) + ", " + formatNumber(v.y) + ", " + formatNumber(v.z) + "]";
}

template <class Enum, std::size_t N>
struct NameTable {
  struct Entry {
    Enum value;
    std::string_view name;
  };
  Entry entries[N];

  std::string_view nameOf(Enum value) const {
    for (const Entry& e : entries) {
      if (e.value == value) return e.name;
    }
    return "?";
  }
  bool find(std::string_view name, Enum& out) const {
    for (const Entry& e : entries) {
      if (e.name == name) {
        out = e.value;
        return true;
      }
    }
    return false;
  }
  std::string list() const {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
      text += (i == 0 ? "\"" : i + 1 == N ? " or \"" : ", \"");
      text += entries[i].name;
      text += "\"";
    }
    return text;
  }
};

// Reads a level-format file field by field; a bad field is logged with the
// file and its path ("triggers[2].size") and keeps its default.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  void refuse(const std::string& field, const std::string& problem, const std::string& using_) {
    engine::log::error(file_ + ": field '" + field + "' " + problem + "; using " + using_);
  }
  void drop(const std::string& field, const std::string& problem) {
    engine::log::error(file_ + ": field '" + field + "' " + problem + "; it is left out");
  }

  // Unknown members are most likely typos: say so, once each.
  void onlyKnown(const Json& object, const std::string& path,
                 std::initializer_list<std::string_view> known) {
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
        engine::log::warning(file_ + ": field '" + join(path, it.key()) +
                             "' is not part of the level format and is ignored");
      }
    }
  }

  static std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
  }
  static std::string at(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
  }

  // The member `key` of `object`; a missing required one is logged with what
  // is used instead, `using_()`, worked out only then (most fields are there).
  template <class Using>
  requires std::is_invocable_r_v<std::string, Using>
  const Json* find(const Json& object, const std::string& path, const char* key, bool required,
                   Using using_) {
    auto it = object.find(key);
    if (it == object.end()) {
      if (required) refuse(join(path, key), "is missing", using_());
      return nullptr;
    }
    return &*it;
  }
  const Json* find(const Json& object, const std::string& path, const char* key, bool required,
                   const std::string& using_) {
    return find(object, path, key, required, [&] { return using_; });
  }

  template <class Using>
  requires std::is_invocable_r_v<std::string, Using>
  bool object(const Json& parent, const std::string& path, const char* key, bool required,
              Using using_, const Json*& out) {
    out = find(parent, path, key, required, using_);
    if (!out) return false;
    if (!out->is_object()) {
      refuse(join(path, key), "must be an object", using_());
      out = nullptr;
      return false;
    }
    return true;
  }
  bool object(const Json& parent, const std::string& path, const char* key, bool required,
              const std::string& using_, const Json*& out) {
    return object(
        parent, path, key, required, [&] { return using_; }, out);
  }

  bool list(const Json& parent, const std::string& path, const char* key, bool required,
            const Json*& out) {
    out = find(parent, path, key, required, "none");
    if (!out) return false;
    if (!out->is_array()) {
      refuse(join(path, key), "must be a list", "none");
      out = nullptr;
      return false;
    }
    return true;
  }

  void text(const Json& parent, const std::string& path, const char* key, std::string& out,
            bool required = true) {
    const Json* value = find(parent, path, key, required, "\"" + out + "\"");
    if (!value) return;
    if (!value->is_string() || value->get<std::string>().empty()) {
      refuse(join(path, key), "must be a text that is not empty", "\"" + out + "\"");
      return;
    }
    out = value->get<std::string>();
  }

  // Hands each entry of the list `key` of `parent` to `each(entry, path)`, its
  // path being "key[i]"; an entry that is no object is left out, with `mustBe`
  // in the log. False when there is no usable list.
  template <class Each>
  bool eachObject(const Json& parent, const std::string& path, const char* key, bool required,
                  const char* mustBe, Each each) {
    const Json* entries = nullptr;
    if (!list(parent, path, key, required, entries)) return false;
    const std::string listPath = join(path, key);
    for (std::size_t i = 0; i < entries->size(); ++i) {
      const std::string entryPath = at(listPath, i);
      const Json& entry = (*entries)[i];
      if (!entry.is_object()) {
        drop(entryPath, mustBe);
        continue;
      }
      each(entry, entryPath);
    }
    return true;
  }
  template <class Each>
  bool eachObject(const Json& parent, const std::string& path, const char* key, bool required,
                  Each each) {
    return eachObject(parent, path, key, required, "must be an object", each);
  }

  template <class Number>
  bool number(const Json& parent, const std::string& path, const char* key, Number& out, double min,
              double max, const char* unit, bool required = true) {
    const Json* value = find(parent, path, key, required, [&] { return formatNumber(out); });
    if (!value) return false;
    const bool whole = std::is_integral_v<Number>;
    bool ok = value->is_number() && std::isfinite(value->get<double>()) &&
              value->get<double>() >= min && value->get<double>() <= max;
    if (ok && whole) ok = value->get<double>() == std::floor(value->get<double>());
    if (!ok) {
      refuse(join(path, key),
             std::string("must be a ") + (whole ? "whole number" : "number") + " from " +
                 formatNumber(min) + " to " + formatNumber(max) + " (" + unit + ")",
             formatNumber(out));
      return false;
    }
    out = static_cast<Number>(value->get<double>());
    return true;
  }

  void flag(const Json& parent, const std::string& path, const char* key, bool& out,
            bool required = true) {
    const Json* value = find(parent, path, key, required, out ? "true" : "false");
    if (!value) return;
    if (!value->is_boolean()) {
      refuse(join(path, key), "must be true or false", out ? "true" : "false");
      return;
    }
    out = value->get<bool>();
  }

  // Three numbers, each within min..max (per axis).
  static bool readTriple(const Json& value, Vec3& out, Vec3 min, Vec3 max) {
    if (!value.is_array() || value.size() != 3) return false;
    float parts[3];
    const float lows[3] = {min.x, min.y, min.z};
    const float highs[3] = {max.x, max.y, max.z};
    for (std::size_t i = 0; i < 3; ++i) {
      if (!value[i].is_number()) return false;
      const double v = value[i].get<double>();
      if (!std::isfinite(v) || v < lows[i] || v > highs[i]) return false;
      parts[i] = static_cast<float>(v);
    }
    out = {parts[0], parts[1], parts[2]};
    return true;
  }

  bool vector(const Json& parent, const std::string& path, const char* key, Vec3& out, Vec3 min,
              Vec3 max, const char* unit, bool required = true) {
    const Json* value = find(parent, path, key, required, [&] { return formatVec(out); });
    if (!value) return false;
    Vec3 read;
    if (!readTriple(*value, read, min, max)) {
      refuse(join(path, key),
             "must be three numbers from " + formatVec(min) + " to " + formatVec(max) + " (" +
                 unit + ")",
             formatVec(out));
      return false;
    }
    out = read;
    return true;
  }

  bool position(const Json& parent, const std::string& path, const char* key, Vec3& out,
                bool required = true) {
    return vector(parent, path, key, out, {-kWorldLimit, -50, -kWorldLimit},
                  {kWorldLimit, 200, kWorldLimit}, "metres: x, height above the ground, z",
                  required);
  }

  void yaw(const Json& parent, const std::string& path, float& out, bool required = false) {
    number(parent, path, "yaw", out, -360, 360, "degrees", required);
  }

  void color(const Json& parent, const std::string& path, std::optional<engine::Color>& out) {
    const Json* value = find(parent, path, "color", false, "");
    if (!value) return;
    Vec3 read;
    if (!readTriple(*value, read, {0, 0, 0}, {1, 1, 1})) {
      refuse(join(path, "color"), "must be three numbers from 0 to 1 (red, green, blue)",
             "the kind's own colour");
      return;
    }
    out = engine::Color{read.x, read.y, read.z, 1};
  }

  template <class Enum, std::size_t N>
  bool name(const Json& parent, const std::string& path, const char* key, Enum& out,
            const NameTable<Enum, N>& names, bool required) {
    const Json* value =
        find(parent, path, key, required, "\"" + std::string(names.nameOf(out)) + "\"");
    if (!value) return false;
    if (!value->is_string() || !names.find(value->get<std::string>(), out)) {
      refuse(join(path, key), "must be one of " + names.list(),
             "\"" + std::string(names.nameOf(out)) + "\"");
      return false;
    }
    return true;
  }

  const std::string& file() const { return file_; }

 private:
  // A copy: a reader may be made for a name built on the spot ("FILE missions[2]").
  std::string file_;
};

}  // namespace content::levelio

namespace content {

struct LevelSpec;
struct PoseSpec;

// A pose {"position", "yaw"} under `key`; false when it is absent or not an object.
bool readPose(levelio::Reader& read, const levelio::Json& parent, const std::string& path,
              const char* key, PoseSpec& out, bool required);
// The "route" of a level: {"cruiseSpeed", "waypoints": [{"position", "speed"?, "radius"?}]}.
void readRoute(levelio::Reader& read, const levelio::Json& root, LevelSpec& level);

// Every section of a level file, in order, and then what the level must
// have to be played through (a route and a goal), into `level`.
void readLevelSections(levelio::Reader& read, const levelio::Json& root, LevelSpec& level);

// The scenery of a level-format file: "terrain", "roads", "props" and
// "triggers" (optional here, and the open world's kinds CoinsStunt and
// ChallangeCompleted allowed), into `level`.
void readScenery(levelio::Reader& read, const levelio::Json& root, LevelSpec& level);

}  // namespace content
