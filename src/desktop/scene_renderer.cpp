/*
 * Builds the scene renderer's OpenGL objects, turns a camera into a View, and runs the passes of a
 * frame. init() ties everything to the context current at that moment, and draw() does nothing but
 * warn unless that same context is current again. A frame first draws the requested camera
 * pictures into their textures and then the screen, both through drawFrom(), which orders the work
 * as queueing, opaque meshes, lines, sky and blended things. The passes share the queues,
 * statistics and GL names kept in Impl, so a pass relies on what the one before it left there.
 */
#include "desktop/scene_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "desktop/gl_program.h"
#include "desktop/scene_meshes.h"
#include "desktop/scene_renderer_impl.h"
#include "desktop/scene_shaders.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"

namespace desktop {

using namespace scene;

// Copes with a half-built renderer, since names still at zero are skipped. It runs before each
// build, after a failed one and from the destructor, and leaves a state that build() can start
// from.
void SceneRenderer::Impl::release() {
  ready = false;
  // Without their context current there is nothing to delete them from
  // (the context took them with it when it went).
  if (context && SDL_GL_GetCurrentContext() == context) {
    for (GLuint program : {meshProgram, lineProgram, skyProgram, spriteProgram}) {
      if (program) glDeleteProgram(program);
    }
    for (GLuint buffer : {instanceBuffer, lineBuffer, spriteBuffer}) {
      if (buffer) glDeleteBuffers(1, &buffer);
    }
    for (GLuint vao : {lineVao, skyVao, spriteVao}) {
      if (vao) glDeleteVertexArrays(1, &vao);
    }
    for (GpuMesh& mesh : primitives) mesh.release();
    for (GpuMesh& mesh : farPrimitives) mesh.release();
    for (auto& [key, cached] : meshes) cached.gpu.release();
    for (auto& [name, picture] : pictures) picture.release();
    batches.release();
  }
  // The names are dropped even when nothing was deleted: the same numbers could belong to other
  // objects in a later context.
  context = nullptr;
  meshProgram = lineProgram = skyProgram = spriteProgram = 0;
  instanceBuffer = lineBuffer = lineVao = skyVao = spriteBuffer = spriteVao = 0;
  primitives = {};
  farPrimitives = {};
  meshes.clear();
  pictures.clear();
  batches.forget();
}

// Stops at the first failure and leaves what it already made in place; init() then calls release()
// to delete it.
bool SceneRenderer::Impl::build(std::string* error) {
  meshProgram =
      linkProgram(withFog(kMeshVertexShader), withFog(kMeshFragmentShader), "scene", error);
  if (!meshProgram) return false;
  lineProgram =
      linkProgram(withFog(kLineVertexShader), withFog(kLineFragmentShader), "scene", error);
  if (!lineProgram) return false;
  // The sky shaders bring their own #version line and use no fog. withFog() would put a second
  // #version after other code, which GLSL rejects.
  skyProgram = linkProgram(kSkyVertexShader, kSkyFragmentShader, "scene", error);
  if (!skyProgram) return false;
  spriteProgram =
      linkProgram(withFog(kSpriteVertexShader), withFog(kSpriteFragmentShader), "scene", error);
  if (!spriteProgram) return false;
  // The initialisers follow the member order of the uniform structs. All members are GLint, so a
  // swapped pair would still compile and set the wrong uniform.
  meshUniforms = {glGetUniformLocation(meshProgram, "uViewProjection"),
                  glGetUniformLocation(meshProgram, "uViewDepth"),
                  glGetUniformLocation(meshProgram, "uFog"),
                  glGetUniformLocation(meshProgram, "uFogColor"),
                  glGetUniformLocation(meshProgram, "uLightDirection"),
                  glGetUniformLocation(meshProgram, "uLightColor"),
                  glGetUniformLocation(meshProgram, "uAmbient")};
  lineUniforms = {glGetUniformLocation(lineProgram, "uViewProjection"),
                  glGetUniformLocation(lineProgram, "uViewDepth"),
                  glGetUniformLocation(lineProgram, "uFog"),
                  glGetUniformLocation(lineProgram, "uFogColor")};
  skyUniforms = {glGetUniformLocation(skyProgram, "uRays"),
                 glGetUniformLocation(skyProgram, "uTop"),
                 glGetUniformLocation(skyProgram, "uHorizon")};
  spriteUniforms = {glGetUniformLocation(spriteProgram, "uViewProjection"),
                    glGetUniformLocation(spriteProgram, "uViewDepth"),
                    glGetUniformLocation(spriteProgram, "uFog"),
                    glGetUniformLocation(spriteProgram, "uFogColor"),
                    glGetUniformLocation(spriteProgram, "uSolid"),
                    glGetUniformLocation(spriteProgram, "uAdditive")};

  // One instance buffer serves the detailed and the far primitives, and its name must exist before
  // upload() is handed it.
  glGenBuffers(1, &instanceBuffer);
  for (int shape = 0; shape < kPrimitiveCount; ++shape) {
    primitives[static_cast<std::size_t>(shape)].upload(
        primitiveMesh(static_cast<engine::PrimitiveShape>(shape)), instanceBuffer);
    farPrimitives[static_cast<std::size_t>(shape)].upload(
        primitiveMesh(static_cast<engine::PrimitiveShape>(shape), PrimitiveDetail::Far),
        instanceBuffer);
  }

  glGenVertexArrays(1, &lineVao);
  glGenBuffers(1, &lineBuffer);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
  glEnableVertexAttribArray(0);
  // The pointer call records the buffer bound to GL_ARRAY_BUFFER at this moment in the VAO, so
  // both must be bound first. Locations 0 and 1 are those of kLineVertexShader.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                        reinterpret_cast<void*>(offsetof(LineVertex, position)));
  glEnableVertexAttribArray(1);
  // Reads four consecutive bytes starting at r and normalises them, so 255 reaches the shader as
  // 1.0. The colour bytes of LineVertex must therefore stay adjacent.
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex),
                        reinterpret_cast<void*>(offsetof(LineVertex, r)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  // Has no attributes, as the sky shader makes its corners from gl_VertexID, but a core profile
  // still refuses to draw without a bound VAO.
  glGenVertexArrays(1, &skyVao);

  glGenVertexArrays(1, &spriteVao);
  glGenBuffers(1, &spriteBuffer);
  glBindVertexArray(spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
  // Locations 0 to 3 are the centre, the two half axes and the colour. A divisor of 1 advances
  // them once per quad, while gl_VertexID runs through the four corners.
  for (GLuint location = 0; location <= 3; ++location) {
    glEnableVertexAttribArray(location);
    glVertexAttribDivisor(location, 1);
  }
  pointSprites(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (const GLenum code = takeGlError(); code != GL_NO_ERROR) {
    return setError(error,
                    "scene buffers cannot be made (OpenGL error " + std::to_string(code) + ")");
  }
  return true;
}

// The main camera's view; false (sky only) when there is none to use.
bool SceneRenderer::Impl::cameraView(const engine::Camera* camera,
                                     const engine::RenderQuality& quality, float aspect,
                                     int heightPixels, View& view) {
  if (!camera) return false;
  const engine::Transform& transform = camera->transform();
  const Vec3 position = transform.position();
  const Quat rotation = transform.rotation().normalized();
  // Tests the rotation as it was set, not the normalised copy. A single NaN here would spread
  // through the view matrix to every vertex.
  if (!finite(position) || !finite(transform.rotation())) {
    if (!warnedCameraPose) {
      engine::log::warning("scene: camera '" + camera->gameObject().name() +
                           "' has a position or rotation that is not a number; "
                           "only the sky is drawn");
      warnedCameraPose = true;
    }
    return false;
  }

  // Out-of-range lenses are brought back into range.
  float fieldOfView = camera->fieldOfView;
  float nearPlane = camera->nearClipPlane;
  float farPlane = camera->farClipPlane;
  float halfHeight = camera->orthographicSize;
  const bool orthographic = camera->orthographic;
  bool adjusted = false;
  // Written as a negated range so that NaN, which fails every comparison, also enters. An angle of
  // 200 becomes 179, while NaN or infinity becomes the default.
  if (!orthographic && !(fieldOfView > 1 && fieldOfView < 179)) {
    fieldOfView =
        std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : kDefaultFieldOfView;
    adjusted = true;
  }
  // A perspective projection needs a near plane in front of the eye, whereas an orthographic one
  // may start at zero or behind the camera.
  if (!std::isfinite(nearPlane) || (!orthographic && nearPlane <= 0)) {
    nearPlane = 0.01f;
    adjusted = true;
  }
  // Has to follow the near plane's repair, because it compares with and builds on the repaired
  // value: near 0.01 with a NaN far plane gives 1000.01.
  if (!std::isfinite(farPlane) || !(farPlane > nearPlane)) {
    farPlane = nearPlane + 1000;
    adjusted = true;
  }
  if (orthographic && !(halfHeight > 0 && std::isfinite(halfHeight))) {
    halfHeight = 1;
    adjusted = true;
  }
  // The quality's view distance brings the far plane in; the frustum then
  // leaves out what lies beyond it.
  if (quality.viewDistance > nearPlane && quality.viewDistance < farPlane) {
    // A camera reaching 1000 with a view distance of 300 ends at 300. This is a quality choice, so
    // it does not count as adjusted and brings no warning.
    farPlane = quality.viewDistance;
    view.viewDistance = farPlane;
  }
  // One flag covers all cameras, those drawing pictures included, so only the first bad lens is
  // named in the log.
  if (adjusted && !warnedCamera) {
    engine::log::warning("scene: camera '" + camera->gameObject().name() +
                         "' has a field of view, clip planes or size out of range; "
                         "drawn with the nearest usable ones");
    warnedCamera = true;
  }

  // View space: x to the right, y up, z along the camera's forward; the
  // projection keeps that handedness, so front faces stay clockwise.
  const Vec3 right = rotation * Vec3::right(), up = rotation * Vec3::up(),
             forward = rotation * Vec3::forward();
  // The rows are the camera's axes and the last column moves its position to the origin. For an
  // unrotated camera at (0, 0, -10), the third row ends in 10, so the world origin lies at depth
  // 10.
  Mat4 toView;
  const Vec3 rows[3] = {right, up, forward};
  for (int r = 0; r < 3; ++r) {
    toView.at(r, 0) = rows[r].x;
    toView.at(r, 1) = rows[r].y;
    toView.at(r, 2) = rows[r].z;
    toView.at(r, 3) = -Vec3::dot(rows[r], position);
  }
  // Must start as the identity: the orthographic branch relies on the 1 at (3, 3), which the
  // perspective branch clears.
  Mat4 projection;
  const float depth = farPlane - nearPlane;
  if (orthographic) {
    projection.at(0, 0) = 1 / (halfHeight * aspect);
    projection.at(1, 1) = 1 / halfHeight;
    // Maps near to -1 and far to 1. With planes at 0 and 100, depth 100 gives 0.02 * 100 - 1 = 1.
    projection.at(2, 2) = 2 / depth;
    projection.at(2, 3) = -(farPlane + nearPlane) / depth;
  } else {
    // The field of view is vertical, since only x is divided by the aspect. 90 degrees gives a
    // focal of 1.
    const float focal = 1 / std::tan(fieldOfView * 0.5f * kDegToRad);
    projection.at(0, 0) = focal / aspect;
    projection.at(1, 1) = focal;
    // With planes at 1 and 3 these terms are 2 and -3, so depth 1 gives (2 - 3) / 1 = -1 and depth
    // 3 gives (6 - 3) / 3 = 1. The divisor is +z because view space looks along +z.
    projection.at(2, 2) = (farPlane + nearPlane) / depth;
    projection.at(2, 3) = -2 * farPlane * nearPlane / depth;
    projection.at(3, 2) = 1;
    projection.at(3, 3) = 0;
  }
  view.viewProjection = projection * toView;
  view.frustum = Frustum::of(view.viewProjection);
  // For a perspective view this holds at one metre and shrinks with distance: 90 degrees over 1080
  // pixels gives 540. For an orthographic view it holds at any distance.
  view.pixelsPerMetre = projection.at(1, 1) * static_cast<float>(heightPixels) * 0.5f;
  view.position = position;
  view.forward = forward;
  view.right = right;
  view.up = up;
  view.orthographic = orthographic;
  // Orthographic rays are all parallel and would give the sky a single colour, so such a camera
  // borrows the default field of view for its gradient.
  view.rays = skyRays(rotation, orthographic ? kDefaultFieldOfView : fieldOfView, aspect);
  return true;
}

void SceneRenderer::Impl::drawSky(const engine::RenderSettings& settings,
                                  const std::array<float, 9>& rays) {
  glEnable(GL_DEPTH_TEST);
  // The sky lies exactly at the cleared depth of 1.0, so GL_LESS would reject all of it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram);
  glUniformMatrix3fv(skyUniforms.rays, 1, GL_FALSE, rays.data());
  setColor(skyUniforms.top, settings.skyTop);
  setColor(skyUniforms.horizon, settings.skyHorizon);
  glBindVertexArray(skyVao);
  // The three vertices land at (-1, -1), (3, -1) and (-1, 3), which covers the whole screen with
  // one triangle.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it. The GPU objects are
// deleted only if their context is current at that time.
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::init(std::string* error) {
  impl_->release();
  void* context = currentGl33Context("the scene", error);
  if (!context) return false;
  // build() ends with one error check, which would otherwise fail over an error queued by earlier
  // code.
  takeGlError();  // not ours
  // Set before build(), because release() deletes nothing unless it finds this context current.
  impl_->context = context;
  if (!impl_->build(error)) {
    impl_->release();
    return false;
  }
  impl_->ready = true;
  impl_->warnedNotReady = false;
  return true;
}

void SceneRenderer::draw(const engine::Engine& engine, int width, int height) {
  Impl& d = *impl_;
  // Cleared before the early returns, so a refused draw reports zeros and not the previous frame's
  // figures.
  d.stats = {};
  if (!d.ready || SDL_GL_GetCurrentContext() != d.context) {
    if (!d.warnedNotReady) {
      engine::log::warning(d.ready ? "scene: not drawn: its OpenGL context is not current"
                                   : "scene: not drawn: the renderer was not set up");
      d.warnedNotReady = true;
    }
    return;
  }
  if (width <= 0 || height <= 0) {
    if (!d.warnedSize) {
      engine::log::warning("scene: not drawn into a view of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
      d.warnedSize = true;
    }
    return;
  }
  ++d.frame;
  // Comes before the screen's pass, so the UI can show this frame's pictures, and restores the
  // framebuffer that the next line draws into.
  d.drawPictures(engine);
  d.drawFrom(engine, engine::Camera::main(engine), width, height);
  d.sweepMeshes();
  d.batches.settle(d.frame, d.instanceBuffer);
  d.stats.cachedMeshes = static_cast<int>(d.meshes.size());
  d.stats.pictures = static_cast<int>(d.pictures.size());

  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // The error is taken every frame, even once the warning has been given, so that it does not stay
  // queued for the UI's own GL calls.
  if (const GLenum code = takeGlError(); code != GL_NO_ERROR && !d.warnedGl) {
    engine::log::warning("scene: OpenGL error " + std::to_string(code) + " while drawing");
    d.warnedGl = true;
  }
}

// An expired entry stays in the map until the next drawPictures(), hence the check here as well.
// Looking up an unknown name adds no entry.
unsigned SceneRenderer::pictureTexture(const std::string& name) const {
  const auto it = impl_->pictures.find(name);
  return it == impl_->pictures.end() || it->second.target.expired() ? 0 : it->second.texture;
}

void SceneRenderer::Impl::drawFrom(const engine::Engine& engine, const engine::Camera* camera,
                                   int width, int height) {
  Impl& d = *this;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  glViewport(0, 0, width, height);
  // Clearing obeys the scissor box, so one left on would clear only part of the depth.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // drawSky() turns depth writes off, and glClear leaves the depth buffer untouched while they are
  // off.
  glDepthMask(GL_TRUE);
  // Colour needs no clear, since the sky fills each pixel still at the far plane.
  glClear(GL_DEPTH_BUFFER_BIT);

  View view;
  const bool seen = d.cameraView(camera, engine.renderQuality(), aspect, height, view);
  if (seen) {
    // Shadows are queued here, ahead of the particles queued next, which gives the sprite list its
    // order of shadows first.
    d.queueRenderers(engine, view);
    d.queueBlended(engine, view);
    d.drawMeshes(engine, view);
    d.drawLines(engine, view);
  }
  // Where the opaque scene left the far plane, under what is blended.
  d.drawSky(engine.renderSettings(),
            seen ? view.rays : skyRays(Quat::identity(), kDefaultFieldOfView, aspect));
  // Follows the sky so that see-through things blend over it too; drawn earlier, they would leave
  // no depth and the sky would cover them.
  if (seen) d.drawBlended(engine, view);
}

void SceneRenderer::Impl::drawPictures(const engine::Engine& engine) {
  // Pictures whose texture is gone leave the GPU.
  for (auto it = pictures.begin(); it != pictures.end();) {
    if (it->second.target.expired()) {
      it->second.release();
      it = pictures.erase(it);
    } else {
      ++it;
    }
  }
  GLint framebuffer = 0, viewport[4] = {};
  bool drew = false;
  const SceneDrawStats screenStats = stats;
  for (const engine::Camera* camera : engine.renderRegistry().cameras()) {
    const std::shared_ptr<engine::RenderTexture>& target = camera->targetTexture;
    if (!target || target->name.empty()) continue;
    Picture& picture = pictures[target->name];
    // Compares ownership both ways without locking, so a new texture that reuses an old one's name
    // or address is still seen as different. A fresh entry never matches.
    const bool sameTarget = !picture.target.owner_before(target) &&
                            !target.owner_before(picture.target) && !picture.target.expired();
    if (sameTarget && picture.drawnCount == target->renderCount) continue;
    // Recorded before the size and framebuffer checks, so a picture that fails them is not retried
    // until render() is called again. A count going from 3 to 5 between frames is drawn once.
    picture.target = target;
    picture.drawnCount = target->renderCount;
    if (target->renderCount == 0) continue;  // asked for no picture yet
    const int width = target->width, height = target->height;
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
      if (!warnedPicture) {
        engine::log::warning("scene: the picture '" + target->name + "' of " +
                             std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is not drawn (1.." + std::to_string(kMaxPictureSide) +
                             " on each side)");
        warnedPicture = true;
      }
      continue;
    }
    // Saved once, before resize() or the first bind can change them, and only in frames that have
    // a picture to draw.
    if (!drew) {
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
      glGetIntegerv(GL_VIEWPORT, viewport);
      drew = true;
    }
    if (!picture.resize(width, height)) {
      if (!warnedPicture) {
        engine::log::warning("scene: the picture '" + target->name +
                             "' has no framebuffer to be drawn into; not drawn");
        warnedPicture = true;
      }
      continue;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFrom(engine, camera, width, height);
  }
  stats = screenStats;  // the figures are the screen's
  if (drew) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
}

// Refers to the live figures, which the next draw() resets; copy them to keep them longer.
const SceneDrawStats& SceneRenderer::lastDrawStats() const { return impl_->stats; }

}  // namespace desktop
