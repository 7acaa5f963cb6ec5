// The settings window and the quality chosen from the device's memory.

#include <gtest/gtest.h>

#include <vector>

#include "content/menus/menu_panels.h"
#include "content/ui_builder.h"
#include "engine/engine.h"
#include "engine/storage/prefs.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "menus/device_handler.h"
#include "menus/settings_window.h"
#include "state/pref_keys.h"

namespace menus {
namespace {

using game::PrefKeys::GRAPHICS_QUALITY;
using game::PrefKeys::LEFT_HANDED;
using game::PrefKeys::MASTER_VOLUME;

class SettingsTest : public ::testing::Test {
 protected:
  // Only the canvas is made active here; tests call open() to show the window itself. A second
  // call builds another canvas and points panel at the newer window, which the keys button test
  // relies on.
  SettingsWindow& build() {
    engine::GameObject& canvas = content::makeCanvas(e.activeScene(), "Canvas");
    canvas.setActive(false);
    panel = content::buildSettingsPanel(canvas);
    canvas.setActive(true);
    return *panel.settings;
  }
  // The window reads the stored settings each time it becomes active, so a test that changes a
  // preference has to close and reopen it to see the effect.
  void open() { panel.panel->setActive(true); }
  // Which of the buttons show their "selected" mark.
  static std::vector<bool> marks(std::vector<engine::Button*> buttons) {
    std::vector<bool> shown;
    for (engine::Button* b : buttons) shown.push_back(b->gameObject().child(0).activeSelf());
    return shown;
  }
  // Listed in the order of the quality levels, so position 0, 1 or 2 is also the level stored for
  // that button.
  std::vector<bool> qualityMarks() {
    SettingsWindow& s = *panel.settings;
    return marks({s.low.get(), s.medium.get(), s.high.get()});
  }
  std::vector<bool> controlMarks() {
    SettingsWindow& s = *panel.settings;
    return marks({s.LeftRight.get(), s.Steering.get()});
  }
  // The memory size has to be set before the component is added, because the handler picks the
  // quality as it starts, within the one frame run here.
  DeviceHandler& addDeviceHandler(int memoryMb) {
    e.app().setSystemMemorySizeMb(memoryMb);
    auto& handler = e.createObject("DeviceHandler").addComponent<DeviceHandler>();
    e.runFrames(1);
    return handler;
  }

  engine::Engine e;
  content::SettingsPanel panel;
};

// The rows sit on both sides of each limit, and a limit belongs to the higher level: 2499 MB gives
// level 0 and 2500 gives 1; 4499 still gives 1 and 4500 gives 2.
struct MemoryCase {
  int memoryMb;
  int level;
  DevicesInfo device;
};
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.memoryMb << " MB"; }

class QualityForMemoryTest : public SettingsTest,
                             public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(QualityForMemoryTest, QualityFollowsTheDevicesMemory) {
  const MemoryCase& c = GetParam();
  QualitySettings::SetQualityLevel(c.level == 2 ? 0 : 2);  // so a level that is left alone shows
  DeviceHandler& handler = addDeviceHandler(c.memoryMb);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
  EXPECT_EQ(handler.deviceinfo, c.device);
  EXPECT_EQ(e.renderQuality(), QualitySettings::LookOf(c.level)) << "the scene drawn to match";
}

INSTANTIATE_TEST_SUITE_P(Memory, QualityForMemoryTest,
                         ::testing::Values(MemoryCase{2499, 0, DevicesInfo::Device1GB},
                                           MemoryCase{2500, 1, DevicesInfo::Device4GB},
                                           MemoryCase{4499, 1, DevicesInfo::Device4GB},
                                           MemoryCase{4500, 2, DevicesInfo::Device8GB}),
                         [](const auto& info) {
                           return "Mb" + std::to_string(info.param.memoryMb);
                         });

// Each level down draws less: a shorter view, no shadows at the bottom,
// fewer particles, coarser shapes sooner; the top one draws everything.
TEST_F(SettingsTest, EachQualityLevelDownDrawsLess) {
  const engine::RenderQuality low = QualitySettings::LookOf(0), medium = QualitySettings::LookOf(1),
                              high = QualitySettings::LookOf(2);
  // A default RenderQuality is the full picture, so the top level must not differ from it in any
  // field.
  EXPECT_EQ(high, engine::RenderQuality{});
  EXPECT_GT(low.viewDistance, 0);
  EXPECT_GT(medium.viewDistance, low.viewDistance);
  EXPECT_FALSE(low.shadows);
  EXPECT_TRUE(medium.shadows);
  EXPECT_LT(low.particleShare, medium.particleShare);
  EXPECT_LT(medium.particleShare, high.particleShare);
  // This value runs against the others: a larger one makes shapes coarse sooner, so it falls as
  // the level rises.
  EXPECT_GT(low.coarsePixels, medium.coarsePixels);
  EXPECT_GT(medium.coarsePixels, high.coarsePixels);
  EXPECT_LT(low.lodDistanceScale, medium.lodDistanceScale);
  EXPECT_LT(medium.lodDistanceScale, high.lodDistanceScale);
}

TEST_F(SettingsTest, ASecondDeviceHandlerRemovesItselfAndTheFirstSurvivesLoads) {
  DeviceHandler& first = addDeviceHandler(4096);
  engine::GameObject& second = e.createObject("DeviceHandler");
  second.addComponent<DeviceHandler>();
  // The second handler needs a frame to remove itself. Its object is not touched after this; the
  // search by name must then find the first one, which has moved to the scene that outlives loads.
  e.runFrames(1);
  EXPECT_EQ(DeviceHandler::instance.get(), &first);
  EXPECT_EQ(e.find("DeviceHandler"), &first.gameObject());
  EXPECT_EQ(first.gameObject().scene(), &e.survivorScene());
}

TEST_F(SettingsTest, AfterARestartTheMarksShowTheStoredChoiceWhateverTheMemoryPicked) {
  // The stored choice and the memory are made to disagree: 6000 MB is above the 4500 limit and
  // picks level 2, while the preference says 0. The marks follow the preference, and opening the
  // window does not apply it, so the level in use stays 2.
  game::prefs::set(e.prefs(), GRAPHICS_QUALITY, 0);
  addDeviceHandler(6000);
  build();
  open();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(qualityMarks(), (std::vector<bool>{true, false, false}));
}

TEST_F(SettingsTest, QualityButtonsApplyStoreAndMark) {
  build();
  open();
  EXPECT_EQ(qualityMarks(), (std::vector<bool>{false, false, false}));  // nothing stored yet
  struct Case {
    engine::Button* button;
    int level;
    std::vector<bool> marks;
  };
  SettingsWindow& s = *panel.settings;
  // The three clicks run on one open window, so each must also clear the mark left by the one
  // before.
  for (const Case& c :
       {Case{s.medium.get(), 1, {false, true, false}}, Case{s.low.get(), 0, {true, false, false}},
        Case{s.high.get(), 2, {false, false, true}}}) {
    ASSERT_TRUE(c.button->click());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    EXPECT_EQ(e.renderQuality(), QualitySettings::LookOf(c.level));
    EXPECT_EQ(game::prefs::get(e.prefs(), GRAPHICS_QUALITY), c.level);
    EXPECT_EQ(qualityMarks(), c.marks);
  }
}

// The stored number is 0 for the steering wheel and 1 for the touch buttons. The marks are listed
// with LeftRight first, so a stored 0 lights the second one.
TEST_F(SettingsTest, ControlButtonsStoreTheChoiceAndPickTheVehicleKitsScheme) {
  build();
  open();
  SettingsWindow& s = *panel.settings;
  struct Case {
    engine::Button* button;
    int leftHanded;
    kits::MobileController scheme;
    std::vector<bool> marks;
  };
  for (const Case& c :
       {Case{s.Steering.get(), 0, kits::MobileController::SteeringWheel, {false, true}},
        Case{s.LeftRight.get(), 1, kits::MobileController::TouchScreen, {true, false}}}) {
    ASSERT_TRUE(c.button->click());
    EXPECT_EQ(game::prefs::get(e.prefs(), LEFT_HANDED), c.leftHanded);
    EXPECT_EQ(kits::VehicleKitSettings::Instance().mobileController, c.scheme);
    EXPECT_EQ(controlMarks(), c.marks);
  }
  // The argument is not the LEFT_HANDED value: 1 picks the steering wheel here, though that scheme
  // is stored as 0. The loop ended on TouchScreen, so the check shows both that 1 took effect and
  // that 7 left it alone.
  s.SetPlayerControls(1);
  s.SetPlayerControls(7);  // not a scheme: nothing changes
  EXPECT_EQ(kits::VehicleKitSettings::Instance().mobileController,
            kits::MobileController::SteeringWheel);
}

TEST_F(SettingsTest, TheMenuWritingLeftHandedMakesTheWindowMarkTheButtons) {
  game::prefs::set(e.prefs(), LEFT_HANDED, 0);
  build();
  open();
  EXPECT_EQ(controlMarks(), (std::vector<bool>{false, true}));
  panel.panel->setActive(false);
  // Written while the window is closed and behind its back; the marks can only change if opening
  // reads the preference again.
  game::prefs::set(e.prefs(), LEFT_HANDED, 1);  // as the main menu does on every visit
  open();
  EXPECT_EQ(controlMarks(), (std::vector<bool>{true, false}));
}

TEST_F(SettingsTest, SaveStoresAndAppliesTheVolumeAndOpeningPutsItBack) {
  build();
  open();
  engine::Slider& slider = *panel.settings->volumeSlider;
  slider.setValue(0.4f);
  EXPECT_FALSE(game::prefs::has(e.prefs(), MASTER_VOLUME));  // only the confirm button stores
  ASSERT_TRUE(panel.panel->findChild("Window/SaveButton")->getComponent<engine::Button>()->click());
  EXPECT_FLOAT_EQ(game::prefs::get(e.prefs(), MASTER_VOLUME), 0.4f);
  EXPECT_FLOAT_EQ(e.audio().volume(), 0.4f);
  EXPECT_FALSE(panel.panel->activeSelf());  // saving closes the window

  // Moves the slider without saving. Opening must bring back the stored 0.4 and not keep the 1
  // that was left on it.
  slider.setValue(1);
  open();
  EXPECT_FLOAT_EQ(slider.value, 0.4f);
}

// The keys button is there only where the platform has a controls screen,
// and opens it.
TEST_F(SettingsTest, TheKeysButtonOpensThePlatformsControlsScreenWhereThereIsOne) {
  build();
  // Without a controls screen the button is not built at all, rather than built and hidden, hence
  // the null check.
  EXPECT_EQ(panel.panel->findChild("Window/KeysButton"), nullptr) << "headless: no screen";
  EXPECT_FALSE(e.app().showControls());

  int opened = 0;
  // The screen has to be registered before build(), which decides then whether to add the button;
  // the window built above does not gain one afterwards.
  e.app().setControlsScreen([&opened] { ++opened; });
  build();
  open();
  engine::GameObject* keys = panel.panel->findChild("Window/KeysButton");
  ASSERT_NE(keys, nullptr);
  ASSERT_TRUE(keys->getComponent<engine::Button>()->click());
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(panel.panel->activeSelf()) << "the settings stay open behind it";
}

}  // namespace
}  // namespace menus
