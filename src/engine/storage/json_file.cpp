/*
 * Reads a file's bytes, parses them and requires a JSON object at the top; each stage that fails
 * ends in one logged line and an empty result.
 */
#include "engine/storage/json_file.h"

#include <string>

#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_text.h"

namespace engine {

std::optional<nlohmann::json> readJsonObjectFile(const std::filesystem::path& file,
                                                 std::string_view fallback) {
  const std::string name = file.string();
  std::string text, error;
  if (readFileBytes(file, text, &error) != ReadStatus::Ok) {
    // A failed read that left no reason in error is reported as missing, so the line still names a
    // cause.
    log::error(name + ": cannot be read (" + (error.empty() ? "missing" : error) + "); " +
               std::string(fallback));
    return std::nullopt;
  }
  nlohmann::json document;
  if (!parseJsonText(text, document, &error)) {
    log::error(name + ": is not a JSON object (" + error + "); " + std::string(fallback));
    return std::nullopt;
  }
  if (!document.is_object()) {
    log::error(name + ": is not a JSON object; " + std::string(fallback));
    return std::nullopt;
  }
  return document;
}

}  // namespace engine
