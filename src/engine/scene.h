#pragma once
// A loaded scene: a named set of root objects. Scenes come from the build
// list, where each has a position and a builder that assembles its objects.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;

class Scene {
 public:
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  // Position in the build list; -1 for scenes not from it.
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  Engine& engine() const { return *engine_; }

  GameObject& createObject(std::string name);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // A root or a descendant by path ("Canvas/Menu/PlayButton").
  GameObject* find(std::string_view path, bool includeInactive) const;

 private:
  friend class Engine;
  friend class GameObject;
  Scene(Engine& engine, std::string name, int buildIndex);

  Engine* engine_;
  std::string name_;
  int buildIndex_;
  bool loaded_ = false;
  bool building_ = false;  // callbacks wait until the builder has wired everything
  std::vector<std::unique_ptr<GameObject>> roots_;
};

// Assembles a scene's objects and components.
using SceneBuilder = std::function<void(Scene&)>;

enum class LoadSceneMode { Single, Additive };

// Progress of an asynchronous scene load.
class AsyncOperation {
 public:
  // 0 to 0.9 while loading, held at 0.9 while activation is not allowed, 1 when done.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // While false the load stops at 0.9 and the scene is not shown.
  bool allowSceneActivation = true;
  // Runs when the load is done (at once if it already is).
  void onCompleted(std::function<void()> callback);

 private:
  friend class Engine;
  float progress_ = 0;
  bool done_ = false;
  int framesLoading_ = 0;
  std::vector<std::function<void()>> completed_;
};

}  // namespace engine
