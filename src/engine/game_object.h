#pragma once
// Scene objects: a name, tag, layer, active flag, transform, children and
// components. Objects live in a scene (which owns its root objects; each
// object owns its children and components) or, as object templates, outside
// any scene, where no callback ever runs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Engine;
class GameObject;
class Scene;

// Position, rotation and scale of an object, relative to its parent. World
// values are computed through the parents (no shear: non-uniform scale under
// a rotated parent is approximated by component-wise scaling).
class Transform {
 public:
  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 position) {
    localPosition_ = position;
    touch();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat rotation) {
    localRotation_ = rotation;
    touch();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 scale) {
    localScale_ = scale;
    touch();
  }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

  Vec3 position() const;
  void setPosition(Vec3 position);
  Quat rotation() const;
  void setRotation(Quat rotation);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  void translate(Vec3 worldOffset) { setPosition(position() + worldOffset); }
  void rotate(Vec3 localEulerDegrees) {
    setLocalRotation(localRotation_ * Quat::euler(localEulerDegrees));
  }

  // Hierarchy shortcuts of the owning object.
  int childCount() const;
  Transform& child(int index) const;
  // Finds a descendant by relative path ("Panel/Title"), inactive ones included.
  Transform* find(std::string_view path) const;
  void setParent(Transform* parent, bool worldPositionStays = true);
  int siblingIndex() const;
  void setSiblingIndex(int index);

  // Change tracking for systems that mirror world poses (physics): every
  // change of any transform's local values or parent takes the next value of
  // one process-wide count. A transform records when it last changed and
  // when anything at or under it did, so "has this moved since count N?" is
  // answered without computing a pose.
  static std::uint64_t changeCount();
  std::uint64_t changedAt() const { return changedAt_; }
  std::uint64_t subtreeChangedAt() const { return subtreeChangedAt_; }
  // The latest change of this transform or of one above it: its world pose
  // cannot have changed since any count at or after this one.
  std::uint64_t worldChangedAt() const;

 private:
  friend class GameObject;
  explicit Transform(GameObject* owner) : owner_(owner) {}

  // Notes a change of the local values (or of the parent) in the change count.
  void touch();

  GameObject* owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::one();
  std::uint64_t changedAt_ = 0;
  std::uint64_t subtreeChangedAt_ = 0;
};

class GameObject : public Object {
 public:
  // A template object outside any scene; instantiate it with Engine::instantiate.
  static std::unique_ptr<GameObject> createTemplate(std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject& child(int index) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  // Moves this object under `parent` (nullptr: a root of the parent's scene,
  // or of its own). Keeps the world pose when `worldPositionStays`.
  void setParent(GameObject* parent, bool worldPositionStays = true);
  // A descendant by relative path ("Panel/Title"), inactive ones included.
  GameObject* findChild(std::string_view path) const;
  GameObject& createChild(std::string name);
  // "Canvas/Menu/PlayButton": names from the scene root down to this object.
  std::string path() const;

  Scene* scene() const { return scene_; }
  bool isTemplate() const { return scene_ == nullptr; }
  // The engine running this object's scene, or nullptr for a template.
  Engine* engine() const;
  bool destroyRequested() const { return destroyRequested_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    attach(std::move(component));
    return result;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get())) return match;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
    }
    return found;
  }
  // Searches this object and then its descendants, depth first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return nullptr;
    if (auto* match = getComponent<T>()) return match;
    for (const auto& child : children_) {
      if (auto* match = child->getComponentInChildren<T>(includeInactive)) return match;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    collectInChildren(found, includeInactive);
    return found;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* object = this; object; object = object->parent_) {
      if (auto* match = object->getComponent<T>()) return match;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  friend class Component;

  explicit GameObject(std::string name);

  template <class T>
  void collectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return;
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
    }
    for (const auto& child : children_) child->collectInChildren(found, includeInactive);
  }

  void attach(std::unique_ptr<Component> component);
  // Brings every component's callbacks in line with the current activation:
  // awake/onEnable when active, onDisable when not. Safe to call again.
  void syncLifecycle();
  void syncComponent(Component& component);
  void updateActiveInHierarchy();
  void setSceneRecursive(Scene* scene);
  // Where this object sits: its parent's children or its scene's roots;
  // nullptr for the root of a template.
  std::vector<std::unique_ptr<GameObject>>* siblings() const;
  std::unique_ptr<GameObject> detach();
  std::unique_ptr<GameObject> cloneTree(GameObject* parent) const;
  bool live() const;

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  Transform transform_{this};
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
