// Every reader of a file from outside the game survives hostile files: deep
// nesting, numbers beyond a double's range, a FIFO, a link to /dev/zero and
// a file far too large. Each one returns with a log line naming the file,
// and the game goes on with its safe values.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "config/install_services.h"
#include "config/remote_config_defaults.h"
#include "content/levels/level_file.h"
#include "content/openworld/open_world_file.h"
#include "content/startup_scenes.h"
#include "desktop/input_bindings.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_file.h"
#include "engine/storage/json_text.h"
#include "engine/storage/prefs.h"
#include "engine/storage/temp_folder.h"
#include "kits/vehicle/vehicle_templates.h"
#include "services/ad_network.h"

namespace {

namespace fs = std::filesystem;

// Arrays (or objects) nested `depth` deep, then one more member: the
// member makes the JSON library copy the deep value while it parses.
std::string deepThenMember(int depth, bool objects) {
  // A depth of 2 with arrays gives {"int": {"A": [[1]], "B": 2}, "entries": [], "keyboard": {}}.
  // Each opening is matched by a closing, so the text is valid JSON and only its depth can be the
  // reason to refuse it.
  std::string text = "{\"int\": {\"A\": ";
  for (int i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
  text += "1";
  for (int i = 0; i < depth; ++i) text += objects ? "}" : "]";
  text += ", \"B\": 2}, \"entries\": [], \"keyboard\": {}}";
  return text;
}

// A way to spoil one path. make receives a path in a new, empty folder and must create something
// there, be it a file, a pipe or a link.
struct HostileFile {
  const char* name;
  std::function<void(const fs::path&)> make;
};

void writeText(const fs::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // reader opens the file.
  std::ofstream(file, std::ios::binary) << text;
}

// Each entry defeats a different careless reader. 1e400 is valid JSON but exceeds the largest
// double, about 1.8e308. Opening a FIFO normally blocks until a writer appears, and none does.
// /dev/zero never reaches an end, so reading to the end would not finish.
const HostileFile kHostileFiles[] = {
    {"deepArrays", [](const fs::path& f) { writeText(f, deepThenMember(100000, false)); }},
    {"deepObjects", [](const fs::path& f) { writeText(f, deepThenMember(50000, true)); }},
    {"hugeNumber", [](const fs::path& f) { writeText(f, R"({"int": {"A": 1e400}})"); }},
    {"hugeNegativeNumber",
     [](const fs::path& f) { writeText(f, R"({"float": {"A": -1e400}, "entries": []})"); }},
    {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
    {"linkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
    {"farTooLarge",
     [](const fs::path& f) {
       writeText(f, "{}");
       // Growing the file adds zero bytes without building them in memory. The size is one byte
       // over the limit, the smallest that must be refused.
       fs::resize_file(f, engine::kMaxReadBytes + 1);
     }},
};

void PrintTo(const HostileFile& f, std::ostream* out) { *out << f.name; }

// Pairs a loader with the file name it is tested under. read may add checks of its own, such as
// that defaults came back; the log line is checked for all readers by the test itself.
struct Reader {
  const char* name;
  const char* fileName;
  std::function<void(const fs::path& file)> read;
};

const Reader kReaders[] = {
    {"preferences", "prefs.json",
     [](const fs::path& file) {
       // The store takes a folder and finds its file there, so it gets the parent path. A and B
       // are keys in the hostile texts, and neither may survive from a refused file.
       engine::PreferenceStore store(file.parent_path());
       EXPECT_FALSE(store.hasKey("A"));
       EXPECT_FALSE(store.hasKey("B"));
     }},
    {"bindings", "bindings.json",
     [](const fs::path& file) { EXPECT_EQ(desktop::loadBindings(file), desktop::Bindings{}); }},
    {"startup", "startup.json", [](const fs::path& file) { content::loadStartupSettings(file); }},
    {"services", "services.json", [](const fs::path& file) { config::loadServiceSettings(file); }},
    {"remoteConfigDefaults", "remote_config_defaults.json",
     [](const fs::path& file) {
       EXPECT_TRUE(config::loadRemoteConfigDefaults(file).entries.empty());
     }},
    {"level", "1.json",
     [](const fs::path& file) { content::loadLevelFile(file, game::CurrentMode::CarrerMode, 1); }},
    {"openWorld", "open_world.json",
     [](const fs::path& file) { content::loadOpenWorldFile(file); }},
    {"vehicles", "vehicles.json", [](const fs::path& file) { kits::loadVehicleDefinitions(file); }},
    {"adNetworks", "ad_networks.json",
     [](const fs::path& file) { services::loadAdNetworkSettings(file, "mediation"); }},
    {"dataFile", "showroom.json",
     [](const fs::path& file) { EXPECT_FALSE(engine::readJsonObjectFile(file, "using none")); }},
};

void PrintTo(const Reader& r, std::ostream* out) { *out << r.name; }

class HostileFileTest : public ::testing::TestWithParam<std::tuple<HostileFile, Reader>> {};

// Runs for each pairing of a hostile file with a reader. Returning at all is part of the result,
// since a hang or a crash would end the run here.
TEST_P(HostileFileTest, IsRefusedWithALogLineThatNamesTheFile) {
  const auto& [hostile, reader] = GetParam();
  engine::test_support::TempFolder folder;
  const fs::path file = folder.path() / reader.fileName;
  hostile.make(file);
  // An assertion that fails inside make leaves only that function. Without this check the reader
  // would run on a file that was never created.
  if (HasFatalFailure()) return;
  // Capturing begins just before the read, so the lines examined belong to the reader. Info lines
  // do not count: a refusal has to be a warning or worse and contain the full path.
  engine::LogCapture capture;
  reader.read(file);
  bool named = false;
  for (const auto& line : capture.lines()) {
    named = named || (line.level != engine::LogLevel::Info &&
                      line.text.find(file.string()) != std::string::npos);
  }
  EXPECT_TRUE(named) << "no warning or error names " << file;
}

INSTANTIATE_TEST_SUITE_P(Readers, HostileFileTest,
                         ::testing::Combine(::testing::ValuesIn(kHostileFiles),
                                            ::testing::ValuesIn(kReaders)),
                         [](const auto& info) {
                           // Gives names such as fifo_bindings. GoogleTest needs them unique and
                           // made of letters, digits and underscores, which limits what the two
                           // tables may use as names.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

TEST(JsonTextTest, RefusesDeepNestingAndHugeNumbersWithoutThrowing) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // The limit is tested on both sides: kMaxJsonDepth levels pass and one more fails. Brackets
  // inside a string do not count as nesting, even after an escaped quote. 1e308 still fits a
  // double, and the last text is refused because it breaks off.
  const Case cases[] = {
      {"[[[[1]]]]", true},
      {std::string(engine::kMaxJsonDepth, '[') + std::string(engine::kMaxJsonDepth, ']'), true},
      {std::string(engine::kMaxJsonDepth + 1, '[') + std::string(engine::kMaxJsonDepth + 1, ']'),
       false},
      {"{\"a\": \"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\\\"[[[[\"}", true},  // inside a string
      {"1e400", false},
      {"[-1e400]", false},
      {"{\"a\": 1e308}", true},
      {"{\"a\": ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    nlohmann::ordered_json ordered;
    nlohmann::json plain;
    std::string error;
    // Both JSON types must give the same verdict, and the error argument may be left out. When it
    // is given, it stays empty exactly when the text is accepted.
    EXPECT_EQ(engine::parseJsonText(c.text, ordered, &error), c.accepted) << error;
    EXPECT_EQ(engine::parseJsonText(c.text, plain), c.accepted);
    EXPECT_EQ(error.empty(), c.accepted);
  }
}

}  // namespace
