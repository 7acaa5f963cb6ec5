#pragma once
// Draws the engine's 3D scene model with OpenGL 3.3 core, as the main camera
// (engine::Camera::main) sees it: every enabled MeshRenderer on an active
// object that may be in view, lit by the first enabled Light (or a default
// sun) plus the ambient colour and faded into the fog, then the
// LineRenderers as camera-facing ribbons in their colour, then the sky
// gradient of the render settings wherever those left the far plane, then
// what is blended over that scene: a soft dark blob on the ground under each
// renderer that casts a shadow, and, ordered far to near, the renderers
// whose colour has alpha below 1 and the live particles of each
// ParticleSystem (camera-facing round spots, one draw call per system, its
// particles far to near; additive systems add their light). Blended things
// are depth tested against the opaque scene and leave its depth alone.
// Without a main camera only the sky is drawn. Needs a current context with a
// depth buffer on the bound framebuffer; main thread only.
//
// Shadows look straight down from the shape through the physics world (past
// the caster's own rigid body) for the ground, up to 30 m below it; without
// physics, or with nothing there, they lie at the shape's lowest point. They
// fade out over 6 m of height above the ground.
//
// The camera looks along its object's forward (+z) with +x to the right of
// the screen and +y up. Custom meshes are taken to the GPU once per
// MeshData revision and let go when their MeshData is gone; big ones are
// cut into pieces, and only the pieces in view are drawn. Custom meshes that
// stay put are merged into static batches (scene_batches.h). Triangles of a
// MeshData face the side that sees them clockwise (see scene_meshes.h).
// The framebuffer's alpha is left as the sky wrote it.
//
// A camera with a targetTexture is not drawn to the screen: each time the
// game calls its render(), the next draw() first draws the scene as that
// camera sees it into a texture of the RenderTexture's size (up to 4096 on a
// side), which pictureTexture() hands to the UI for the RawImage naming it.

#include <memory>
#include <string>

#include "engine/engine.h"

namespace desktop {

// What the last draw() sent to the GPU.
struct SceneDrawStats {
  int drawCalls = 0;     // the sky's included
  int objects = 0;       // mesh renderers drawn (see-through ones included)
  int batched = 0;       // of those, ones drawn from a static batch (one call a batch)
  int culled = 0;        // mesh renderers left out as wholly outside the view
  int coarse = 0;        // of those drawn, ones drawn with a coarser look (lods)
  int triangles = 0;     // opaque triangles sent (big meshes only their pieces in view)
  int seeThrough = 0;    // of those, blended ones (one draw call each)
  int particles = 0;     // particles drawn
  int shadows = 0;       // shadow blobs drawn (all in one call)
  int lineSegments = 0;  // of the line renderers drawn
  int meshUploads = 0;   // custom meshes sent to the GPU this frame
  int cachedMeshes = 0;  // custom meshes held on the GPU after this frame
  int pictures = 0;      // camera pictures held on the GPU after this frame
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Builds the shaders and the primitives' buffers in the current context.
  // False, with the reason in *error, when something cannot be made.
  bool init(std::string* error);

  // Draws the scene over the whole of the bound framebuffer (width x height
  // pixels), clearing its depth first. Leaves the viewport set to the view
  // and depth testing, culling and blending off, ready for the UI.
  void draw(const engine::Engine& engine, int width, int height);

  const SceneDrawStats& lastDrawStats() const;

  // The texture (an OpenGL texture name) holding the last picture drawn for
  // the RenderTexture called `name`, or 0 when there is none yet. Valid in
  // this renderer's context until its RenderTexture is gone.
  unsigned pictureTexture(const std::string& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
