#pragma once
// The designers' tool for stunt levels: put a TransformHandler on an object,
// lay out instances of one piece as its children, and record them into a
// stunt level as one entry (GetTransformValues, then SetLevelData); or take a
// recorded entry and build its instances again (CreateObjects). The level
// files themselves are written by content::saveStuntLevel.
//
// Operations (callable by name, as editor buttons are):
//   GetTransformValues    records every child's world position, world rotation and local scale
//   ResetTransformValues  forgets them
//   SetLevelData          appends the recording, with Object, to the level as an entry
//   ClearSavedData        takes that entry out of the level again
//   CreateObjects         instantiates Object at every recorded place, as children
//   DeleteObjects         destroys the first recorded-count children (at the end of the frame)

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "gameplay/level_data.h"

namespace game {

class TransformHandler : public engine::Behaviour<TransformHandler> {
 public:
  // The level being edited and the piece recorded; neither is owned.
  LevelDataHandler* levelDataHandler = nullptr;
  const engine::GameObject* Object = nullptr;

  int objectsCount = 0;
  std::vector<engine::Vec3> childPosition;
  std::vector<engine::Quat> childRotation;
  std::vector<engine::Vec3> childScale;
  LevelObjectEntry levelData;  // the entry this handler builds
  bool isObjectsCreated = false;

  TransformHandler();

  void GetTransformValues();
  void ResetTransformValues();
  void SetLevelData();
  void ClearSavedData();
  void CreateObjects();
  void DeleteObjects();
};

}  // namespace game
