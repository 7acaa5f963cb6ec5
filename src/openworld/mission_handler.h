#pragma once
// One mission of the open world, on its mission object. The object is
// inactive until the mission starts; enabling it starts the mission (or
// restarts it when missionReplayed is set): the manager's timer takes the
// mission's time, the vehicle goes to missionStartPoint and the movable
// props are put back where they stood at the last fresh start.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "gameplay/level_data.h"
#include "openworld/open_world_mission_type.h"

namespace game {

class MissionHandler : public engine::Behaviour<MissionHandler> {
 public:
  static constexpr float kPropsResetDelay = 0.5f;  // game time before the props go back
  static constexpr float kPropsSettle = 3;         // game time they then stay kinematic

  OpenWorldMissionType missionType = OpenWorldMissionType::Stunt_Challange;
  // What this mission asks, shown under its kind's objective when offered.
  std::string objective;
  engine::Ref<engine::GameObject> missionStartPoint;
  engine::Ref<engine::GameObject> missionEndPoint;
  // Races: the route, the starting grid and the checkpoints.
  engine::Ref<engine::GameObject> levelPathContainer;
  engine::Ref<engine::GameObject> levelSpawnPointContainer;
  engine::Ref<engine::GameObject> levelCheckPointContainer;
  // Races: laps, opponents and how well they drive (0..1), for the race manager.
  int raceLaps = 1;
  int raceOpponents = 3;
  float raceSkill = 0.5f;
  int huntTarget = 0;
  bool hideMinimap = false;
  bool timeBasedTask = false;
  float taskTime = 60;  // seconds
  bool isTrollyLevel = false;
  PropsType _TrollyPropsType = PropsType::None;
  std::vector<engine::Ref<engine::GameObject>> levelProps;
  bool missionReplayed = false;
  std::vector<engine::Vec3> levelPropsPos;
  std::vector<engine::Quat> levelPropsRot;
  int m_playerMissionCounter = 0;

  void onEnable() override;
  void onDisable() override;

  engine::Routine ReSpawnDealy();
  engine::Routine ResetLevelProps();
};

}  // namespace game
