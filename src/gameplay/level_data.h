#pragma once
// What the gameplay scene knows about its levels, and the references its
// controller holds to the HUD and the sounds. Filled by the scene builder
// from the level files; the controller reads them and never sets them.
//
// Object templates are not owned here: the content library that made them
// keeps them for the whole process.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace game {

// The loads a trolley can carry, in this order.
enum class PropsType {
  None = 0,
  Stone = 1,
  WoodBox = 2,
  WoodLogs = 3,
  Barrels = 4,
  chemicalBarrels = 5,
  MixtureBox = 6
};

// One level of the career, cargo or parking mode.
struct Level_Data {
  // Where the vehicle starts; also the first reposition point.
  engine::Ref<engine::GameObject> playerSpawnPoint;
  // Time limit; the controller reads it from the career table in every mode.
  int Minutes = 0;
  int Seconds = 0;
  bool isRain = false;
  bool isWind = false;
  bool isThunderStorm = false;
  bool isTrollyLevel = false;  // the vehicle tows a trolley
  PropsType _TrollyPropsType = PropsType::None;
};

// The HUD's objects. Any of them may be absent; whoever uses one skips it then.
struct Game_Dialogues {
  engine::Ref<engine::GameObject> hud;
  engine::Ref<engine::GameObject> TutorialPanel;
  engine::Ref<engine::GameObject> LevelComplete;
  engine::Ref<engine::GameObject> FinalComplete;
  engine::Ref<engine::GameObject> LevelFailed;
  engine::Ref<engine::GameObject> GetMoreChance;
  engine::Ref<engine::GameObject> Revive;
  engine::Ref<engine::Text> ReviveCountdown;
  engine::Ref<engine::GameObject> Objective;
  engine::Ref<engine::GameObject> ObjectFallingWarning;
  engine::Ref<engine::GameObject> fuelWarningPanel;
  engine::Ref<engine::GameObject> fuelRefillPanel;
  engine::Ref<engine::GameObject> fuelRefillByADPanel;
  engine::Ref<engine::GameObject> testDriveByADPanel;
  engine::Ref<engine::GameObject> noCashPanel;
  engine::Ref<engine::GameObject> RepositionedBox;
  engine::Ref<engine::GameObject> UnlimitedTimeBox;
  engine::Ref<engine::GameObject> doubleTimeBox;
  engine::Ref<engine::GameObject> NoNetBox;
  engine::Ref<engine::RawImage> CameraImage;
  engine::Ref<engine::GameObject> PauseMenu;
  engine::Ref<engine::GameObject> LoadingScreen;
  engine::Ref<engine::GameObject> Timer;
  engine::Ref<engine::GameObject> unlimitedTimeBtn;
  engine::Ref<engine::GameObject> doubleTimeBtn;
  engine::Ref<engine::Text> Timer_txt;
  engine::Ref<engine::GameObject> LevelNo;
  engine::Ref<engine::Image> cameraBtnImg;
  engine::Ref<engine::Image> resetBtnImg;
  engine::Ref<engine::Image> steeringBtnImg;
  engine::Ref<engine::Image> leftRighBtnImg;
  // The sprites that mark a button as paid by a rewarded video.
  std::string cameraAd;
  std::string resetAd;
  std::string steeringAd;
  std::string leftRighAd;
  engine::Ref<engine::GameObject> NosBtn;
  engine::Ref<engine::GameObject> radioBtn;
  engine::Ref<engine::GameObject> pauseBtn;
  engine::Ref<engine::GameObject> restartBtnPausePanel;
  engine::Ref<engine::GameObject> GarageButton;
  engine::Ref<engine::GameObject> RepairButton;
};

// Music and sound objects of the gameplay scene.
struct SFX_Objects {
  // 0 and 1: level music, 2: stunt music.
  std::vector<engine::Ref<engine::GameObject>> BGMusicLoops;
  engine::Ref<engine::GameObject> RainBGMusicLoops;
  engine::Ref<engine::AudioSource> WaterBGMusicLoops;  // the looping water sound
  engine::Ref<engine::GameObject> HurdleHitSound;
  engine::AudioClipRef LevelCompleteSFX;
  engine::AudioClipRef LevelFailedSFX;
  engine::Ref<engine::GameObject> CountDown;  // the last seconds' ticking
};

// One kind of object of a stunt level and where its instances go; the three
// lists have one entry per instance.
struct LevelObjectEntry {
  const engine::GameObject* levelObject = nullptr;
  std::vector<engine::Vec3> levelObjectPositions;
  std::vector<engine::Quat> levelObjectRotations;
  std::vector<engine::Vec3> levelObjectScales;
};

// A stunt level as data, assembled at run time.
struct LevelDataHandler {
  std::string name;
  const engine::GameObject* startPoint = nullptr;  // optional markers
  const engine::GameObject* endPoint = nullptr;
  engine::Vec3 startPointPosition;
  engine::Quat startPointRotation;
  engine::Vec3 endPointPosition;
  engine::Quat endPointRotation;
  std::vector<LevelObjectEntry> levelData;
  bool canShowStartOrEndPoint = false;  // editing aid
};

}  // namespace game
