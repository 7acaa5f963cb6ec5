#pragma once
// Draws a 2D scene (an orthographic main camera: the draw-line mode) with
// OpenGL 3.3: the triangles of build2DScene in one draw call, in the
// reference screen's place in the window, so world points land under the
// pointer positions the game turns into world points.

#include <memory>
#include <string>

#include "desktop/reference_view.h"

namespace engine {
class Engine;
}

namespace desktop {

class Scene2DRenderer {
 public:
  Scene2DRenderer();
  ~Scene2DRenderer();
  Scene2DRenderer(const Scene2DRenderer&) = delete;
  Scene2DRenderer& operator=(const Scene2DRenderer&) = delete;

  // Builds the shaders and buffers; false, with the reason in *error, when it cannot.
  bool init(std::string* error);
  // Draws the scene into the bound framebuffer of `view`'s size. Leaves the
  // viewport set to the whole view.
  void draw(const engine::Engine& engine, const ReferenceView& view);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
