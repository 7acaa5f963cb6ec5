/*
 * Does the parts of record reading and writing that do not depend on the record's type, so that
 * the header's templates can share them: parsing, printing, widening floats and wording errors.
 */
#include "engine/storage/json_record.h"

#include <charconv>

#include "engine/storage/json_text.h"

namespace engine::json_detail {

// Prints the float in its shortest form and reads those digits back as a double: 0.1f gives "0.1",
// which reads as 0.1.
double widenFloatForJson(float value) {
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  double wide = value;
  if (written.ec == std::errc()) std::from_chars(digits, written.ptr, wide);
  return wide;
}

bool parseJsonObject(std::string_view text, Json& out, std::string* error) {
  if (!parseJsonText(text, out, error)) return false;
  if (!out.is_object()) {
    if (error) *error = std::string("top level is ") + out.type_name() + ", expected object";
    return false;
  }
  return true;
}

std::string dumpJson(const Json& value) {
  return value.dump(4, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Returns false so that a caller can report and fail in one return statement.
bool typeError(std::string* error, const std::string& path, std::string_view expected,
               const Json& found) {
  if (error) {
    *error =
        "member '" + path + "': expected " + std::string(expected) + ", found " + found.type_name();
  }
  return false;
}

bool rangeError(std::string* error, const std::string& path) {
  if (error) *error = "member '" + path + "': number out of range";
  return false;
}

}  // namespace engine::json_detail
