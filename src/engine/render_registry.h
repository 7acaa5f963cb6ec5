#pragma once
// The components a front end draws from, kept as they join and leave the
// live scenes, so that drawing a frame never walks the scene hierarchy.
//
// A component joins when it is added to an object of a live scene (or a copy
// of a template is made there) and leaves when it is destroyed, whether or
// not it is enabled: readers still check isActiveAndEnabled(). Template
// objects never join. Each list is in joining order.

#include <vector>

namespace engine {

class Camera;
class Component;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class Scene;
class ShapeRenderer2D;

class RenderRegistry {
 public:
  const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<LineRenderer*>& lines() const { return lines_; }
  const std::vector<ParticleSystem*>& particleSystems() const { return particleSystems_; }
  const std::vector<ShapeRenderer2D*>& shapes2D() const { return shapes2D_; }

  // The engine calls these as components come and go; components of other
  // kinds are ignored.
  void join(Component& component);
  void leave(Component& component);

 private:
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<LineRenderer*> lines_;
  std::vector<ParticleSystem*> particleSystems_;
  std::vector<ShapeRenderer2D*> shapes2D_;
};

}  // namespace engine
