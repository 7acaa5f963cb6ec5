// The mode parts: every mode has its part, and the part answers for the
// mode it was made for.

#include <gtest/gtest.h>

#include <string>

#include "gameplay/modes/mode_part.h"
#include "gameplay/vkt_game_controller.h"

namespace game::test {
namespace {

struct ModeCase {
  CurrentMode mode;
  int levelTwoScene;  // build position of level 2's scene, -1 without level scenes
  bool timed;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << toString(c.mode); }

class ModeParts : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeParts, EachModeGetsItsOwnPart) {
  const ModeCase& c = GetParam();
  VKT_GameController controller;
  const std::unique_ptr<ModePart> part = makeModePart(c.mode, controller);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->mode(), c.mode);
  EXPECT_EQ(part->levelSceneBuildIndex(2), c.levelTwoScene);
  EXPECT_EQ(levelSceneBuildIndex(c.mode, 2), c.levelTwoScene);
  EXPECT_EQ(part->timed(), c.timed);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeParts,
                         ::testing::Values(ModeCase{CurrentMode::CarrerMode, 6, true},
                                           ModeCase{CurrentMode::CargoMode, 36, true},
                                           ModeCase{CurrentMode::ParkingMode, 66, false},
                                           ModeCase{CurrentMode::Stunt, -1, false},
                                           ModeCase{CurrentMode::OpenWorld, -1, false}),
                         [](const auto& info) { return std::string(toString(info.param.mode)); });

}  // namespace
}  // namespace game::test
