// The saved paint on vehicle models outside the showroom.

#include "menus/color_customize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "menus/paint_table.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace menus {
namespace {

constexpr engine::Color kUntouched{0.5f, 0.5f, 0.5f, 1};
constexpr engine::Color kFactory{0.9f, 0.1f, 0.1f, 1};
constexpr engine::Color kCustom{0.2f, 0.4f, 0.6f, 1};  // "#336699FF"

class ColorCustomizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::SaveData::Instance = std::make_shared<game::SaveData>();
  }

  // A model with `slots` grey materials and the component, started.
  std::vector<engine::MeshRenderer*> paint(int vehicle, int slots = 4) {
    engine::GameObject& model = e.createObject("Model");
    model.setActive(false);
    auto& renderer = model.addComponent<BodyRenderer>();
    std::vector<engine::MeshRenderer*> parts;
    for (int i = 0; i < slots; ++i) {
      auto& part =
          model.createChild("Part" + std::to_string(i)).addComponent<engine::MeshRenderer>();
      part.material = {"Part", kUntouched};
      renderer.slots.emplace_back(&part);
      parts.push_back(&part);
    }
    auto& customize = model.addComponent<ColorCustomize>();
    customize.currentPlayer = vehicle;
    customize.mesh = &renderer;
    customize.Defcolor = kFactory;
    model.setActive(true);
    e.tick(0.02);
    return parts;
  }

  engine::Engine e;
};

TEST_F(ColorCustomizeTest, FixedSlotsAndTheBodySlotTakeTheFactoryColour) {
  // Per vehicle, the slots that end in the factory colour: the fixed ones
  // plus the paint table's body slot.
  const std::vector<std::vector<int>> painted = {
      {0, 3}, {0}, {0, 1}, {0}, {2}, {0}, {0}, {0}, {0, 1}, {0}, {0, 3}, {2},
  };
  for (int vehicle = 0; vehicle < kPaintedVehicles; ++vehicle) {
    SCOPED_TRACE("vehicle " + std::to_string(vehicle));
    std::vector<engine::MeshRenderer*> parts = paint(vehicle);
    const std::vector<int>& expected = painted[static_cast<std::size_t>(vehicle)];
    for (int slot = 0; slot < 4; ++slot) {
      const bool factory = std::find(expected.begin(), expected.end(), slot) != expected.end();
      EXPECT_EQ(parts[static_cast<std::size_t>(slot)]->material.color,
                factory ? kFactory : kUntouched)
          << "slot " << slot;
    }
  }
}

TEST_F(ColorCustomizeTest, ACustomPaintGoesOnTheBodySlotWhenItsKeyHoldsAColour) {
  struct Case {
    const char* name;
    int vehicle;
    const char* stored;  // nullptr: no key
    engine::Color body;
  };
  const Case cases[] = {
      {"Stored", 4, "#336699FF", kCustom},   // body slot 2, also the fixed slot
      {"SixDigits", 1, "#336699", kCustom},  // body slot 0, also the fixed slot
      {"NotAColour", 11, "blue", kFactory},  // keeps the fixed slot's colour
      {"NoKey", 9, nullptr, kFactory},
      {"BodyOnATrimSlot", 2, "#336699FF", kCustom},  // body slot 1 is a fixed slot too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *game::SaveData::Instance->paintReset(c.vehicle) = false;
    const PaintEntry& entry = kPaintTable[static_cast<std::size_t>(c.vehicle)];
    if (c.stored) {
      e.prefs().setString(entry.key, c.stored);
    } else {
      e.prefs().deleteKey(entry.key);
    }
    std::vector<engine::MeshRenderer*> parts = paint(c.vehicle);
    EXPECT_EQ(parts[static_cast<std::size_t>(entry.bodySlot)]->material.color, c.body);
  }
}

TEST_F(ColorCustomizeTest, AFactoryFlagIgnoresAStoredPaint) {
  e.prefs().setString(kPaintTable[5].key, "#336699FF");
  std::vector<engine::MeshRenderer*> parts = paint(5);
  EXPECT_EQ(parts[0]->material.color, kFactory);
}

TEST_F(ColorCustomizeTest, MissingSlotsAreLoggedAndSkipped) {
  engine::LogCapture log;
  // Vehicle 0 names slots 3 and 0; the model has only slot 0.
  std::vector<engine::MeshRenderer*> parts = paint(0, 1);
  EXPECT_EQ(parts[0]->material.color, kFactory);
  EXPECT_TRUE(log.contains("slot 3", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace menus
