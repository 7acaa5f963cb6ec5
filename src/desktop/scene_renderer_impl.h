#pragma once
// The scene renderer's state and passes, shared by its source files:
// scene_renderer.cpp (set-up, cameras, sky, pictures), scene_opaque.cpp
// (meshes), scene_blended.cpp (shadows, particles, see-through meshes) and
// scene_lines.cpp (lines).

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/scene_batches.h"
#include "desktop/scene_gpu.h"
#include "desktop/scene_renderer.h"
#include "desktop/scene_view.h"
#include "engine/engine.h"

namespace desktop {

struct SceneRenderer::Impl {
  void* context = nullptr;  // the SDL_GLContext the objects below belong to
  bool ready = false;
  GLuint meshProgram = 0, lineProgram = 0, skyProgram = 0, spriteProgram = 0;
  GLuint instanceBuffer = 0, lineBuffer = 0, lineVao = 0, skyVao = 0;
  GLuint spriteBuffer = 0, spriteVao = 0;
  std::array<scene::GpuMesh, scene::kPrimitiveCount> primitives, farPrimitives;
  std::unordered_map<const engine::MeshData*, scene::CachedMesh> meshes;
  scene::StaticBatches batches;
  std::unordered_map<std::string, scene::Picture> pictures;  // by the RenderTexture's name
  std::uint64_t frame = 0;

  struct {
    GLint viewProjection, viewDepth, fog, fogColor, lightDirection, lightColor, ambient;
  } meshUniforms{};
  struct {
    GLint viewProjection, viewDepth, fog, fogColor;
  } lineUniforms{};
  struct {
    GLint rays, top, horizon;
  } skyUniforms{};
  struct {
    GLint viewProjection, viewDepth, fog, fogColor, solid, additive;
  } spriteUniforms{};

  // Per-frame scratch, kept to save allocations.
  std::vector<scene::Queued> queue;
  std::vector<scene::Queued> seeThrough;  // meshes whose colour has alpha below 1
  std::vector<scene::Instance> instances;
  std::vector<scene::Sprite> sprites;  // the frame's shadows first, then its particles
  std::size_t shadowSprites = 0;
  std::vector<scene::Blended> blended;
  std::vector<std::pair<float, std::size_t>> depthOrder;
  std::unordered_map<std::uintptr_t, int> groupRanks;  // (mesh, mirrored) to its call's place
  std::vector<scene::LineVertex> lineVertices;
  SceneDrawStats stats;

  // Each kind of bad input is reported once, not every frame.
  bool warnedNotReady = false, warnedSize = false, warnedCamera = false, warnedCameraPose = false,
       warnedTransform = false, warnedShape = false, warnedLine = false, warnedGl = false,
       warnedParticles = false, warnedPicture = false;

  // Draws the scene as `camera` sees it (nullptr: only the sky) into the
  // bound framebuffer of width x height pixels.
  void drawFrom(const engine::Engine& engine, const engine::Camera* camera, int width, int height);
  // Draws the pictures that cameras were asked for since the last frame
  // into their textures, leaving the bound framebuffer and viewport as they were.
  void drawPictures(const engine::Engine& engine);

  ~Impl() { release(); }

  // Lets go of what it holds on the GPU (when its context is current).
  void release();
  // Builds the shaders and buffers; false, with the reason in *error, when it cannot.
  bool build(std::string* error);
  // The camera's view; false (sky only) when there is none to use.
  bool cameraView(const engine::Camera* camera, const engine::RenderQuality& quality, float aspect,
                  int heightPixels, scene::View& view);
  // The sky wherever the opaque scene left the far plane.
  void drawSky(const engine::RenderSettings& settings, const std::array<float, 9>& rays);
  // The GPU copy of a MeshData (uploaded when new or changed), or nullptr.
  const scene::GpuMesh* customMesh(const std::shared_ptr<const engine::MeshData>& data);
  // The coarsest look of a renderer meant for its distance.
  const scene::GpuMesh* levelOfDetail(const engine::MeshRenderer& renderer, float distance,
                                      float distanceScale, const scene::GpuMesh* full);
  // Lets go of meshes that are gone or long unused.
  void sweepMeshes();
  // Queues the mesh renderers in view (and the shadows of the casters).
  void queueRenderers(const engine::Engine& engine, const scene::View& view);
  // Orders the opaque queue front to back, one call per mesh.
  void sortFrontToBack();
  // Sets a program's fog uniforms for the view.
  void setFog(GLint fogLocation, GLint colorLocation, GLint depthLocation,
              const engine::RenderSettings& settings, const scene::View& view);
  // Draws the opaque queue, lit by the first light (or the default sun).
  void drawMeshes(const engine::Engine& engine, const scene::View& view);
  // The pieces of a big mesh that an instance puts in sight.
  void drawChunks(const scene::GpuMesh& mesh, std::size_t i, const scene::View& view);
  // Points the sprite attributes at one sprite of the bound buffer.
  static void pointSprites(std::size_t first);
  // A dark blob on the ground under a caster.
  void queueShadow(const engine::Engine& engine, const engine::MeshRenderer& renderer,
                   const scene::Mat4& model);
  // Queues particles and see-through meshes, far to near.
  void queueBlended(const engine::Engine& engine, const scene::View& view);
  // Draws the shadows, then the blended things far to near.
  void drawBlended(const engine::Engine& engine, const scene::View& view);
  // Draws the line renderers as ribbons facing the camera.
  void drawLines(const engine::Engine& engine, const scene::View& view);
};

}  // namespace desktop
