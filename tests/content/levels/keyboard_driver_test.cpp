// Every designed level can be finished from the keyboard: the autopilot only
// plans, and a driver who has nothing but the digital keys (full left, full
// right, gas, brake) and reacts 0.15 s late presses them through the
// player's own controls, whose steering narrows with speed.

#include <gtest/gtest.h>

#include <deque>
#include <iostream>

#include "content/levels/level_fixture.h"

namespace content {
namespace {

using test::LevelCase;
using test::LevelRun;
using test::TutorialReader;

// The keys a keyboard player holds.
struct Keys {
  bool left = false, right = false, gas = false, brake = false;
};

// Turns the autopilot's plan into keys and presses them kDelay seconds of
// game time later, through the engine's input as the keyboard does: a key
// is down while the plan asks for more than a little of it.
class KeyboardDriver {
 public:
  static constexpr double kDelay = 0.15;      // seconds the player reacts late
  static constexpr float kSteerKey = 0.2f;   // a steering key is held from this much on
  static constexpr float kPedalKey = 0.3f;   // a pedal's key is held from this much on

  explicit KeyboardDriver(kits::Autopilot& pilot) : pilot_(pilot) { pilot.drives = false; }

  void frame(engine::Engine& engine) {
    const double now = engine.clock().time();
    const kits::VehicleInput& plan = pilot_.command();
    Keys wanted;
    wanted.left = plan.steer < -kSteerKey;
    wanted.right = plan.steer > kSteerKey;
    wanted.brake = plan.brake > kPedalKey;
    wanted.gas = !wanted.brake && plan.throttle > kPedalKey;
    planned_.push_back({now, wanted});
    while (!planned_.empty() && planned_.front().at <= now - kDelay) {
      press(engine, planned_.front().keys);
      planned_.pop_front();
    }
  }

 private:
  struct Planned {
    double at;
    Keys keys;
  };
  void press(engine::Engine& engine, const Keys& keys) {
    engine::Input& input = engine.input();
    auto set = [&](const char* key, bool now, bool& held) {
      if (now != held) input.queueKey(key, now);
      held = now;
    };
    set("SteerLeft", keys.left, held_.left);
    set("SteerRight", keys.right, held_.right);
    set("Gas", keys.gas, held_.gas);
    set("Brake", keys.brake, held_.brake);
  }

  kits::Autopilot& pilot_;
  std::deque<Planned> planned_;
  Keys held_;
};

class KeyboardDriverTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(KeyboardDriverTest, DigitalKeysPressedLateFinishTheLevelInTime) {
  const LevelCase level = GetParam();
  if (!test::drivenAtThisShare(level)) GTEST_SKIP() << "driven at a larger share of the slow tests";
  LevelRun run;
  ASSERT_TRUE(run.start(level.mode, level.number)) << "the vehicle was not spawned";
  game::VKT_GameController& controller = *run.controller();
  kits::Autopilot* pilot = run.drive();
  ASSERT_NE(pilot, nullptr) << "no route";
  KeyboardDriver driver(*pilot);
  TutorialReader reader;
  const double limit = controller.LevelTime;
  const double started = run.engine().clock().time();
  const bool ended = run.runUntil([&] { return controller.iscompleted || run.lost(); }, limit + 30,
                                  [&] {
                                    driver.frame(run.engine());
                                    reader.frame(run.engine());
                                  });
  const double seconds = run.engine().clock().time() - started;
  std::cout << "[ keys     ] " << test::caseName(level) << ": " << seconds << " s of " << limit
            << " s\n";
  ASSERT_TRUE(ended) << "neither completed nor lost after " << seconds << " s";
  EXPECT_TRUE(controller.iscompleted);
  EXPECT_FALSE(run.lost()) << "lost after " << seconds << " s";
  if (controller.isTimerEnabled) {
    EXPECT_GT(controller.LevelTime, 0) << "the time ran out";
  }
}

INSTANTIATE_TEST_SUITE_P(Designed, KeyboardDriverTest, ::testing::ValuesIn(test::designedLevels()),
                         [](const auto& info) { return test::caseName(info.param); });

}  // namespace
}  // namespace content
