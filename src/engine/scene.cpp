/*
 * Keeps the root objects a scene owns and finds objects in them by slash-separated path, and
 * either queues or runs at once the callbacks of an asynchronous load.
 */
#include "engine/scene.h"

#include "engine/game_object.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

GameObject& Scene::createObject(std::string name) {
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  object->scene_ = this;
  roots_.push_back(std::move(object));
  return *roots_.back();
}

GameObject* Scene::find(std::string_view path, bool includeInactive) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string_view rootName = path.substr(0, path.find('/'));
  std::string_view rest = rootName.size() < path.size() ? path.substr(rootName.size() + 1) : "";
  // Roots may share a name, so one whose subtree lacks the path, or whose match is inactive, does
  // not end the search. For "/Canvas/Menu", rootName is "Canvas" and rest is "Menu".
  for (const auto& root : roots_) {
    if (root->name() != rootName) continue;
    GameObject* found = rest.empty() ? root.get() : root->findChild(rest);
    if (found && (includeInactive || found->activeInHierarchy())) return found;
  }
  return nullptr;
}

void AsyncOperation::onCompleted(std::function<void()> callback) {
  if (!callback) return;
  if (done_) {
    callback();
  } else {
    completed_.push_back(std::move(callback));
  }
}

}  // namespace engine
