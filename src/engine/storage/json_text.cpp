/*
 * Measures the bracket depth of a text with a plain scan, then hands the text to the JSON library
 * and turns its exceptions into false and a reason. Both public overloads go through one template,
 * so the two JSON types follow the same rules.
 */
#include "engine/storage/json_text.h"

#include <algorithm>
#include <exception>

namespace engine {
namespace {

template <class Json>
bool parse(std::string_view text, Json& out, std::string* error, int maxDepth) {
  if (jsonNestingDepth(text, maxDepth) > maxDepth) {
    if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return false;
  }
  try {
    // Parsed into a local first, so that a throw leaves the caller's value as it was.
    Json parsed = Json::parse(text);
    out = std::move(parsed);
    return true;
  } catch (const nlohmann::json::exception& e) {
    // parse_error for bad syntax, out_of_range for numbers like 1e400.
    if (error) *error = std::string("not valid JSON: ") + e.what();
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot be parsed: ") + e.what();
  }
  return false;
}

}  // namespace

int jsonNestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string and brackets behind it stay uncounted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

bool parseJsonText(std::string_view text, nlohmann::json& out, std::string* error, int maxDepth) {
  return parse(text, out, error, maxDepth);
}

bool parseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string* error,
                   int maxDepth) {
  return parse(text, out, error, maxDepth);
}

}  // namespace engine
