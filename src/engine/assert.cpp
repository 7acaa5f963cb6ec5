/*
 * Logs a failed check with its condition, message and place, then aborts, so control does not
 * return to the caller.
 */
#include "engine/assert.h"

#include <cstdlib>
#include <string>

#include "engine/log.h"

namespace engine::detail {

void assertionFailed(std::string_view condition, std::string_view message, const char* file,
                     int line) {
  log::error(std::string("assertion failed: ") + std::string(condition) + " (" +
             std::string(message) + ") at " + file + ":" + std::to_string(line));
  std::abort();
}

}  // namespace engine::detail
