#pragma once
// Parsing JSON text that comes from outside the game: the player's files,
// the data files, downloaded documents. Every reader goes through here, so
// none hands the JSON library input that it cannot take: text nested deeper
// than a limit is refused before it is parsed (copying or printing a deeply
// nested value recurses once per level and would overflow the stack), and
// numbers beyond the range of a double (1e400) are refused, never thrown.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// Deeper than any file the game reads (its deepest data file nests 5 levels).
inline constexpr int kMaxJsonDepth = 32;

// The deepest nesting of arrays and objects in `text`, counting brackets
// outside strings; stops counting once `limit` is passed.
int jsonNestingDepth(std::string_view text, int limit);

// Parses `text` into `out`. Returns false, leaving `out` as it was, when the
// text nests deeper than `maxDepth`, is not JSON, holds a number outside the
// range of a double, or memory runs out; *error (when given) says which.
// Never throws.
bool parseJsonText(std::string_view text, nlohmann::json& out, std::string* error = nullptr,
                   int maxDepth = kMaxJsonDepth);
bool parseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string* error = nullptr,
                   int maxDepth = kMaxJsonDepth);

}  // namespace engine
