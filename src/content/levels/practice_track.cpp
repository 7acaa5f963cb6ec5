// The practice track: what a level that cannot be read (or is not designed
// yet) is played as, so a bad file never stops the game.

#include "content/levels/level_file.h"
#include "content/levels/level_reader.h"

namespace content {

LevelSpec placeholderLevel(game::CurrentMode mode, int number) {
  LevelSpec level;
  level.mode = mode;
  level.number = number;
  level.placeholder = true;
  level.name = std::string(modeTitle(mode)) + " Level " + std::to_string(number) + " (coming soon)";
  const bool parking = mode == game::CurrentMode::ParkingMode;
  level.objective = parking ? "Practice: park in the marked bay."
                            : "Practice track: follow the road to the finish.";
  level.minutes = 2;
  level.seconds = 0;
  level.spawn = {{0, 1.25f, 0}, 0};
  level.cruiseSpeed = parking ? 12 : 40;
  // A straight start, one easy bend to the right and a straight to the end.
  RoadSpec road;
  road.points = {{0, 0, -12}, {0, 0, 60}, {10, 0, 90}, {35, 0, 105}, {90, 0, 105}};
  road.width = 9;
  level.roads.push_back(road);
  level.route = {{{0, 0, 55}},   {{6, 0, 82}},   {{18, 0, 97}},
                 {{38, 0, 105}}, {{84, 0, 105}}, {{96, 0, 105}}};
  for (float z : {20.0f, 35.0f, 50.0f}) {
    TriggerSpec coin;
    coin.kind = game::TriggerType::Coins;
    coin.position = {0, 0, z};
    coin.size = defaultSize(coin.kind);
    level.triggers.push_back(coin);
  }
  if (parking) {
    // Into the bay and stop with the body over the mark.
    level.route = {{{0, 0, 55}},   {{6, 0, 82}},      {{18, 0, 97}},
                   {{38, 0, 105}}, {{80, 0, 105}, 8}, {{89, 0, 105}, 5, 1}};
    level.props.push_back({PropKind::Bay, {88, 0, 105}, {3.6f, 0, 6.5f}, 90, {}, false});
    TriggerSpec finish;
    finish.kind = game::TriggerType::Finish;
    finish.position = {88, 0, 105};
    finish.size = {1.5f, 2, 1.5f};
    finish.yaw = 90;
    level.triggers.push_back(finish);
  } else {
    TriggerSpec finish;
    finish.kind = game::TriggerType::Finish;
    finish.position = {84, 0, 105};
    finish.size = {9, 5, 2};
    finish.yaw = 90;
    level.triggers.push_back(finish);
  }
  for (int i = 0; i < 6; ++i) {
    const float z = -10.0f + 22.0f * static_cast<float>(i);
    level.props.push_back({PropKind::Tree, {-11, 0, z}, defaultSize(PropKind::Tree), 0, {}, false});
  }
  level.props.push_back(
      {PropKind::Arrow, {16, 0, 68}, defaultSize(PropKind::Arrow), -60, {}, false});
  return level;
}

}  // namespace content
