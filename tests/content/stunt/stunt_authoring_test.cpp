// Authoring stunt levels: recording a piece's instances from an object's
// children and building them again, and writing level files the game reads
// back unchanged.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "content/stunt/stunt_levels.h"
#include "content/stunt/stunt_library.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/temp_folder.h"
#include "gameplay/transform_handler.h"

namespace content {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vec3;

std::filesystem::path shippedLevel(int number) {
  return stuntLevelFile(std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets", number);
}

// Compares each coordinate with a tolerance of 0.001, because values that pass through rotations
// or a text file need not come back bit for bit.
void expectNear(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// The same turn: rotating the three axes gives the same directions.
void expectSameTurn(engine::Quat a, engine::Quat b, const std::string& what) {
  // Comparing the quaternions' components would be too strict, since q and -q are the same
  // rotation. Turning the axes compares the effect instead.
  for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}})
    expectNear(a * axis, b * axis, what);
}

// Sets up an empty scene with one recorder object. The recorder holds only a pointer to the
// fixture's level, so tests can read in level what the recorder's operations wrote.
class TransformHandlerTest : public ::testing::Test {
 protected:
  TransformHandlerTest() {
    engine.addSceneToBuild("Editor", [](engine::Scene&) {});
    engine.loadScene("Editor");
    engine.tick(0.02);
    auto& editor = engine.activeScene().createObject("Recorder");
    handler = &editor.addComponent<game::TransformHandler>();
    // The level and the piece are set before the next tick, so the component has them on its first
    // frame.
    handler->levelDataHandler = &level;
    handler->Object = StuntLibrary::instance().find(stunt::kPillar);
    engine.tick(0.02);
  }

  engine::Engine engine;
  game::LevelDataHandler level;
  game::TransformHandler* handler = nullptr;
};

// Follows one recording through its whole life: read the children, store them in the level, delete
// them, rebuild them, clear the entry. The order matters, as each operation works on what the one
// before it left.
TEST_F(TransformHandlerTest, RecordsChildrenBuildsThemAgainAndSavesAndClearsTheEntry) {
  // A designer's layout: three pillars placed by hand.
  const Vec3 places[] = {{0, 0, 10}, {4, 1, 20}, {-3, 0, 30}};
  // Each pillar gets its own place, turn and height, so a mix-up of instances shows. The last one,
  // i = 2, is turned 60 degrees and is 3 high.
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& pillar = engine.instantiate(
        *handler->Object, places[i], engine::Quat::euler(0, 30.0f * i, 0), &handler->gameObject());
    pillar.transform().setLocalScale({1, 1.0f + i, 1});
  }
  LogCapture capture;
  // Operations are called by name, so renaming one in the component is not caught by the compiler
  // but fails here.
  handler->callOperation("GetTransformValues");
  EXPECT_TRUE(capture.contains("numberOfChilds : 3", LogLevel::Info));
  ASSERT_EQ(handler->childPosition.size(), 3u);
  expectNear(handler->childPosition[1], places[1], "second pillar's place");
  expectNear(handler->childScale[2], {1, 3, 1}, "third pillar's scale");

  // Three children of the same piece make a single level entry with three positions, not three
  // entries.
  handler->callOperation("SetLevelData");
  EXPECT_TRUE(capture.contains("Data Saved Successfully", LogLevel::Info));
  ASSERT_EQ(level.levelData.size(), 1u);
  EXPECT_EQ(level.levelData[0].levelObject, handler->Object);
  EXPECT_EQ(level.levelData[0].levelObjectPositions.size(), 3u);

  // Off the scene and back from the recording.
  handler->callOperation("DeleteObjects");
  // The children are counted after a tick, which lets the deletion finish. The rebuild then starts
  // from an empty parent, so the pillars checked below can only come from the recording.
  engine.tick(0.02);
  EXPECT_EQ(handler->gameObject().childCount(), 0);
  handler->callOperation("CreateObjects");
  // The second call must only log that the objects exist; if it built again, there would be 6
  // children and not 3.
  handler->callOperation("CreateObjects");
  EXPECT_TRUE(capture.contains("Objects Already Created", LogLevel::Info));
  ASSERT_EQ(handler->gameObject().childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const engine::Transform& made = handler->gameObject().child(i).transform();
    expectNear(made.position(), places[i], "rebuilt place " + std::to_string(i));
    expectSameTurn(made.rotation(), engine::Quat::euler(0, 30.0f * i, 0),
                   "rebuilt turn " + std::to_string(i));
    expectNear(made.localScale(), {1, 1.0f + i, 1}, "rebuilt scale " + std::to_string(i));
  }

  handler->callOperation("ClearSavedData");
  EXPECT_TRUE(level.levelData.empty());
  // Clearing again with no entry left is allowed and is only logged.
  handler->callOperation("ClearSavedData");
  EXPECT_TRUE(capture.contains("No Data To Clear", LogLevel::Info));
  handler->callOperation("ResetTransformValues");
  handler->callOperation("DeleteObjects");
  EXPECT_TRUE(capture.contains("No Object To Delete", LogLevel::Info));
}

// The shipped level is first copied to the target, because the route is read by a separate
// function and the saved file must still have it. Saving therefore goes over an existing file and
// has to keep what that file says about the route.
TEST(StuntLevelWriteTest, ASavedLevelReadsBackAsItWasAndKeepsItsRoute) {
  engine::test_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / "4.json";
  std::string shipped;
  ASSERT_EQ(engine::readFileBytes(shippedLevel(4), shipped, nullptr), engine::ReadStatus::Ok);
  ASSERT_TRUE(engine::writeFileDurably(file, shipped));

  const game::LevelDataHandler original = loadStuntLevel(shippedLevel(4), 4);
  std::string error;
  ASSERT_TRUE(saveStuntLevel(original, file, &error)) << error;
  LogCapture capture;
  const game::LevelDataHandler again = loadStuntLevel(file, 4);
  EXPECT_FALSE(capture.contains("", LogLevel::Error)) << "the written file is clean";

  EXPECT_EQ(again.name, original.name);
  expectNear(again.endPointPosition, original.endPointPosition, "finish");
  expectSameTurn(again.endPointRotation, original.endPointRotation, "finish turn");
  // The sizes must match before the loop, which uses one index for both lists.
  ASSERT_EQ(again.levelData.size(), original.levelData.size());
  for (std::size_t e = 0; e < original.levelData.size(); ++e) {
    const auto& a = original.levelData[e];
    const auto& b = again.levelData[e];
    EXPECT_EQ(b.levelObject, a.levelObject) << "entry " << e;
    ASSERT_EQ(b.levelObjectPositions.size(), a.levelObjectPositions.size());
    for (std::size_t i = 0; i < a.levelObjectPositions.size(); ++i) {
      const std::string what = "entry " + std::to_string(e) + " instance " + std::to_string(i);
      expectNear(b.levelObjectPositions[i], a.levelObjectPositions[i], what);
      // Rotations are compared as turns, so a quaternion that comes back with its sign reversed
      // still passes.
      expectSameTurn(b.levelObjectRotations[i], a.levelObjectRotations[i], what);
      expectNear(b.levelObjectScales[i], a.levelObjectScales[i], what);
    }
  }
  EXPECT_EQ(loadStuntRoute(file).size(), loadStuntRoute(shippedLevel(4)).size())
      << "the designers' route survives the rewrite";
}

// The level itself is a good shipped one and only the target is at fault: its folder is never
// created. The save has to return false, name the file in the error and not leave a file at the
// target path.
TEST(StuntLevelWriteTest, AFailedWriteSaysWhyAndLeavesNothingBehind) {
  engine::test_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / "missing-folder" / "1.json";
  std::string error;
  EXPECT_FALSE(saveStuntLevel(loadStuntLevel(shippedLevel(1), 1), file, &error));
  EXPECT_NE(error.find("1.json"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace content
