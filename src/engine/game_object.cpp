/*
 * Keeps ownership, poses and component callbacks in step while the object tree changes. Only local
 * poses are stored; world values are worked out through the parents on each query, and touch()
 * stamps changes so that others can tell what moved. A change of activation or parent first
 * refreshes the cached activeInHierarchy_ flags down the tree and then runs syncLifecycle, which
 * relies on those flags to move components between stages. No callbacks run from here while live()
 * is false, which covers templates and scenes still being built.
 */
#include "engine/game_object.h"

#include <algorithm>
#include <atomic>

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace engine {

namespace {
// Splits "A/B/C" into its names; empty names (double or edge slashes) are skipped.
std::vector<std::string_view> splitPath(std::string_view path) {
  // The parts are views into the caller's text, which must outlive them. For "A//B/" the starts
  // are 0, 2, 3 and 5: they give "A", an empty piece, "B" and an empty piece, so two names are
  // kept.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}
}  // namespace

// --- Transform ---------------------------------------------------------------

namespace {
// Relaxed ordering is enough to hand out distinct, rising numbers, but it does not publish the
// pose data to other threads.
std::atomic<std::uint64_t> transformChanges{0};
}  // namespace

std::uint64_t Transform::changeCount() { return transformChanges.load(std::memory_order_relaxed); }

void Transform::touch() {
  // fetch_add returns the old value, so adding one makes the first stamp 1 and leaves 0 for a
  // transform that was never touched.
  const std::uint64_t now = transformChanges.fetch_add(1, std::memory_order_relaxed) + 1;
  changedAt_ = now;
  // Ancestors learn that something below them changed, but their own changedAt_ stays put.
  // Descendants are not written to; they discover the change by looking up through worldChangedAt.
  for (Transform* at = this; at; at = at->parent()) at->subtreeChangedAt_ = now;
}

// A child stamped 5 under a parent stamped 9 reports 9, because moving the parent moved the child
// too.
std::uint64_t Transform::worldChangedAt() const {
  std::uint64_t latest = changedAt_;
  for (const Transform* at = parent(); at; at = at->parent()) latest = std::max(latest, at->changedAt_);
  return latest;
}

Transform* Transform::parent() const {
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

// Nothing is cached: each level asks its parent for rotation, scale and position, and each of
// those climbs to the root, so the cost grows with about the square of the depth.
Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 position) {
  const Transform* p = parent();
  localPosition_ = p ? p->inverseTransformPoint(position) : position;
  touch();
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quat rotation) {
  const Transform* p = parent();
  // Undoing the parent's rotation on the left makes parent * local in rotation() give back the
  // requested world value.
  localRotation_ = p ? p->rotation().inverse() * rotation : rotation;
  touch();
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? Vec3::scale(p->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  // Scale, then rotate, then move; inverseTransformPoint undoes these in the reverse order, and
  // the two must be changed together.
  return rotation() * Vec3::scale(lossyScale(), local) + position();
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 scale = lossyScale();
  Vec3 unrotated = rotation().inverse() * (world - position());
  // An axis with almost no scale yields 0 instead of infinity: an offset of 6 at scale 2 gives 3,
  // at scale 0 gives 0. A point off a flattened axis therefore does not survive the round trip.
  auto safeDivide = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : 0.0f; };
  return {safeDivide(unrotated.x, scale.x), safeDivide(unrotated.y, scale.y),
          safeDivide(unrotated.z, scale.z)};
}

int Transform::childCount() const { return owner_->childCount(); }
Transform& Transform::child(int index) const { return owner_->child(index).transform_; }

Transform* Transform::find(std::string_view path) const {
  GameObject* found = owner_->findChild(path);
  return found ? &found->transform_ : nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  owner_->setParent(parent ? parent->owner_ : nullptr, worldPositionStays);
}

int Transform::siblingIndex() const { return owner_->siblingIndex(); }
void Transform::setSiblingIndex(int index) { owner_->setSiblingIndex(index); }

// --- GameObject ----------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
  // Components go before children, so a component's destructor still sees them.
  components_.clear();
  children_.clear();
}

std::unique_ptr<GameObject> GameObject::createTemplate(std::string name) {
  return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

Engine* GameObject::engine() const { return scene_ ? &scene_->engine() : nullptr; }

// True only in a scene whose builder has finished; every lifecycle callback here depends on it.
bool GameObject::live() const { return scene_ && !scene_->building_; }

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  bool was = activeInHierarchy_;
  updateActiveInHierarchy();
  // Under an inactive parent the own flag changes but the effective one stays false, so no
  // callback runs.
  if (was != activeInHierarchy_ && live()) syncLifecycle();
}

void GameObject::updateActiveInHierarchy() {
  // Reads the parent's cached flag, so the parent must be up to date first; the recursion goes top
  // down for that reason.
  activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  for (auto& child : children_) child->updateActiveInHierarchy();
}

// The three steps run in sequence, so one call can take a new component from Created through
// Disabled to Enabled. Each stage is set before its callback, so a nested sync from inside the
// callback does not run it twice.
void GameObject::syncComponent(Component& c) {
  if (!live() || c.stage_ == Component::Stage::Destroyed) return;
  Engine::CurrentScope scope(engine());
  if (activeInHierarchy_ && c.stage_ == Component::Stage::Created) {
    c.stage_ = Component::Stage::Disabled;
    detail::guarded(c, "awake", [&] { c.awake(); });
  }
  // The flags are read again here because awake may have disabled the component or deactivated its
  // object.
  if (activeInHierarchy_ && c.enabled_ && c.stage_ == Component::Stage::Disabled) {
    c.stage_ = Component::Stage::Enabled;
    detail::guarded(c, "onEnable", [&] { c.onEnable(); });
    if (!c.started_) engine()->queueStart(c);
  }
  if ((!activeInHierarchy_ || !c.enabled_) && c.stage_ == Component::Stage::Enabled) {
    c.stage_ = Component::Stage::Disabled;
    detail::guarded(c, "onDisable", [&] { c.onDisable(); });
  }
}

void GameObject::syncLifecycle() {
  if (!live()) return;
  // Callbacks may add components or children; indices keep that safe.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    syncComponent(c);
    // Routines stop when the object is inactive, not when just the component is disabled.
    if (!activeInHierarchy_) engine()->routines().stopAll(c);
  }
  // Children follow the object's own components, so a parent's awake runs before those of its
  // children.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->syncLifecycle();
}

void GameObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // The owner must be set before registration and syncing. On a live, active object awake and an
  // enabled component's onEnable run inside this call, before addComponent returns.
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  if (scene_) engine()->registerComponent(c);
  syncComponent(c);
}

GameObject& GameObject::child(int index) const {
  OFFROAD_ASSERT(index >= 0 && index < childCount(), "child index out of range");
  return *children_[static_cast<std::size_t>(index)];
}

std::vector<std::unique_ptr<GameObject>>* GameObject::siblings() const {
  if (parent_) return &parent_->children_;
  if (scene_) return &scene_->roots_;
  return nullptr;
}

int GameObject::siblingIndex() const {
  auto* list = siblings();
  if (!list) return 0;
  auto it =
      std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.get() == this; });
  return static_cast<int>(it - list->begin());
}

void GameObject::setSiblingIndex(int index) {
  auto* list = siblings();
  if (!list) return;
  int from = siblingIndex();
  // The object is itself in the list, so the upper bound is at least 0 and the clamp is valid.
  int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  auto begin = list->begin();
  // Rotating shifts only the objects between the two places. In A B C D, moving A to 2 gives B C A
  // D, and moving D to 1 gives A D B C.
  if (from < to) {
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
  } else if (to < from) {
    std::rotate(begin + to, begin + from, begin + from + 1);
  }
}

// Hands ownership to the caller, who must keep the result or the object dies. parent_ and scene_
// still hold the old values; setParent updates them.
std::unique_ptr<GameObject> GameObject::detach() {
  auto* list = siblings();
  if (!list) return nullptr;
  auto it =
      std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.get() == this; });
  OFFROAD_ASSERT(it != list->end(), "object missing from its parent");
  std::unique_ptr<GameObject> self = std::move(*it);
  list->erase(it);
  return self;
}

void GameObject::setSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->setSceneRecursive(scene);
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Starts at the new parent itself, so moving an object under itself is caught as well. All
  // refusals come before the first change and leave the tree untouched.
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      log::error("cannot move '" + name_ + "' under its own descendant '" + parent->name_ + "'");
      return;
    }
  }
  if (parent && parent->isTemplate() != isTemplate()) {
    log::error("cannot move '" + name_ + "' between a template and a scene");
    return;
  }
  if (!parent && !scene_) {
    log::error("a template's child '" + name_ + "' cannot become a root");
    return;
  }
  // World values depend on the old parent chain, so they must be read before detach and the new
  // parent_.
  Vec3 position = transform_.position();
  Quat rotation = transform_.rotation();
  Vec3 scale = transform_.lossyScale();

  transform_.touch();  // the old parents see a change below them
  std::unique_ptr<GameObject> self = detach();
  parent_ = parent;
  if (parent) {
    if (parent->scene_ != scene_) setSceneRecursive(parent->scene_);
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }

  if (worldPositionStays) {
    // These setters convert through the new parent, so parent_ must already be set. Without
    // worldPositionStays the local values are kept and the world pose may jump.
    transform_.setPosition(position);
    transform_.setRotation(rotation);
    // A world scale of 6 under a parent scale of 2 becomes a local 3.
    Vec3 parentScale = parent ? parent->transform_.lossyScale() : Vec3::one();
    auto safeDivide = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : 0.0f; };
    transform_.localScale_ = {safeDivide(scale.x, parentScale.x),
                              safeDivide(scale.y, parentScale.y),
                              safeDivide(scale.z, parentScale.z)};
  }
  transform_.touch();  // and so do the new ones
  bool was = activeInHierarchy_;
  updateActiveInHierarchy();
  if (was != activeInHierarchy_ && live()) syncLifecycle();
}

GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* at = this;
  for (std::string_view name : splitPath(path)) {
    const GameObject* next = nullptr;
    // Takes the first child with the name and never backtracks: with two children called "Panel",
    // "Panel/Title" looks only in the first.
    for (const auto& child : at->children_) {
      if (child->name_ == name) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  // A path without names, such as "" or "/", gives null rather than this object.
  return at == this ? nullptr : const_cast<GameObject*>(at);
}

GameObject& GameObject::createChild(std::string name) {
  auto child = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  child->parent_ = this;
  child->scene_ = scene_;
  child->updateActiveInHierarchy();
  children_.push_back(std::move(child));
  return *children_.back();
}

std::string GameObject::path() const {
  std::string result = name_;
  for (const GameObject* p = parent_; p; p = p->parent_) result = p->name_ + "/" + result;
  return result;
}

// Copies the subtree without a scene, so no callback runs while it is incomplete. Each original is
// mapped to its copy in the active clone context, which must exist. The effective active flag is
// not copied and starts out true.
std::unique_ptr<GameObject> GameObject::cloneTree(GameObject* parent) const {
  detail::CloneContext* context = detail::activeCloneContext();
  OFFROAD_ASSERT(context != nullptr, "cloning outside a clone context");
  auto copy = std::unique_ptr<GameObject>(new GameObject(name_));
  context->mapObject(this, copy.get());
  copy->tag_ = tag_;
  copy->layer_ = layer_;
  copy->activeSelf_ = activeSelf_;
  copy->transform_.localPosition_ = transform_.localPosition_;
  copy->transform_.localRotation_ = transform_.localRotation_;
  copy->transform_.localScale_ = transform_.localScale_;
  copy->parent_ = parent;
  for (const auto& component : components_) {
    std::unique_ptr<Component> cloned = component->clone();
    context->mapObject(component.get(), cloned.get());
    // Set directly instead of through attach, which would also try to register and wake the
    // component.
    cloned->gameObject_ = copy.get();
    copy->components_.push_back(std::move(cloned));
  }
  for (const auto& child : children_) copy->children_.push_back(child->cloneTree(copy.get()));
  return copy;
}

}  // namespace engine
