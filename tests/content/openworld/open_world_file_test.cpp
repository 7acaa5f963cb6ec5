// Reading the open world's map file.

#include "content/openworld/open_world_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/log.h"
#include "engine/storage/durable_file.h"

namespace content {
namespace {

// A mission's own parts are read under a name made for them ("FILE
// missions[N]"); the lines about their bad fields name it whole.
TEST(OpenWorldFileTest, ABadFieldInAMissionIsLoggedUnderTheMissionsName) {
  std::string text;
  ASSERT_EQ(engine::readFileBytes(
                std::string(OFFROAD_SOURCE_DIR) + "/assets/openworld/OpenWorld_OffRoad.json", text),
            engine::ReadStatus::Ok);
  auto world = nlohmann::json::parse(text);
  world["missions"][0]["route"]["waypoints"][1]["position"] = "north";
  engine::LogCapture capture;
  const OpenWorldSpec spec = parseOpenWorld(world.dump(), "map.json");
  EXPECT_FALSE(spec.missions.empty());
  EXPECT_TRUE(capture.contains("map.json missions[0]: field 'route.waypoints[1].position'",
                               engine::LogLevel::Error));
}

}  // namespace
}  // namespace content
