#pragma once
// JSON text for plain records (saved games, settings, level data).
//
// A record lists its fields once, in the order they should appear in files:
//
//   struct Profile {
//     std::string Name;
//     int Age = 0;
//     std::vector<bool> Flags;
//     OFFROAD_RECORD(Profile, Name, Age, Flags)
//   };
//
// Field types: bool, integers, float, double, std::string, other records, and
// std::vector of any of these. The JSON member name is the field name.
//
// readJsonText() is an overwrite read: members present in the text replace the
// record's values, members the text lacks keep their current values, members
// the record lacks are ignored. A nested record is read the same way (its
// absent members keep their values); an array replaces the whole vector, and
// records inside an array start from their defaults.
//
// Floats that are not finite have no JSON form: they are written as null, and
// null is refused when read back.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// OFFROAD_FOR_EACH(macro, a, b, ...) expands to macro(a) macro(b) ...; each
// rescan of OFFROAD_EXPAND1 handles one argument, and OFFROAD_EXPAND nests
// 4^3 = 64 of them, so a record may have up to 64 fields.
#define OFFROAD_PARENS ()
#define OFFROAD_EXPAND(...) \
  OFFROAD_EXPAND3(OFFROAD_EXPAND3(OFFROAD_EXPAND3(OFFROAD_EXPAND3(__VA_ARGS__))))
#define OFFROAD_EXPAND3(...) \
  OFFROAD_EXPAND2(OFFROAD_EXPAND2(OFFROAD_EXPAND2(OFFROAD_EXPAND2(__VA_ARGS__))))
#define OFFROAD_EXPAND2(...) \
  OFFROAD_EXPAND1(OFFROAD_EXPAND1(OFFROAD_EXPAND1(OFFROAD_EXPAND1(__VA_ARGS__))))
#define OFFROAD_EXPAND1(...) __VA_ARGS__
#define OFFROAD_FOR_EACH(macro, ...) \
  __VA_OPT__(OFFROAD_EXPAND(OFFROAD_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define OFFROAD_FOR_EACH_STEP(macro, first, ...) \
  macro(first) __VA_OPT__(OFFROAD_FOR_EACH_AGAIN OFFROAD_PARENS(macro, __VA_ARGS__))
#define OFFROAD_FOR_EACH_AGAIN() OFFROAD_FOR_EACH_STEP

#define OFFROAD_RECORD_VISIT(field) visitor(#field, field);

// Declares the record's fields (in file order); place it inside the struct.
#define OFFROAD_RECORD(Type, ...)                                  \
  static constexpr std::string_view recordName() { return #Type; } \
  template <class Visitor>                                         \
  void visitFields(Visitor&& visitor) {                            \
    OFFROAD_FOR_EACH(OFFROAD_RECORD_VISIT, __VA_ARGS__)            \
  }                                                                \
  template <class Visitor>                                         \
  void visitFields(Visitor&& visitor) const {                      \
    OFFROAD_FOR_EACH(OFFROAD_RECORD_VISIT, __VA_ARGS__)            \
  }

namespace engine {

template <class T>
concept JsonRecord = requires(T& record) {
  { T::recordName() } -> std::convertible_to<std::string_view>;
  record.visitFields([](const char*, auto&) {});
};

namespace json_detail {

using Json = nlohmann::ordered_json;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
inline constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
inline constexpr bool kIsJsonField =
    std::is_same_v<T, bool> || kIsInteger<T> || std::is_floating_point_v<T> ||
    std::is_same_v<T, std::string> || JsonRecord<T>;
template <class T, class A>
inline constexpr bool kIsJsonField<std::vector<T, A>> = kIsJsonField<T>;

// The double whose shortest decimal form is the float's shortest decimal
// form, so that 0.1f is written as 0.1 rather than 0.10000000149011612.
double widenFloatForJson(float value);

// Parses `text`, which must hold one JSON object.
bool parseJsonObject(std::string_view text, Json& out, std::string* error);
// Pretty-printed with 4-space indent and a final newline; invalid UTF-8 in
// strings becomes U+FFFD.
std::string dumpJson(const Json& value);

bool typeError(std::string* error, const std::string& path, std::string_view expected,
               const Json& found);
bool rangeError(std::string* error, const std::string& path);

template <class T>
Json toJsonValue(const T& value) {
  static_assert(kIsJsonField<T>, "field type has no JSON form (see json_record.h)");
  if constexpr (std::is_same_v<T, float>) {
    return widenFloatForJson(value);
  } else if constexpr (IsVector<T>::value) {
    Json array = Json::array();
    for (const auto& element : value) {
      array.push_back(toJsonValue<typename T::value_type>(element));
    }
    return array;
  } else if constexpr (JsonRecord<T>) {
    Json object = Json::object();
    value.visitFields(
        [&object](const char* name, const auto& field) { object[name] = toJsonValue(field); });
    return object;
  } else {
    return value;
  }
}

template <class T>
bool readInteger(const Json& json, T& out, const std::string& path, std::string* error) {
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (!std::in_range<T>(value)) return rangeError(error, path);
    out = static_cast<T>(value);
    return true;
  }
  if (json.is_number_integer()) {
    const auto value = json.get<std::int64_t>();
    if (!std::in_range<T>(value)) return rangeError(error, path);
    out = static_cast<T>(value);
    return true;
  }
  if (json.is_number_float()) {
    // Accepted when integral (3.0); 2^63 and 2^64 bound what the casts can hold.
    const double value = json.get<double>();
    if (!std::isfinite(value) || std::trunc(value) != value) {
      return typeError(error, path, "integer", json);
    }
    if (value >= -0x1p63 && value < 0x1p63) {
      const auto whole = static_cast<std::int64_t>(value);
      if (!std::in_range<T>(whole)) return rangeError(error, path);
      out = static_cast<T>(whole);
      return true;
    }
    if (value >= 0 && value < 0x1p64) {
      const auto whole = static_cast<std::uint64_t>(value);
      if (!std::in_range<T>(whole)) return rangeError(error, path);
      out = static_cast<T>(whole);
      return true;
    }
    return rangeError(error, path);
  }
  return typeError(error, path, "integer", json);
}

template <class T>
bool fromJsonValue(const Json& json, T& out, const std::string& path, std::string* error) {
  static_assert(kIsJsonField<T>, "field type has no JSON form (see json_record.h)");
  if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) return typeError(error, path, "boolean", json);
    out = json.get<bool>();
  } else if constexpr (kIsInteger<T>) {
    return readInteger(json, out, path, error);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number()) return typeError(error, path, "number", json);
    const double value = json.get<double>();
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<T>::max()) {
      return rangeError(error, path);
    }
    out = static_cast<T>(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) return typeError(error, path, "string", json);
    out = json.get<std::string>();
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) return typeError(error, path, "array", json);
    T elements;
    elements.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      typename T::value_type element{};
      if (!fromJsonValue(json[i], element, path + "[" + std::to_string(i) + "]", error)) {
        return false;
      }
      elements.push_back(std::move(element));
    }
    out = std::move(elements);
  } else {
    if (!json.is_object()) return typeError(error, path, "object", json);
    bool ok = true;
    out.visitFields([&](const char* name, auto& field) {
      if (!ok) return;
      const auto member = json.find(name);
      if (member == json.end()) return;
      ok = fromJsonValue(*member, field, path.empty() ? name : path + "." + name, error);
    });
    return ok;
  }
  return true;
}

// Reads what it can: a member that does not read keeps its value (an array
// element its default) and its reason is added to `problems`.
template <class T>
void salvageJsonValue(const Json& json, T& out, const std::string& path,
                      std::vector<std::string>& problems) {
  if constexpr (IsVector<T>::value) {
    if (!json.is_array()) {
      problems.push_back("member '" + path + "': expected array, found " + json.type_name());
      return;
    }
    T elements(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      typename T::value_type element{};
      salvageJsonValue(json[i], element, path + "[" + std::to_string(i) + "]", problems);
      elements[i] = std::move(element);
    }
    out = std::move(elements);
  } else if constexpr (JsonRecord<T>) {
    if (!json.is_object()) {
      problems.push_back("member '" + path + "': expected object, found " + json.type_name());
      return;
    }
    out.visitFields([&](const char* name, auto& field) {
      const auto member = json.find(name);
      if (member == json.end()) return;
      salvageJsonValue(*member, field, path.empty() ? name : path + "." + name, problems);
    });
  } else {
    std::string error;
    if (!fromJsonValue(json, out, path, &error)) problems.push_back(std::move(error));
  }
}

}  // namespace json_detail

// The record as pretty-printed JSON (4-space indent, members in declaration
// order, final newline). Returns an empty string only if memory runs out.
template <JsonRecord T>
std::string toJsonText(const T& record) {
  try {
    return json_detail::dumpJson(json_detail::toJsonValue(record));
  } catch (const std::exception&) {
    return {};
  }
}

// Overwrite read (see the top of this file). On failure returns false, leaves
// the record unchanged, and fills *error (when given) with the reason, naming
// the member path, e.g. "member 'Levels[3]': expected boolean, found string".
template <JsonRecord T>
bool readJsonText(std::string_view text, T& record, std::string* error = nullptr) {
  try {
    json_detail::Json json;
    if (!json_detail::parseJsonObject(text, json, error)) return false;
    T copy = record;
    if (!json_detail::fromJsonValue(json, copy, std::string(), error)) return false;
    record = std::move(copy);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot read record: ") + e.what();
    return false;
  }
}

// Like readJsonText(), but keeps every member that reads: a member of the
// wrong type or out of range keeps the record's value (an array element takes
// its default), and each is described in `problems`. Returns false, leaving
// the record unchanged, only when the text is not a JSON object.
template <JsonRecord T>
bool salvageJsonText(std::string_view text, T& record, std::vector<std::string>& problems,
                     std::string* error = nullptr) {
  try {
    json_detail::Json json;
    if (!json_detail::parseJsonObject(text, json, error)) return false;
    T copy = record;
    json_detail::salvageJsonValue(json, copy, std::string(), problems);
    record = std::move(copy);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot read record: ") + e.what();
    return false;
  }
}

}  // namespace engine
