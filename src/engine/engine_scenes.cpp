// The engine's scenes: the build list, loading and unloading, and finding
// objects in the loaded scenes.

#include <algorithm>

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

// --- Finding ------------------------------------------------------------------------

namespace {
// Walks depth first and tests an object before its children, so a match near the top hides deeper
// ones in the same branch. Null means nothing matched.
GameObject* findByName(const GameObject& at, std::string_view name, bool includeInactive) {
  // An inactive object has no child active in the hierarchy, so cutting off the whole branch here
  // loses no candidate.
  if (!includeInactive && !at.activeInHierarchy()) return nullptr;
  if (at.name() == name) return const_cast<GameObject*>(&at);
  for (int i = 0; i < at.childCount(); ++i) {
    if (auto* found = findByName(at.child(i), name, includeInactive)) return found;
  }
  return nullptr;
}

// Appends matches in depth-first order and skips inactive branches. With firstOnly, a non-empty
// list makes the remaining calls return at once, so the caller must pass an empty list for that
// mode to find anything.
void collectByTag(const GameObject& at, std::string_view tag, std::vector<GameObject*>& found,
                  bool firstOnly) {
  if (!at.activeInHierarchy() || (firstOnly && !found.empty())) return;
  if (at.compareTag(tag)) found.push_back(const_cast<GameObject*>(&at));
  for (int i = 0; i < at.childCount(); ++i) collectByTag(at.child(i), tag, found, firstOnly);
}
}  // namespace

// The pointers are a snapshot and own nothing; a scene unloaded later leaves its pointer dangling.
// The survivors scene comes last, and only while it has roots, so objects in ordinary scenes win a
// search.
std::vector<Scene*> Engine::loadedScenes() const {
  std::vector<Scene*> scenes;
  for (const auto& scene : scenes_) scenes.push_back(scene.get());
  if (!survivors_->roots_.empty()) scenes.push_back(survivors_.get());
  return scenes;
}

static GameObject* findIn(const std::vector<Scene*>& scenes, std::string_view pathOrName,
                          bool includeInactive) {
  // One slash anywhere switches the lookup: "Panel/Title" is resolved by the scene as a path,
  // while "Title" is compared with object names at any depth.
  bool isPath = pathOrName.find('/') != std::string_view::npos;
  for (Scene* scene : scenes) {
    if (isPath) {
      if (auto* found = scene->find(pathOrName, includeInactive)) return found;
      continue;
    }
    for (const auto& root : scene->roots()) {
      if (auto* found = findByName(*root, pathOrName, includeInactive)) return found;
    }
  }
  return nullptr;
}

GameObject* Engine::find(std::string_view pathOrName) const {
  return findIn(loadedScenes(), pathOrName, false);
}

GameObject* Engine::findIncludingInactive(std::string_view pathOrName) const {
  return findIn(loadedScenes(), pathOrName, true);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  for (Scene* scene : loadedScenes()) {
    for (const auto& root : scene->roots()) collectByTag(*root, tag, found, true);
    // Checked after each scene, so the earliest loaded scene with a match supplies the result.
    if (!found.empty()) return found.front();
  }
  return nullptr;
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  for (Scene* scene : loadedScenes()) {
    for (const auto& root : scene->roots()) collectByTag(*root, tag, found, false);
  }
  return found;
}

// --- Scenes ---------------------------------------------------------------------

void Engine::addSceneToBuild(std::string name, SceneBuilder builder) {
  // Names must be unique because buildIndexOf returns the first match, which would leave a second
  // entry unreachable by name.
  if (buildIndexOf(name) >= 0) {
    log::error("scene '" + name + "' is already in the build list");
    return;
  }
  buildList_.push_back({std::move(name), std::move(builder)});
}

const std::string& Engine::buildSceneName(int buildIndex) const {
  OFFROAD_ASSERT(buildIndex >= 0 && buildIndex < sceneCountInBuild(), "build index out of range");
  return buildList_[static_cast<std::size_t>(buildIndex)].name;
}

// Returns -1 for an unknown name, which callers test before they use the index.
int Engine::buildIndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < buildList_.size(); ++i) {
    if (buildList_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Only records the request; processSceneLoads carries it out. A null operation in the queue is
// what marks a load as synchronous, so a null return is normal for those, while for an
// asynchronous load it means the index was refused.
std::shared_ptr<AsyncOperation> Engine::queueLoad(int buildIndex, LoadSceneMode mode, bool async) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuild()) {
    log::error("scene at build position " + std::to_string(buildIndex) +
               " cannot be loaded: the build list has " + std::to_string(sceneCountInBuild()) +
               " scenes");
    return nullptr;
  }
  auto operation = async ? std::make_shared<AsyncOperation>() : nullptr;
  pendingLoads_.push_back({buildIndex, mode, operation});
  return operation;
}

void Engine::loadScene(std::string_view name, LoadSceneMode mode) {
  int index = buildIndexOf(name);
  if (index < 0) {
    log::error("scene '" + std::string(name) + "' cannot be loaded: it is not in the build list");
    return;
  }
  queueLoad(index, mode, false);
}

void Engine::loadScene(int buildIndex, LoadSceneMode mode) { queueLoad(buildIndex, mode, false); }

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(std::string_view name, LoadSceneMode mode) {
  int index = buildIndexOf(name);
  if (index < 0) {
    log::error("scene '" + std::string(name) + "' cannot be loaded: it is not in the build list");
    return nullptr;
  }
  return queueLoad(index, mode, true);
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(int buildIndex, LoadSceneMode mode) {
  return queueLoad(buildIndex, mode, true);
}

// Loads at once instead of going through the queue, so the scene exists when this returns. True
// means the name was in the build list, even if the builder threw, because performLoad catches and
// logs that.
bool Engine::loadFirstScene(std::string_view name) {
  int index = buildIndexOf(name);
  if (index < 0) {
    log::error("scene '" + std::string(name) + "' cannot be loaded: it is not in the build list");
    return false;
  }
  CurrentScope scope(this);
  performLoad(index, LoadSceneMode::Single);
  sweepDestroyed();
  return true;
}

bool Engine::unloadScene(std::string_view name) {
  if (!sceneByName(name)) {
    log::warning("scene '" + std::string(name) + "' cannot be unloaded: it is not loaded");
    return false;
  }
  // The name is kept rather than a pointer, because the scene may be gone by the time the queue is
  // processed. True therefore means only that the request was queued; processSceneLoads can still
  // turn it down.
  pendingUnloads_.emplace_back(name);
  return true;
}

Scene* Engine::sceneByName(std::string_view name) const {
  for (const auto& scene : scenes_) {
    if (scene->name() == name) return scene.get();
  }
  return nullptr;
}

bool Engine::setActiveScene(Scene& scene) {
  for (const auto& loaded : scenes_) {
    // Compares addresses, not names, so a scene that merely shares a loaded scene's name is
    // refused, and so is the survivors scene, which is not in scenes_.
    if (loaded.get() == &scene) {
      activeScene_ = &scene;
      return true;
    }
  }
  log::warning("scene '" + scene.name() + "' cannot be made active: it is not loaded");
  return false;
}

Scene& Engine::createScene(std::string name, int buildIndex) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(*this, std::move(name), buildIndex)));
  return *scenes_.back();
}

void Engine::removeScene(Scene& scene) {
  // Erasing the owning pointer destroys the scene, so the caller's reference is dead afterwards.
  std::erase_if(scenes_, [&](const auto& s) { return s.get() == &scene; });
}

void Engine::unloadNow(Scene& scene) {
  scene.loaded_ = false;
  // Objects made by destroy callbacks land in the same dying scene and go too.
  while (!scene.roots_.empty()) destroyNow(*scene.roots_.front());
  // Read before removeScene, while the scene still exists. If it was active, the longest-loaded
  // remaining scene takes over, or none.
  bool wasActive = activeScene_ == &scene;
  removeScene(scene);
  if (wasActive) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

void Engine::performLoad(int buildIndex, LoadSceneMode mode) {
  const BuildEntry& entry = buildList_[static_cast<std::size_t>(buildIndex)];
  // Only scenes_ is emptied, so objects held by the survivors scene live through a single load.
  // Taking the front each time copes with the list shrinking in unloadNow.
  if (mode == LoadSceneMode::Single) {
    while (!scenes_.empty()) unloadNow(*scenes_.front());
  }
  Scene& scene = createScene(entry.name, buildIndex);
  // An additive load leaves the active scene alone unless there is none.
  if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = &scene;
  // While this is set, GameObject::live() is false, so components the builder adds get no awake or
  // onEnable until the whole scene stands and the roots are synced below.
  scene.building_ = true;
  try {
    if (entry.builder) entry.builder(scene);
  } catch (const std::exception& e) {
    // A failed builder does not undo the load: the objects made so far stay, and the scene still
    // counts as loaded and gets its callbacks.
    log::error("scene '" + entry.name + "' failed to build: " + e.what());
  }
  scene.building_ = false;
  scene.loaded_ = true;
  // A callback may move a root out of the scene (dontDestroyOnLoad in awake):
  // walk the roots the builder made, not the changing list.
  std::vector<Ref<GameObject>> built;
  for (const auto& root : scene.roots_) built.emplace_back(root.get());
  for (const Ref<GameObject>& root : built) {
    if (GameObject* object = root.get()) object->syncLifecycle();
  }
}

void Engine::processSceneLoads() {
  std::vector<std::string> unloads;
  // Swapping the queue out means an unload requested by a destroy callback waits for the next call
  // instead of changing the list being walked.
  unloads.swap(pendingUnloads_);
  for (const std::string& name : unloads) {
    Scene* scene = sceneByName(name);
    if (!scene) continue;
    // The count is taken afresh for each name. With scenes A and B loaded and both queued, A goes
    // and B is kept, even if a load is waiting, since loads come later.
    if (scenes_.size() == 1) {
      log::warning("scene '" + name + "' not unloaded: it is the only scene loaded");
      continue;
    }
    unloadNow(*scene);
  }

  // Synchronous loads happen now, in order; the first asynchronous one
  // advances by a step each frame and the rest wait behind it.
  std::vector<PendingLoad> pending;
  pending.swap(pendingLoads_);
  bool asyncAdvanced = false;
  std::vector<PendingLoad> keep;
  for (PendingLoad& load : pending) {
    // A synchronous load runs even when asynchronous ones were queued before it.
    if (!load.operation) {
      performLoad(load.buildIndex, load.mode);
      continue;
    }
    if (asyncAdvanced) {
      keep.push_back(std::move(load));
      continue;
    }
    asyncAdvanced = true;
    AsyncOperation& op = *load.operation;
    // The cap holds the counter at its limit while activation is not allowed, so progress rests at
    // 0.9. With a limit of 3, progress would go 0.3, 0.6, 0.9.
    op.framesLoading_ = std::min(op.framesLoading_ + 1, kAsyncLoadFrames);
    op.progress_ = 0.9f * static_cast<float>(op.framesLoading_) / kAsyncLoadFrames;
    if (op.framesLoading_ < kAsyncLoadFrames || !op.allowSceneActivation) {
      keep.push_back(std::move(load));
      continue;
    }
    performLoad(load.buildIndex, load.mode);
    op.progress_ = 1;
    op.done_ = true;
    // Progress and done are set before the callbacks run, so they see a finished operation. The
    // list is swapped out first, so a callback that registers another does not disturb this loop.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(op.completed_);
    for (auto& callback : callbacks) callback();
  }
  // Loads asked for during this processing go after the ones still waiting.
  keep.insert(keep.end(), std::make_move_iterator(pendingLoads_.begin()),
              std::make_move_iterator(pendingLoads_.end()));
  pendingLoads_ = std::move(keep);
}

}  // namespace engine
