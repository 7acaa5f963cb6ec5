#pragma once
// Reading the JSON data files the game ships (levels, vehicles, menus):
// the file's text parsed as one JSON object, or one error line that names
// the file, says what is wrong and what the game does instead.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace engine {

// The object in `file`. When the file cannot be read or holds anything but
// a JSON object, logs "FILE: cannot be read (why); FALLBACK" or
// "FILE: is not a JSON object; FALLBACK" as an error and returns nothing.
// `fallback` says what is used instead ("using the built-in vehicles").
std::optional<nlohmann::json> readJsonObjectFile(const std::filesystem::path& file,
                                                 std::string_view fallback);

}  // namespace engine
