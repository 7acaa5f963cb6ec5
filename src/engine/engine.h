#pragma once
// The engine: one frame loop over the scenes' objects and components, with
// the clock, routines, delayed calls, scene loading and the platform models.
//
// A frame (tick) runs, in order:
//   input events queued since the last frame take effect
//   clocks advance by the frame's real length
//   start for components enabled since the last frame
//   fixedUpdate and the physics step, once per fixed step (zero or more)
//   update
//   delayed calls that are due (game time)
//   routines whose wait is over
//   lateUpdate
//   audio advances (real time)
//   end of frame: destroys, then scene loads and unloads
//
// There is no global world: code reaches the engine through its objects
// (component.engine()). Static helpers that have no object may use
// Engine::current(): the engine whose frame or object callback is running,
// else the engine most recently created and still alive. Several engines
// may live at once; each keeps its own process state.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app_services.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/date_clock.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/render_registry.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

class PhysicsWorld;
class PhysicsWorld2D;
class PreferenceStore;

// Stepped once per fixed step, after every fixedUpdate (physics).
class FixedStepSystem {
 public:
  virtual ~FixedStepSystem() = default;
  virtual void fixedStep(double seconds) = 0;
};

struct EngineOptions {
  // Folder of the preference store; empty: no store until one is opened.
  std::filesystem::path dataDir;
  std::uint64_t seed = 1;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* current();
  // Makes `engine` the current one while the scope lasts (nothing when
  // null): a frame or an object callback of an engine that is not the
  // newest reads its own state.
  class CurrentScope {
   public:
    explicit CurrentScope(Engine* engine);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    Engine* previous_;
    bool active_;
  };
  // The game's process-wide state of this engine (engine/process_state.h).
  ProcessState& processState() { return processState_; }

  // --- Frames ---
  // Runs one frame that lasted `realSeconds` of real time.
  void tick(double realSeconds);
  // Runs frames at the target frame rate until `realSeconds` have passed.
  void run(double realSeconds);
  void runFrames(int frames);

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  void setTimeScale(double scale) { clock_.setTimeScale(scale); }
  double timeScale() const { return clock_.timeScale(); }

  // --- Scenes ---
  // Appends a scene to the build list; its position is the order of adding.
  void addSceneToBuild(std::string name, SceneBuilder builder);
  int sceneCountInBuild() const { return static_cast<int>(buildList_.size()); }
  const std::string& buildSceneName(int buildIndex) const;
  int buildIndexOf(std::string_view name) const;  // -1 when absent

  // Loads at the end of this frame. Single replaces every loaded scene but
  // the objects that survive loads; additive adds the scene beside them.
  void loadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  void loadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads over a few frames with progress; nullptr when the scene is unknown.
  std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  // Loads the scene the game starts with, at once; call it before the first
  // frame (as the app starts). False when the scene is unknown.
  bool loadFirstScene(std::string_view name);
  // Unloads a loaded scene at the end of this frame; false when not loaded.
  bool unloadScene(std::string_view name);
  // Frames an asynchronous load takes before it may activate.
  static constexpr int kAsyncLoadFrames = 3;

  Scene& activeScene() { return ensureActiveScene(); }
  bool setActiveScene(Scene& scene);
  Scene* sceneByName(std::string_view name) const;
  // Loaded scenes in load order; the survivors' scene comes last when it has objects.
  std::vector<Scene*> loadedScenes() const;
  Scene& survivorScene() { return *survivors_; }

  // --- Objects ---
  GameObject& createObject(std::string name);  // a root of the active scene
  // Deep copy of `original` (a template or a live object), its components,
  // fields and children; Refs that pointed inside the original point inside
  // the copy. The copy's root is named "<name>(Clone)".
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr);
  // Destroys at the end of the frame (or after `delaySeconds` of game time).
  void destroy(GameObject& object, double delaySeconds = 0);
  void destroy(Component& component);
  // Keeps a root object (and its children) through single loads.
  void dontDestroyOnLoad(GameObject& object);

  // "Canvas/Menu/PlayButton" from a root, or a bare name anywhere; active objects only.
  GameObject* find(std::string_view pathOrName) const;
  GameObject* findIncludingInactive(std::string_view pathOrName) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (Scene* scene : loadedScenes()) {
      for (const auto& root : scene->roots()) {
        if (auto* found = root->getComponentInChildren<T>(includeInactive)) return found;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> found;
    for (Scene* scene : loadedScenes()) {
      for (const auto& root : scene->roots()) {
        auto more = root->getComponentsInChildren<T>(includeInactive);
        found.insert(found.end(), more.begin(), more.end());
      }
    }
    return found;
  }

  // --- Services ---
  RoutineScheduler& routines() { return routines_; }
  Random& random() { return random_; }
  DateClock& date() { return date_; }
  AppServices& app() { return app_; }
  Input& input() { return input_; }
  AudioMixer& audio() { return audio_; }
  // The sky and fog the front end draws (render.h); scene builders set it.
  RenderSettings& renderSettings() { return renderSettings_; }
  const RenderSettings& renderSettings() const { return renderSettings_; }
  RenderQuality& renderQuality() { return renderQuality_; }
  const RenderQuality& renderQuality() const { return renderQuality_; }
  // The cameras, lights and renderers of the live scenes, for drawing.
  const RenderRegistry& renderRegistry() const { return renderRegistry_; }
  // True when `a` comes before `b` in the order findObjectsOfType gives: by
  // scene (load order, the survivors last), then through the hierarchy.
  bool drawsBefore(const Component& a, const Component& b) const;
  // The preference store of the data folder; opened on first use. Without a
  // data folder it lives in a scratch folder removed when the engine ends.
  PreferenceStore& prefs();
  const std::filesystem::path& dataDir() const { return options_.dataDir; }
  // The 3D physics of this engine's scenes: created on first use (by the
  // first rigid body or collider) and stepped once per fixed step.
  PhysicsWorld& physics();
  bool hasPhysics() const { return physics_ != nullptr; }
  // The 2D physics (the x/y plane), made and stepped the same way.
  PhysicsWorld2D& physics2d();
  bool hasPhysics2d() const { return physics2d_ != nullptr; }
  void addFixedStepSystem(FixedStepSystem& system);
  void removeFixedStepSystem(FixedStepSystem& system);

  // The app went to the background (true) or came back (false).
  void setApplicationPaused(bool paused);

 private:
  // First, so it is gone last: callbacks of the last objects may still read it.
  ProcessState processState_;
  friend class GameObject;
  friend class Component;
  friend class Scene;

  struct BuildEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct PendingLoad {
    int buildIndex;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> operation;  // null for a synchronous load
  };
  struct Invocation {
    Component* owner;
    std::string operation;
    double due;   // game time
    double rate;  // seconds between repeats; 0 for a single call
    bool cancelled = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> object;
    double due;  // game time
  };

  // Component registry: every component of a live scene, in creation order.
  void registerComponent(Component& component);
  void unregisterComponent(Component& component);
  void queueStart(Component& component);
  void runStarts();
  // Calls `callback` on each running component of the pass. A component
  // whose callback turned out to be the empty default leaves the pass.
  template <class Callback>
  void forEachRunning(FramePass pass, Callback&& callback);

  void scheduleInvoke(Component& owner, std::string_view operation, double delay, double rate);
  void cancelInvokes(const Component& owner, std::string_view operation, bool all);
  bool hasInvoke(const Component& owner, std::string_view operation, bool all) const;
  void runInvokes();

  void endOfFrame();
  void sweepDestroyed();
  void destroyNow(GameObject& object);
  void destroyComponentNow(Component& component);
  void retire(Component& component);
  void processSceneLoads();
  void performLoad(int buildIndex, LoadSceneMode mode);
  void unloadNow(Scene& scene);
  Scene& createScene(std::string name, int buildIndex);
  Scene& ensureActiveScene();
  void removeScene(Scene& scene);
  std::shared_ptr<AsyncOperation> queueLoad(int buildIndex, LoadSceneMode mode, bool async);

  EngineOptions options_;
  Clock clock_;
  RoutineScheduler routines_{clock_};
  Random random_;
  DateClock date_;
  AppServices app_;
  Input input_;
  AudioMixer audio_;
  RenderSettings renderSettings_;
  RenderQuality renderQuality_;
  RenderRegistry renderRegistry_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::filesystem::path scratchDir_;
  double lastPrefsFlush_ = 0;
  static constexpr double kPrefsFlushInterval = 1.0;  // seconds of real time
  std::vector<FixedStepSystem*> fixedStepSystems_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<PhysicsWorld2D> physics2d_;

  std::vector<BuildEntry> buildList_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded, in load order
  Scene* activeScene_ = nullptr;
  std::unique_ptr<Scene> survivors_;
  std::vector<PendingLoad> pendingLoads_;
  std::vector<std::string> pendingUnloads_;

  std::vector<Component*> components_;  // null slots are compacted at the sweep
  std::size_t nullSlots_ = 0;
  // The components each frame pass calls, in creation order (null slots too).
  std::vector<Component*> passes_[kFramePassCount];
  std::size_t passNullSlots_ = 0;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Invocation> invocations_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  bool sweeping_ = false;
};

}  // namespace engine
