/*
 * Drives the engine frame by frame and owns the bookkeeping that lets callbacks create, enable and
 * destroy things while lists are being walked. tick runs queued starts, the frame passes, due
 * calls and routines, then endOfFrame carries out destroys and scene loads. Unregistering a
 * component nulls its slots, and sweepDestroyed closes the gaps after the passes, so indices stay
 * valid in between. Destruction requests are queued through weak Refs and end in retire, which
 * takes a component out of every list here that holds it by raw pointer. A file-wide
 * current-engine pointer serves code that has no object at hand.
 */
#include "engine/engine.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "engine/assert.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/storage/prefs.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
std::vector<Engine*> gLive;  // in order of creation

// Compares addresses without dereferencing, so it can be asked about an engine that may already be
// gone.
bool isLive(const Engine* engine) {
  return std::find(gLive.begin(), gLive.end(), engine) != gLive.end();
}
// Slack for comparing game times, since sums of frame lengths round: adding 0.1 ten times gives
// 0.9999999999999999, and a call due at 1.0 should still run on that frame.
constexpr double kTimeEpsilon = 1e-7;
// Destroy callbacks may destroy more; this many rounds is plenty for any game.
constexpr int kMaxSweepRounds = 64;
}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)), random_(options_.seed) {
  gLive.push_back(this);
  gCurrent = this;
  // The survivors' scene is held outside scenes_, so code that walks or empties scenes_ has to
  // handle it separately, as the destructor and drawsBefore do.
  survivors_.reset(new Scene(*this, "DontDestroyOnLoad", -1));
  survivors_->loaded_ = true;
  // Until the first load there is one empty scene to put objects in.
  Scene& untitled = createScene("Untitled", -1);
  untitled.loaded_ = true;
  activeScene_ = &untitled;
}

Engine::~Engine() {
  Engine* outer = gCurrent;
  // The callbacks run by the teardown below must see this engine as the current one, even when
  // another was current before.
  gCurrent = this;
  // Objects get their onDisable and onDestroy, as when the game quits.
  while (!scenes_.empty()) unloadNow(*scenes_.back());
  while (!survivors_->roots_.empty()) destroyNow(*survivors_->roots_.front());
  physics_.reset();  // every body and collider has left it by now
  physics2d_.reset();
  prefs_.reset();    // waits for the last flush to reach the disk
  if (!scratchDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDir_, ignored);
  }
  // The engine leaves the live list before a successor is picked, so the fallback below cannot
  // choose the engine that is being destroyed.
  std::erase(gLive, this);
  if (outer != this && isLive(outer)) {
    gCurrent = outer;
  } else {
    gCurrent = gLive.empty() ? nullptr : gLive.back();
  }
}

Engine* Engine::current() { return gCurrent; }

// The scope stays inactive for a null engine or one that is already current; its destructor then
// leaves gCurrent alone.
Engine::CurrentScope::CurrentScope(Engine* engine)
    : previous_(gCurrent), active_(engine != nullptr && engine != gCurrent) {
  if (active_) gCurrent = engine;
}

Engine::CurrentScope::~CurrentScope() {
  if (!active_) return;
  // The previous engine may have been destroyed while the scope lasted, so it is restored only if
  // still listed; otherwise the newest live engine takes over, or none.
  if (isLive(previous_)) {
    gCurrent = previous_;
  } else {
    gCurrent = gLive.empty() ? nullptr : gLive.back();
  }
}

// Without any engine, callers share one function-local state that is separate from the state of
// each engine.
ProcessState& ProcessState::current() {
  if (Engine* engine = gCurrent) return engine->processState();
  static ProcessState process;
  return process;
}

// --- Frames --------------------------------------------------------------------

template <class Callback>
void Engine::forEachRunning(FramePass pass, Callback&& callback) {
  // Bound to the vector itself and read by index, because a callback that registers a component
  // can reallocate the storage and would invalidate iterators.
  std::vector<Component*>& entries = passes_[static_cast<int>(pass)];
  // Components added during the pass wait for the next frame.
  const std::size_t count = entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = entries[i];
    // A component enabled after this frame's runStarts is not started yet, so it gets no pass
    // callback until its start has run.
    if (!c || c->stage_ != Component::Stage::Enabled || !c->started_) continue;
    callback(*c);
    // Still registered (not destroyed by its own callback) and found empty.
    if (entries[i] == c && c->isEmpty(pass)) {
      entries[i] = nullptr;
      // SIZE_MAX records that the component has left this pass, so unregisterComponent will not
      // touch the slot again.
      c->passIndex_[static_cast<int>(pass)] = SIZE_MAX;
      ++passNullSlots_;
    }
  }
}

void Engine::tick(double realSeconds) {
  CurrentScope scope(this);
  input_.beginFrame();
  const FrameTiming timing = clock_.advance(realSeconds);
  // Starts come before every pass because forEachRunning skips components that have not started.
  runStarts();
  for (int step = 0; step < timing.fixedSteps; ++step) {
    forEachRunning(FramePass::FixedUpdate, [](Component& c) {
      detail::guarded(c, "fixedUpdate", [&] { c.fixedUpdate(); });
    });
    // The size is read again on each turn, so a system added during a step is also stepped in that
    // same fixed step.
    for (std::size_t i = 0; i < fixedStepSystems_.size(); ++i) {
      fixedStepSystems_[i]->fixedStep(Clock::kFixedDeltaTime);
    }
    clock_.completeFixedStep();
  }
  forEachRunning(FramePass::Update,
                 [](Component& c) { detail::guarded(c, "update", [&] { c.update(); }); });
  runInvokes();
  routines_.resumeDue();
  forEachRunning(FramePass::LateUpdate,
                 [](Component& c) { detail::guarded(c, "lateUpdate", [&] { c.lateUpdate(); }); });
  audio_.advance(timing.unscaledDeltaTime);
  endOfFrame();
}

void Engine::run(double realSeconds) {
  double remaining = realSeconds;
  // The tolerance drops rounding residue. Running 1.0 second in frames of 0.1 leaves about 1e-16
  // after ten frames, which would otherwise cause an eleventh, almost empty frame. The last frame
  // is cut to fit: 0.05 seconds at 0.02 per frame runs as 0.02, 0.02 and 0.01.
  while (remaining > 1e-9 && !app_.quitRequested()) {
    double frame = std::min(app_.targetFrameSeconds(), remaining);
    tick(frame);
    remaining -= frame;
  }
}

void Engine::runFrames(int frames) {
  for (int i = 0; i < frames && !app_.quitRequested(); ++i) tick(app_.targetFrameSeconds());
}

// A registryIndex_ of SIZE_MAX means not registered, which makes a repeated call harmless. The
// stored indices let unregisterComponent find the slots without a search.
void Engine::registerComponent(Component& component) {
  if (component.registryIndex_ != SIZE_MAX) return;
  component.registryIndex_ = components_.size();
  components_.push_back(&component);
  renderRegistry_.join(component);
  for (int pass = 0; pass < kFramePassCount; ++pass) {
    if (component.isEmpty(static_cast<FramePass>(pass))) continue;
    component.passIndex_[pass] = passes_[pass].size();
    passes_[pass].push_back(&component);
  }
}

// Slots are nulled rather than erased, because a pass further up the call stack may be walking
// these vectors by index. The two counters tell sweepDestroyed whether there is anything to
// compact.
void Engine::unregisterComponent(Component& component) {
  if (component.registryIndex_ == SIZE_MAX) return;
  components_[component.registryIndex_] = nullptr;
  renderRegistry_.leave(component);
  component.registryIndex_ = SIZE_MAX;
  ++nullSlots_;
  for (int pass = 0; pass < kFramePassCount; ++pass) {
    std::size_t& index = component.passIndex_[pass];
    if (index == SIZE_MAX) continue;
    passes_[pass][index] = nullptr;
    index = SIZE_MAX;
    ++passNullSlots_;
  }
}

bool Engine::drawsBefore(const Component& a, const Component& b) const {
  if (&a == &b) return false;
  // With three loaded scenes the ranks are 0 to 2, the survivors' scene gets 3, and a scene found
  // in neither place gets 4.
  auto sceneRank = [this](const Scene* scene) {
    if (scene == survivors_.get()) return scenes_.size();
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
      if (scenes_[i].get() == scene) return i;
    }
    return scenes_.size() + 1;
  };
  const GameObject& objectA = a.gameObject();
  const GameObject& objectB = b.gameObject();
  const std::size_t rankA = sceneRank(objectA.scene()), rankB = sceneRank(objectB.scene());
  if (rankA != rankB) return rankA < rankB;
  // Each object's path of sibling indices from its root; a parent comes
  // before its children, and an object's components in their order.
  auto path = [](const GameObject& object) {
    std::vector<int> indices;
    for (const GameObject* at = &object; at; at = at->parent()) {
      indices.push_back(at->siblingIndex());
    }
    std::reverse(indices.begin(), indices.end());
    return indices;
  };
  if (&objectA != &objectB) {
    const std::vector<int> pathA = path(objectA), pathB = path(objectB);
    // A path that is a prefix of another sorts first, which puts parents ahead of children: [0]
    // comes before [0, 2], and that before [1].
    return std::lexicographical_compare(pathA.begin(), pathA.end(), pathB.begin(), pathB.end());
  }
  // Both components sit on the same object, so whichever turns up first in its list comes first.
  for (const auto& component : objectA.components()) {
    if (component.get() == &a) return true;
    if (component.get() == &b) return false;
  }
  return false;
}

void Engine::queueStart(Component& component) { startQueue_.emplace_back(&component); }

void Engine::runStarts() {
  // Starts may enable more components; those start in this same pass.
  while (!startQueue_.empty()) {
    // The queue is swapped out before the walk because a start callback may append to startQueue_;
    // the outer loop then picks up what was added.
    std::vector<Ref<Component>> queue;
    queue.swap(startQueue_);
    for (auto& ref : queue) {
      Component* c = ref.get();
      // Entries that were destroyed or disabled while waiting are dropped, so a disabled component
      // must be queued again to get its start. A component queued twice starts once, as started_
      // is set before the call.
      if (!c || c->stage_ != Component::Stage::Enabled || c->started_) continue;
      c->started_ = true;
      detail::guarded(*c, "start", [&] { c->start(); });
    }
  }
}

PhysicsWorld& Engine::physics() {
  if (!physics_) physics_ = std::make_unique<PhysicsWorld>(*this);
  return *physics_;
}

PhysicsWorld2D& Engine::physics2d() {
  if (!physics2d_) physics2d_ = std::make_unique<PhysicsWorld2D>(*this);
  return *physics2d_;
}

// Adding a system twice has no effect, so it is stepped once per fixed step. The list does not own
// its systems: each must be removed before it is freed.
void Engine::addFixedStepSystem(FixedStepSystem& system) {
  if (std::find(fixedStepSystems_.begin(), fixedStepSystems_.end(), &system) ==
      fixedStepSystems_.end()) {
    fixedStepSystems_.push_back(&system);
  }
}

void Engine::removeFixedStepSystem(FixedStepSystem& system) {
  std::erase(fixedStepSystems_, &system);
}

void Engine::setApplicationPaused(bool paused) {
  if (app_.paused_ == paused) return;
  // Set before the callbacks, so they already read the new state; a repeated call with the same
  // value has returned above and notifies nobody.
  app_.paused_ = paused;
  if (paused && prefs_) prefs_->flush();  // the app may not come back
  // Components registered by one of these callbacks lie beyond this count and are not told.
  // Enabled components that have not started yet are told.
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->stage_ == Component::Stage::Enabled) {
      detail::guarded(*c, "onApplicationPause", [&] { c->onApplicationPause(paused); });
    }
  }
}

PreferenceStore& Engine::prefs() {
  if (prefs_) return *prefs_;
  if (options_.dataDir.empty()) {
    // No data folder (tests, tools): keep preferences in a private scratch
    // folder that goes away with the engine, never in the working directory.
    static int scratchCount = 0;
    // The process id keeps concurrent processes apart and the counter keeps engines within one
    // process apart: the second scratch folder of process 4321 ends in "4321-1". A non-empty
    // scratchDir_ is also what tells the destructor to delete the folder; options_.dataDir is not
    // deleted there.
    scratchDir_ =
        std::filesystem::temp_directory_path() /
        ("offroad-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(scratchCount++));
    std::error_code ignored;
    // Clears a folder left behind by an earlier process that had the same id, so the store does
    // not start with its contents.
    std::filesystem::remove_all(scratchDir_, ignored);
    prefs_ = std::make_unique<PreferenceStore>(scratchDir_);
  } else {
    prefs_ = std::make_unique<PreferenceStore>(options_.dataDir);
  }
  // Retries after a failed save wait in the game's real time, like its flushes.
  prefs_->setClock([this] { return clock_.unscaledTime(); });
  return *prefs_;
}

// --- Delayed calls ------------------------------------------------------------------

void Engine::scheduleInvoke(Component& owner, std::string_view operation, double delay,
                            double rate) {
  // A negative delay counts as zero. A zero-delay call made during update runs later in the same
  // frame, while one made from inside a delayed call waits for the next frame.
  invocations_.push_back(
      {&owner, std::string(operation), clock_.time() + std::max(delay, 0.0), rate});
}

// Entries are only marked, because runInvokes may be walking the list when a call cancels
// something; it erases them when it finishes. With all set the operation name is ignored, which is
// how retire clears everything for a component.
void Engine::cancelInvokes(const Component& owner, std::string_view operation, bool all) {
  for (Invocation& invocation : invocations_) {
    if (invocation.owner == &owner && (all || invocation.operation == operation)) {
      invocation.cancelled = true;
    }
  }
}

bool Engine::hasInvoke(const Component& owner, std::string_view operation, bool all) const {
  return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& invocation) {
    // Cancelled entries can linger until runInvokes ends, so they must be skipped here. A single
    // call is marked before it runs and thus no longer counts as pending inside its own operation.
    return !invocation.cancelled && invocation.owner == &owner &&
           (all || invocation.operation == operation);
  });
}

void Engine::runInvokes() {
  const double now = clock_.time();
  // Calls appended while the loop runs lie beyond this count and wait for the next frame, so a
  // call that reschedules itself with no delay cannot loop forever.
  const std::size_t count = invocations_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The call may schedule more, which moves the list: copy what we need.
    Invocation& invocation = invocations_[i];
    if (invocation.cancelled || invocation.due > now + kTimeEpsilon) continue;
    Component* owner = invocation.owner;
    std::string operation = invocation.operation;
    if (invocation.rate > 0) {
      // The next time follows from the due time, not from now, so late frames do not shift the
      // rhythm: due at 1.0 with a rate of 0.5 and run at 1.2, it is next due at 1.5. An entry runs
      // at most once per frame, however far behind it is.
      invocation.due += invocation.rate;
    } else {
      invocation.cancelled = true;
    }
    owner->callOperation(operation);
  }
  std::erase_if(invocations_, [](const Invocation& invocation) { return invocation.cancelled; });
}

// --- Objects --------------------------------------------------------------------

Scene& Engine::ensureActiveScene() {
  if (!activeScene_) {
    Scene& untitled = createScene("Untitled", -1);
    untitled.loaded_ = true;
    activeScene_ = &untitled;
  }
  return *activeScene_;
}

GameObject& Engine::createObject(std::string name) {
  return ensureActiveScene().createObject(std::move(name));
}

GameObject& Engine::instantiate(const GameObject& original, GameObject* parent) {
  return instantiate(original, original.transform().localPosition(),
                     original.transform().localRotation(), parent);
}

GameObject& Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                GameObject* parent) {
  std::unique_ptr<GameObject> copy;
  {
    // The context lasts just for the copying, and Refs are redirected before it ends, so no
    // lifecycle callback below sees a Ref still pointing into the original.
    detail::CloneContext context;
    copy = original.cloneTree(parent);
    context.remapRefs();
  }
  copy->name_ += "(Clone)";
  // Taken before the moves below leave copy null; the object itself stays at the same address.
  GameObject& result = *copy;
  Scene* scene = parent ? parent->scene_ : &ensureActiveScene();
  copy->setSceneRecursive(scene);
  if (parent) {
    parent->children_.push_back(std::move(copy));
  } else {
    scene->roots_.push_back(std::move(copy));
  }
  result.transform_.setPosition(position);
  result.transform_.setRotation(rotation);
  result.updateActiveInHierarchy();
  // A parent without a scene gives a copy without one, which is neither registered nor sent
  // lifecycle callbacks here.
  if (scene) {
    auto registerTree = [this](auto& self, GameObject& object) -> void {
      for (auto& component : object.components_) registerComponent(*component);
      for (auto& child : object.children_) self(self, *child);
    };
    // The whole tree is registered before syncLifecycle, so its callbacks find every component of
    // the copy in the registry.
    registerTree(registerTree, result);
    result.syncLifecycle();
  }
  return result;
}

void Engine::destroy(GameObject& object, double delaySeconds) {
  if (object.isTemplate()) {
    log::error("cannot destroy template object '" + object.name() + "'; its owner frees it");
    return;
  }
  if (delaySeconds > 0) {
    // The object is not marked as requested yet, so an immediate destroy can still overtake this
    // one; endOfFrame then drops the entry once its Ref is empty.
    delayedDestroys_.push_back({Ref<GameObject>(object), clock_.time() + delaySeconds});
    return;
  }
  // Several requests in one frame queue the object once.
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  destroyQueue_.emplace_back(&object);
}

void Engine::destroy(Component& component) {
  if (!component.hasGameObject() || component.gameObject().isTemplate()) {
    log::error("cannot destroy a component that is not in a scene");
    return;
  }
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  componentDestroyQueue_.emplace_back(&component);
}

void Engine::dontDestroyOnLoad(GameObject& object) {
  if (object.isTemplate()) {
    log::error("cannot keep template object '" + object.name() + "' through loads");
    return;
  }
  // A child is made a root first, as survivors are kept as roots of their own scene.
  if (object.parent_) object.setParent(nullptr, true);
  if (object.scene_ == survivors_.get()) return;
  // Detaching hands over ownership, so self keeps the object alive until the survivors' root list
  // takes it.
  std::unique_ptr<GameObject> self = object.detach();
  object.setSceneRecursive(survivors_.get());
  survivors_->roots_.push_back(std::move(self));
}

// Ends a component's life without freeing it. The stage moves on before each callback, so
// onDisable is not repeated for a component that destroyNow has already disabled. One still in the
// Created stage gets neither callback. Delayed calls hold a raw owner pointer, so they must be
// cancelled before the caller frees the component.
void Engine::retire(Component& c) {
  routines_.stopAll(c);
  cancelInvokes(c, {}, true);
  if (c.stage_ == Component::Stage::Enabled) {
    c.stage_ = Component::Stage::Disabled;
    detail::guarded(c, "onDisable", [&] { c.onDisable(); });
  }
  if (c.stage_ != Component::Stage::Created) {
    c.stage_ = Component::Stage::Destroyed;
    detail::guarded(c, "onDestroy", [&] { c.onDestroy(); });
  }
  c.stage_ = Component::Stage::Destroyed;
  routines_.stopAll(c);  // in case onDestroy started one
  cancelInvokes(c, {}, true);
  unregisterComponent(c);
  c.markDead();
}

void Engine::destroyNow(GameObject& object) {
  // An object may have been destroyed already, for instance along with its parent earlier in the
  // same sweep.
  if (!object.alive()) return;
  object.destroyRequested_ = true;
  // Everything below is told first, then retired, so onDestroy still sees
  // the rest of the tree.
  auto disableTree = [](auto& self, GameObject& at) -> void {
    // Walked by index with the size read each time, since a callback may add components and
    // reallocate the vector.
    for (std::size_t i = 0; i < at.components_.size(); ++i) {
      Component& c = *at.components_[i];
      if (c.stage_ == Component::Stage::Enabled) {
        c.stage_ = Component::Stage::Disabled;
        detail::guarded(c, "onDisable", [&] { c.onDisable(); });
      }
    }
    for (std::size_t i = 0; i < at.children_.size(); ++i) self(self, *at.children_[i]);
  };
  auto retireTree = [this](auto& self, GameObject& at) -> void {
    at.destroyRequested_ = true;
    for (std::size_t i = 0; i < at.components_.size(); ++i) retire(*at.components_[i]);
    for (std::size_t i = 0; i < at.children_.size(); ++i) self(self, *at.children_[i]);
    at.markDead();
  };
  // The full tree is disabled before anything in it is retired: for a parent with one child, both
  // get onDisable before the parent gets onDestroy.
  disableTree(disableTree, object);
  retireTree(retireTree, object);
  // The tree is freed when owned goes out of scope, so the caller's reference is dangling after
  // this returns.
  std::unique_ptr<GameObject> owned = object.detach();
}

void Engine::destroyComponentNow(Component& component) {
  if (!component.alive()) return;
  retire(component);
  GameObject& owner = component.gameObject();
  // Erasing the owning pointer frees the component; the reference must not be used afterwards.
  std::erase_if(owner.components_, [&](const auto& c) { return c.get() == &component; });
}

void Engine::sweepDestroyed() {
  for (int round = 0; round < kMaxSweepRounds; ++round) {
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) break;
    std::vector<Ref<Component>> components;
    // Swapping leaves an empty queue for requests made by the callbacks, which the next round
    // handles.
    components.swap(componentDestroyQueue_);
    for (auto& ref : components) {
      if (Component* c = ref.get()) destroyComponentNow(*c);
    }
    std::vector<Ref<GameObject>> objects;
    objects.swap(destroyQueue_);
    for (auto& ref : objects) {
      if (GameObject* o = ref.get()) destroyNow(*o);
    }
  }
  if (nullSlots_ > 0) {
    std::erase(components_, nullptr);
    // Compaction keeps the order but moves entries, so indices are renumbered: in [A, null, C], C
    // goes from 2 to 1. A stale index would make unregisterComponent null another component's
    // slot.
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = i;
    nullSlots_ = 0;
  }
  if (passNullSlots_ > 0) {
    for (int pass = 0; pass < kFramePassCount; ++pass) {
      std::erase(passes_[pass], nullptr);
      for (std::size_t i = 0; i < passes_[pass].size(); ++i) passes_[pass][i]->passIndex_[pass] = i;
    }
    passNullSlots_ = 0;
  }
}

void Engine::endOfFrame() {
  const double now = clock_.time();
  std::erase_if(delayedDestroys_, [&](DelayedDestroy& pending) {
    GameObject* object = pending.object.get();
    if (!object) return true;
    if (pending.due > now + kTimeEpsilon) return false;
    // This only queues the object, so delayedDestroys_ is not changed while erase_if walks it; the
    // sweep below destroys it in the same frame.
    destroy(*object);
    return true;
  });
  // Destroys finish before scenes change, and the second sweep takes care of whatever the loads
  // and their callbacks asked to destroy, so it does not wait for the next frame.
  sweepDestroyed();
  processSceneLoads();
  sweepDestroyed();
  // The store's own flushing: changes reach the disk within about a second.
  if (prefs_ && clock_.unscaledTime() - lastPrefsFlush_ >= kPrefsFlushInterval) {
    lastPrefsFlush_ = clock_.unscaledTime();
    prefs_->flush();
  }
}

}  // namespace engine
