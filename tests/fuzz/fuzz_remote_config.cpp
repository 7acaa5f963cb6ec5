// The remote-configuration document as a download or a cache file brings it,
// read into every type of value, and the bundled defaults file.

#include <filesystem>
#include <string>

#include "config/remote_config_defaults.h"
#include "config/remote_config_variable.h"
#include "fuzz_support.h"
#include "services/document_fetcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Set up once, on the first input; later inputs in the same process overwrite the same file.
  static const std::filesystem::path file = [] {
    fuzz::quietLog();
    return fuzz::scratchFolder("remote-config") / "remote_config_defaults.json";
  }();
  const services::FetchedDocument document =
      services::parseDocument(std::string(fuzz::asText(data, size)), services::FetchLimits{});
  if (document.status == services::FetchStatus::Ok) {
    for (const auto& [key, value] : document.document.items()) {
      // Each value is read as all four types, whatever it really holds, so mismatched pairs are
      // covered too. The results are not looked at: the run only has to come through without a
      // crash.
      for (const auto type : {config::RemoteConfigVariableType::BoolType,
                              config::RemoteConfigVariableType::IntegerType,
                              config::RemoteConfigVariableType::FloatType,
                              config::RemoteConfigVariableType::StringType}) {
        // A new entry for each type, so nothing read as one type carries over into the next.
        config::RemoteConfigVariable entry;
        entry.variableType = type;
        std::string error;
        config::readRemoteConfigValue(value, key, entry, &error);
      }
    }
  }
  // The raw bytes go to the defaults loader even when parseDocument turned them down, so it meets
  // broken files as well.
  fuzz::writeInput(file, data, size);
  config::loadRemoteConfigDefaults(file);
  return 0;
}
