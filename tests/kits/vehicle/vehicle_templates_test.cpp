// Vehicle data and the templates built from it.

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/log.h"
#include "kits/vehicle/vehicle_appearance.h"
#include "kits/vehicle/vehicle_test_support.h"

namespace kits {
namespace {

using test::VehicleTest;

// Checks the path from the vehicle data file through definitions to templates and driving copies.
// The fixture gives a test its own temporary folder, where write stores altered JSON, often made
// by shippedWith from the shipped file. The loader reads that file and must return twelve
// definitions whatever the content, while a LogCapture created just before the load collects its
// complaints. Templates then come from createVehicleTemplate or from the catalog, which keeps what
// it has built.
class VehicleTemplatesTest : public VehicleTest {
 protected:
  VehicleTemplatesTest() {
    // The test's name is part of the path, so tests running at the same time do not write over
    // each other's file.
    folder =
        std::filesystem::temp_directory_path() /
        ("offroad-vehicles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  // Runs after failed assertions too, so the folder does not stay behind.
  ~VehicleTemplatesTest() override { std::filesystem::remove_all(folder); }

  std::filesystem::path write(const std::string& text) {
    const std::filesystem::path file = folder / "vehicles.json";
    // The temporary stream is closed at the end of this statement, so the loader finds the whole
    // text. The name is fixed: a second call in the same test replaces the first file.
    std::ofstream(file) << text;
    return file;
  }
  // The shipped file with one entry's field replaced by `value` (JSON text),
  // or removed when `value` is empty.
  std::string shippedWith(int entry, const std::string& field, const std::string& value) {
    std::ifstream in(test::shippedVehicles());
    nlohmann::json json = nlohmann::json::parse(in);
    auto& vehicle = json["vehicles"][static_cast<std::size_t>(entry)];
    // An empty string means removal, so a JSON null has to be passed as the text null.
    if (value.empty()) {
      vehicle.erase(field);
    } else {
      // The value is parsed as JSON, so a string needs its own quotes inside the C++ literal.
      vehicle[field] = nlohmann::json::parse(value);
    }
    return json.dump(2);
  }

  std::filesystem::path folder;
};

TEST_F(VehicleTemplatesTest, TheShippedDataHoldsTwelveDistinctVehiclesWithoutComplaint) {
  engine::LogCapture log;
  const std::vector<VehicleDefinition> vehicles = loadVehicleDefinitions(test::shippedVehicles());
  // Turns each logged line into a failure that shows its text, which says more than a wrong count
  // would.
  for (const auto& line : log.lines()) ADD_FAILURE() << line.text;
  ASSERT_EQ(vehicles.size(), 12u);
  for (std::size_t i = 0; i < vehicles.size(); ++i) {
    SCOPED_TRACE(vehicles[i].name);
    EXPECT_NE(vehicles[i].name.rfind("Vehicle ", 0), 0u) << "not the built-in fallback";
    // Comparing only with earlier entries covers each pair once.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(vehicles[i].name, vehicles[j].name);
    EXPECT_FALSE(vehicles[i].paintSlots.empty());
  }
  EXPECT_NE(vehicles[0].mass, vehicles[6].mass);
  EXPECT_NE(vehicles[0].maxspeed, vehicles[11].maxspeed);
}

TEST_F(VehicleTemplatesTest, ATemplateHasTheChildrenTheGameFindsByPosition) {
  const VehicleDefinition definition = loadVehicleDefinitions(test::shippedVehicles())[3];
  auto prefab = createVehicleTemplate(definition);
  const char* children[] = {"EndView",    "Body",    "Wheels",           "BrakeLights",
                            "MudTrigger", "Effects", "NitrousParticles", "All Audio Sources"};
  ASSERT_EQ(prefab->childCount(), 8);
  // The order is the contract: code that asks for child(6) gets the wrong object if a child is
  // inserted or moved.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(prefab->child(i).name(), children[i]);
  EXPECT_EQ(prefab->name(), definition.name);
  EXPECT_EQ(prefab->tag(), "Player");
  EXPECT_FALSE(prefab->child(0).activeSelf()) << "the end view waits for the level's end";
  EXPECT_NE(prefab->child(0).getComponent<engine::Camera>(), nullptr) << "it is a view";
  EXPECT_FALSE(prefab->child(6).activeSelf()) << "nitrous flames wait for the boost";
  EXPECT_EQ(prefab->child(1).tag(), "Player");
  EXPECT_NE(prefab->child(1).getComponent<engine::BoxCollider>(), nullptr);
  EXPECT_EQ(prefab->child(3).child(0).name(), "Lights");
  EXPECT_FALSE(prefab->child(3).child(0).activeSelf());
  EXPECT_EQ(prefab->child(4).tag(), "MudTrigger");
  EXPECT_TRUE(prefab->child(4).getComponent<engine::BoxCollider>()->isTrigger());
  // The name with a slash is a path, so the splash must sit below MudParticles and not beside it.
  for (const char* effect : {"WaterParticles", "MudParticles", "MudParticles/MudSplash0", "Hit0"}) {
    ASSERT_NE(prefab->child(5).findChild(effect), nullptr) << effect;
    EXPECT_FALSE(prefab->child(5).findChild(effect)->activeSelf());
  }
  EXPECT_EQ(prefab->child(7).getComponentsInChildren<engine::AudioSource>(true).size(), 4u);

  auto* controller = prefab->getComponent<VehicleController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_FLOAT_EQ(controller->maxEngineTorque, definition.maxEngineTorque);
  EXPECT_FLOAT_EQ(controller->maxspeed, definition.maxspeed);
  EXPECT_FLOAT_EQ(controller->highspeedsteerAngle, definition.highspeedsteerAngle);
  EXPECT_FLOAT_EQ(controller->fuelTankCapacity, definition.fuelTankCapacity);
  // A new vehicle starts with a full tank.
  EXPECT_FLOAT_EQ(controller->fuelTank, definition.fuelTankCapacity);
  EXPECT_FLOAT_EQ(controller->fuelConsumptionRate, definition.fuelConsumptionRate);
  EXPECT_EQ(controller->currentMode, VehicleMode::Road);
  EXPECT_EQ(controller->wheels.size(), 4u);
  EXPECT_FLOAT_EQ(prefab->getComponent<engine::Rigidbody>()->mass(), definition.mass);
  auto* look = prefab->getComponent<VehicleAppearance>();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->bodyColor, definition.bodyColor);
  ASSERT_EQ(look->paintSlots.size(), definition.paintSlots.size());
  // Asking for the last slot also shows that the list was built to its end. A part name the
  // vehicle does not have gives null.
  EXPECT_NE(look->slot(definition.paintSlots.back()), nullptr);
  EXPECT_EQ(look->slot("Spoiler"), nullptr);
}

TEST_F(VehicleTemplatesTest, CopiesDriveOnTheirOwnAndStuntTemplatesAreStuntVehicles) {
  makeGround();
  VehicleCatalog catalog = VehicleCatalog::load(test::shippedVehicles());
  const engine::GameObject& stunt = catalog.vehicleTemplate(2, VehicleMode::Stunt);
  EXPECT_EQ(stunt.getComponent<VehicleController>()->currentMode, VehicleMode::Stunt);
  // Comparing addresses proves that the catalog returns the same template again and does not build
  // an equal one. The next check shows that each mode has a separate template.
  EXPECT_EQ(&catalog.vehicleTemplate(2, VehicleMode::Stunt), &stunt) << "built once";
  EXPECT_NE(&catalog.vehicleTemplate(2), &stunt);

  engine::GameObject& a =
      engine.instantiate(catalog.vehicleTemplate(2), {-5, 1, 0}, engine::Quat::identity());
  engine::GameObject& b =
      engine.instantiate(catalog.vehicleTemplate(2), {5, 1, 0}, engine::Quat::identity());
  auto* carA = a.getComponent<VehicleController>();
  ASSERT_EQ(carA->wheelModels.size(), 4u);
  // The wheel references must be redirected to the copy's own children during instantiation. If
  // they still pointed at the template, the copy would move the template's wheels.
  EXPECT_EQ(carA->wheelModels[0].get(), a.findChild("Wheels/FrontLeft"))
      << "the copy moves its own wheels";
  EXPECT_EQ(a.child(6).name(), "NitrousParticles");
  // Only the first copy gets throttle. The second must stay in place, which shows that the two
  // share no input or motion.
  carA->input.throttle = 1;
  run(3);
  EXPECT_GT(a.transform().position().z, 10);
  EXPECT_NEAR(b.transform().position().z, 0, 0.1f);
  // Instantiating adds a suffix of seven characters to the name, which is cut off before the
  // comparison.
  EXPECT_EQ(catalog.definition(2).name, a.name().substr(0, a.name().size() - 7));
}

TEST_F(VehicleTemplatesTest, ABadFieldIsLoggedWithFileEntryAndFieldAndTakesItsDefault) {
  // Fallback values depend on the index, so they must come from the same entry that the cases
  // spoil.
  const VehicleDefinition defaults = builtInVehicle(4);
  struct Case {
    const char* field;
    const char* value;  // JSON; empty: the field is removed
    const char* says;
    bool (*keptDefault)(const VehicleDefinition& read, const VehicleDefinition& defaults);
  };
  // Each row spoils a single field of entry 4, by wrong type, range, length or absence. The
  // wheelBase row differs: 9 is a number, but it conflicts with the body's length, so the row
  // checks only that the result fits the body.
  const Case cases[] = {
      {"mass", "\"heavy\"", "must be a number from 100 to 50000 (kg)",
       [](const VehicleDefinition& r, const VehicleDefinition& d) { return r.mass == d.mass; }},
      {"maxspeed", "-20", "must be a number from 5 to 400 (km/h)",
       [](const VehicleDefinition& r, const VehicleDefinition& d) {
         return r.maxspeed == d.maxspeed;
       }},
      {"maxEngineTorque", "", "is missing",
       [](const VehicleDefinition& r, const VehicleDefinition& d) {
         return r.maxEngineTorque == d.maxEngineTorque;
       }},
      {"bodySize", "[2, 1]", "must be three numbers",
       [](const VehicleDefinition& r, const VehicleDefinition& d) {
         return r.bodySize == d.bodySize;
       }},
      {"bodyColor", "[0.5, 2, 0]", "must be three numbers from 0 to 1",
       [](const VehicleDefinition& r, const VehicleDefinition& d) {
         return r.bodyColor == d.bodyColor;
       }},
      {"paintSlots", "[]", "must be a list of part names",
       [](const VehicleDefinition& r, const VehicleDefinition& d) {
         return r.paintSlots == d.paintSlots;
       }},
      {"driveWheels", "\"Both\"", "must be \"Front\", \"Rear\" or \"All\"",
       [](const VehicleDefinition& r, const VehicleDefinition&) {
         return r.driveWheels == DriveWheels::All;
       }},
      {"fuelConsumptionRate", "null", "must be a number",
       [](const VehicleDefinition& r, const VehicleDefinition& d) {
         return r.fuelConsumptionRate == d.fuelConsumptionRate;
       }},
      {"wheelBase", "9", "must be shorter than the body",
       [](const VehicleDefinition& r, const VehicleDefinition&) {
         return r.wheelBase < r.bodySize.z;
       }},
  };
  const VehicleDefinition shipped = loadVehicleDefinitions(test::shippedVehicles())[4];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Starts from the shipped data each time, so the damage of one row does not carry over to the
    // next.
    const std::filesystem::path file = write(shippedWith(4, c.field, c.value));
    engine::LogCapture log;
    const std::vector<VehicleDefinition> read = loadVehicleDefinitions(file);
    ASSERT_EQ(read.size(), 12u);
    // A copy of the lines as they stand now. The shipped file is loaded again further down while
    // the capture is still active, and that must not affect these checks.
    const std::vector<engine::LogCapture::Line> lines = log.lines();
    // Stops the test here if the count is wrong, since the next lines read the first element.
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0].text;
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find("vehicle 4 (\"" + shipped.name + "\")"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("field '") + c.field + "'"), std::string::npos) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_TRUE(c.keptDefault(read[4], defaults));
    EXPECT_EQ(read[4].name, shipped.name) << "the rest of the entry is read";
    // A bad field in entry 4 must not shift or replace its neighbour.
    EXPECT_EQ(read[5].name, loadVehicleDefinitions(test::shippedVehicles())[5].name);
    // The vehicle still builds and drives.
    auto prefab = createVehicleTemplate(read[4]);
    EXPECT_NE(prefab->getComponent<VehicleController>(), nullptr);
  }
}

TEST_F(VehicleTemplatesTest, ABrokenFileGivesTheBuiltInVehiclesWithOneLine) {
  struct Case {
    const char* name;
    std::string text;  // empty: no file at all
    const char* says;
    int builtIn;  // entries that fell back
  };
  // In the last row the list holds one entry that is no object, and the other eleven are absent.
  // Both kinds fall back, which makes twelve.
  const Case cases[] = {
      {"missing file", "", "cannot be read", 12},
      {"not JSON", "{\"vehicles\": [", "is not a JSON object", 12},
      {"no list", "{\"vehicles\": 3}", "field 'vehicles' must be a list of 12 vehicles", 12},
      {"an entry that is no object", "{\"vehicles\": [7]}", "vehicle 0 is not an object", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For an empty text nothing is written, so the path names a file that does not exist.
    const std::filesystem::path file = c.text.empty() ? folder / "absent.json" : write(c.text);
    engine::LogCapture log;
    const std::vector<VehicleDefinition> read = loadVehicleDefinitions(file);
    ASSERT_EQ(read.size(), 12u);
    EXPECT_TRUE(log.contains(c.says, engine::LogLevel::Error));
    EXPECT_TRUE(log.contains(file.string()));
    int fallbacks = 0;
    // Each comparison adds 1 when the name equals that of the built-in vehicle at the same index.
    for (int i = 0; i < 12; ++i)
      fallbacks += read[static_cast<std::size_t>(i)].name == builtInVehicle(i).name;
    EXPECT_EQ(fallbacks, c.builtIn);
  }
}

TEST_F(VehicleTemplatesTest, MissingEntriesAreNamedAndExtraOnesIgnored) {
  std::ifstream in(test::shippedVehicles());
  nlohmann::json json = nlohmann::json::parse(in);
  auto& list = json["vehicles"];
  // Keeps entries 0 to 9, so 10 and 11 are missing and two lines are expected.
  list.erase(list.begin() + 10, list.end());  // ten left
  engine::LogCapture log;
  std::vector<VehicleDefinition> read = loadVehicleDefinitions(write(json.dump()));
  EXPECT_EQ(log.count("is missing; using the built-in vehicle"), 2);
  EXPECT_TRUE(log.contains("vehicle 10 is missing"));
  EXPECT_EQ(read[10].name, builtInVehicle(10).name);
  // The variable list refers into the JSON document, which still holds the ten entries, so index 9
  // is the last one kept.
  EXPECT_EQ(read[9].name, list[9]["name"].get<std::string>());

  // Ten entries and five copies of the first make fifteen, three more than are used.
  for (int i = 0; i < 5; ++i) list.push_back(list[0]);  // fifteen
  // Drops the lines about missing entries, so that the next checks see only the second load.
  log.clear();
  read = loadVehicleDefinitions(write(json.dump()));
  EXPECT_EQ(read.size(), 12u);
  EXPECT_TRUE(log.contains("only the first 12 are used", engine::LogLevel::Warning));
}

TEST_F(VehicleTemplatesTest, AnIndexOutsideTheTwelveIsLoggedAndReadsAsVehicleZero) {
  VehicleCatalog catalog = VehicleCatalog::load(test::shippedVehicles());
  EXPECT_EQ(catalog.size(), 12);
  engine::LogCapture log;
  // Compares addresses: an index outside the range yields vehicle 0 itself, not a copy. 12 is the
  // first index past the end, and -1 below tests the other side.
  EXPECT_EQ(&catalog.definition(12), &catalog.definition(0));
  EXPECT_EQ(&catalog.vehicleTemplate(-1), &catalog.vehicleTemplate(0));
  // One line for each of the two bad indices; the calls with index 0 add none.
  EXPECT_EQ(log.count("vehicle index"), 2);
}

}  // namespace
}  // namespace kits
