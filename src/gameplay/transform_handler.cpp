/*
 * Copies the layout of an object's children into a level entry and builds children from a recorded
 * layout. The three child lists are the shared state: GetTransformValues fills them, SetLevelData
 * copies them into levelData and appends that to the level, and CreateObjects reads them back. A
 * recording therefore has to be taken before it is saved or rebuilt.
 */
#include "gameplay/transform_handler.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace game {

namespace {

// Entries are saved as copies, so the one this handler saved is equal in every value.
bool sameEntry(const LevelObjectEntry& a, const LevelObjectEntry& b) {
  // Both end iterators are passed, so lists of different lengths are unequal and neither is read
  // past its end.
  auto samePoints = [](const std::vector<engine::Vec3>& x, const std::vector<engine::Vec3>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](engine::Vec3 p, engine::Vec3 q) {
      return p.x == q.x && p.y == q.y && p.z == q.z;
    });
  };
  // Components are compared exactly, so q and -q, which stand for the same rotation, count as
  // different.
  auto sameTurns = [](const std::vector<engine::Quat>& x, const std::vector<engine::Quat>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](engine::Quat p, engine::Quat q) {
      return p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w;
    });
  };
  return a.levelObject == b.levelObject &&
         samePoints(a.levelObjectPositions, b.levelObjectPositions) &&
         sameTurns(a.levelObjectRotations, b.levelObjectRotations) &&
         samePoints(a.levelObjectScales, b.levelObjectScales);
}

}  // namespace

TransformHandler::TransformHandler() {
  registerOperation("GetTransformValues", &TransformHandler::GetTransformValues);
  registerOperation("ResetTransformValues", &TransformHandler::ResetTransformValues);
  registerOperation("SetLevelData", &TransformHandler::SetLevelData);
  registerOperation("ClearSavedData", &TransformHandler::ClearSavedData);
  registerOperation("CreateObjects", &TransformHandler::CreateObjects);
  registerOperation("DeleteObjects", &TransformHandler::DeleteObjects);
}

void TransformHandler::GetTransformValues() {
  engine::GameObject& self = gameObject();
  objectsCount = self.childCount();
  engine::log::info("numberOfChilds : " + std::to_string(objectsCount));
  childPosition.clear();
  childRotation.clear();
  childScale.clear();
  for (int i = 0; i < objectsCount; ++i) {
    const engine::Transform& child = self.child(i).transform();
    childPosition.push_back(child.position());
    childRotation.push_back(child.rotation());
    childScale.push_back(child.localScale());
  }
}

void TransformHandler::ResetTransformValues() {
  objectsCount = 0;
  childPosition.clear();
  childRotation.clear();
  childScale.clear();
}

void TransformHandler::SetLevelData() {
  if (!levelDataHandler) {
    engine::log::warning("TransformHandler on '" + gameObject().path() +
                         "': no level to save into");
    return;
  }
  // levelData is overwritten by each save, so ClearSavedData looks for the latest recording and
  // not for an earlier, different one.
  levelData.levelObject = Object;
  levelData.levelObjectPositions = childPosition;
  levelData.levelObjectRotations = childRotation;
  levelData.levelObjectScales = childScale;
  levelDataHandler->levelData.push_back(levelData);
  engine::log::info("Data Saved Successfully");
}

void TransformHandler::ClearSavedData() {
  if (!levelDataHandler || levelDataHandler->levelData.empty()) {
    engine::log::info("No Data To Clear");
    return;
  }
  auto& entries = levelDataHandler->levelData;
  // The last entry this handler saved.
  const auto found = std::find_if(entries.rbegin(), entries.rend(), [&](const LevelObjectEntry& e) {
    return sameEntry(e, levelData);
  });
  // The base of a reverse iterator lies one element after the one it refers to, hence the step:
  // with a match at index 1, found.base() is index 2 and next(found).base() is index 1. Of two
  // equal entries the later one goes.
  if (found != entries.rend()) entries.erase(std::next(found).base());
}

void TransformHandler::CreateObjects() {
  if (isObjectsCreated) {
    engine::log::info("Objects Already Created");
    return;
  }
  if (!Object) {
    engine::log::warning("TransformHandler on '" + gameObject().path() + "': no Object to create");
    return;
  }
  isObjectsCreated = true;
  // The lists are public and may differ in length, so the shortest sets the limit: 5 positions, 5
  // rotations and 4 scales make 4 objects.
  const std::size_t count =
      std::min({childPosition.size(), childRotation.size(), childScale.size()});
  for (std::size_t i = 0; i < count; ++i) {
    engine::GameObject& made =
        engine().instantiate(*Object, childPosition[i], childRotation[i], &gameObject());
    made.transform().setLocalScale(childScale[i]);
  }
}

void TransformHandler::DeleteObjects() {
  if (objectsCount <= 0) {
    engine::log::info("No Object To Delete");
    return;
  }
  engine::GameObject& self = gameObject();
  // objectsCount dates from the last recording, so it is limited to the children present now: 6
  // recorded and 4 left gives 4. Because destruction waits for the end of the frame, the indices
  // do not shift during the loop.
  const int count = std::min(objectsCount, self.childCount());
  for (int i = 0; i < count; ++i) engine().destroy(self.child(i));
  isObjectsCreated = false;
}

}  // namespace game
