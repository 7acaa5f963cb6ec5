/*
 * Turns the defaults JSON file into typed configuration entries and experiment switches. A reader
 * object gathers the result while the loader walks the document, and each problem is logged and
 * counted as it is met. Faults are kept local: a bad entry costs that entry, and a bad entries
 * array still lets the experiments be read. An unreadable file or a document that is not an object
 * ends the load with empty entries and false switches.
 */
#include "config/remote_config_defaults.h"

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_text.h"

namespace config {
namespace {

using Json = nlohmann::ordered_json;

class Reader {
 public:
  explicit Reader(const std::filesystem::path& file) : file_(file.string()) {}

  void problem(const std::string& where, const std::string& what) {
    engine::log::error(file_ + ": " + where + what);
    ++result.problems;
  }

  void readEntry(std::size_t index, const Json& json) {
    // Entries are counted from zero, so "entry 0" is the first in the array.
    std::string where = "entry " + std::to_string(index);
    if (!json.is_object()) return problem(where, ": not an object; entry skipped");
    const auto name = json.find("placeholderName");
    if (name == json.end() || !name->is_string()) {
      return problem(where, ": member 'placeholderName' must be a key name; entry skipped");
    }
    const std::string keyName = name->get<std::string>();
    where += " ('" + keyName + "')";
    const auto key = parseAdPlaceholder(keyName);
    if (!key) return problem(where, ": unknown key; entry skipped");
    const auto typeMember = json.find("variableType");
    // A missing member, a non-string and an unknown type name all end up as nullopt and share the
    // message below.
    const auto type = typeMember != json.end() && typeMember->is_string()
                          ? parseRemoteConfigVariableType(typeMember->get<std::string>())
                          : std::nullopt;
    if (!type) {
      return problem(where,
                     ": member 'variableType' must be BoolType, IntegerType, FloatType or "
                     "StringType; entry skipped");
    }
    // Runs before the check for a missing value, so an entry with "valeu" is reported as having an
    // unknown member, which points at the misspelling.
    for (const auto& [member, ignored] : json.items()) {
      if (member != "placeholderName" && member != "variableType" && member != "value") {
        return problem(where, ": unknown member '" + member + "'; entry skipped");
      }
    }
    const auto value = json.find("value");
    if (value == json.end()) return problem(where, ": member 'value' is missing; entry skipped");

    RemoteConfigVariable entry;
    entry.placeholderName = *key;
    entry.variableType = *type;
    std::string error;
    // The entry's variableType must already be set, as it decides which kind of JSON value is
    // accepted.
    if (!readRemoteConfigValue(*value, "value", entry, &error)) {
      return problem(where, ": " + error + "; entry skipped");
    }
    // Reached only by entries that passed the earlier checks, so a skipped entry does not turn a
    // later one into a repeat. The repeat is still appended; lookups return the first match in
    // list order.
    if (!seen_.insert(*key).second) {
      problem(where, ": repeats an earlier entry of the same key; the first one counts");
    }
    result.entries.push_back(std::move(entry));
  }

  void readExperiments(const Json& json) {
    if (!json.is_object()) return problem("member 'experiments'", " must be an object");
    for (const auto& [name, value] : json.items()) {
      // Maps the JSON name to the switch it sets; null marks a name that is not an experiment.
      // Switches the file does not mention stay false.
      bool* field = name == "RewardedJeepsABTest" ? &result.experiments.RewardedJeepsABTest
                    : name == "GarageABTest"      ? &result.experiments.GarageABTest
                    : name == "RepairJeepABTest"  ? &result.experiments.RepairJeepABTest
                                                  : nullptr;
      const std::string where = "member 'experiments." + name + "'";
      if (!field) {
        problem(where, ": unknown experiment; ignored");
      } else if (!value.is_boolean()) {
        problem(where, ": must be a Boolean; its default false is used");
      } else {
        *field = value.get<bool>();
      }
    }
  }

  RemoteConfigDefaults result;

 private:
  std::string file_;
  std::set<AD_Placeholders> seen_;
};

}  // namespace

RemoteConfigDefaults loadRemoteConfigDefaults(const std::filesystem::path& file) {
  Reader reader(file);
  std::string text;
  std::string error;
  if (engine::readFileBytes(file, text, &error) != engine::ReadStatus::Ok) {
    reader.problem("", "cannot be read (" + (error.empty() ? "missing" : error) +
                           "); no remote configuration entries");
    return reader.result;
  }
  Json json;
  // Valid JSON of another shape, such as a top-level array, is refused here too, because the
  // lookups below need an object.
  if (!engine::parseJsonText(text, json) || !json.is_object()) {
    reader.problem("", "not a JSON object; no remote configuration entries");
    return reader.result;
  }
  const auto entries = json.find("entries");
  if (entries == json.end() || !entries->is_array()) {
    reader.problem("member 'entries'", " must be an array; no remote configuration entries");
  } else {
    for (std::size_t i = 0; i < entries->size(); ++i) reader.readEntry(i, (*entries)[i]);
  }
  // The experiments member is optional: leaving it out is not counted as a problem, but a value
  // that is not an object is.
  if (const auto experiments = json.find("experiments"); experiments != json.end()) {
    reader.readExperiments(*experiments);
  }
  return reader.result;
}

}  // namespace config
