// The opaque pass: mesh renderers queued, ordered and drawn instanced.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/scene_renderer_impl.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"

namespace desktop {

using namespace scene;

// The GPU copy of `data`, uploaded when new or changed; nullptr when it
// cannot be drawn.
const GpuMesh* SceneRenderer::Impl::customMesh(
    const std::shared_ptr<const engine::MeshData>& data) {
  CachedMesh& cached = meshes[data.get()];
  const bool sameSource = !cached.source.owner_before(data) && !data.owner_before(cached.source) &&
                          !cached.source.expired();
  if (!sameSource) {
    // New, or another MeshData where a released one was.
    cached.source = data;
    cached.warned = false;
    cached.drawable = false;
    cached.revision = data->revision + 1;  // forces the upload below
  }
  cached.lastUsedFrame = frame;
  if (cached.revision != data->revision) {
    cached.revision = data->revision;
    cached.drawable = false;
    if (!data->valid()) {
      if (!cached.warned) {
        engine::log::warning(
            "scene: a mesh whose sizes disagree or whose indices run past its positions is "
            "not drawn");
        cached.warned = true;
      }
    } else if (!data->indices.empty()) {
      cached.gpu.upload(meshFromData(*data), instanceBuffer);
      cached.drawable = true;
      ++stats.meshUploads;
    }
  }
  return cached.drawable ? &cached.gpu : nullptr;
}

// The coarsest look of `renderer` meant for `distance` metres, or `full`
// (its own mesh) when none is, or that one cannot be drawn.
const GpuMesh* SceneRenderer::Impl::levelOfDetail(const engine::MeshRenderer& renderer,
                                                  float distance, float distanceScale,
                                                  const GpuMesh* full) {
  const std::shared_ptr<const engine::MeshData>* chosen = nullptr;
  for (const engine::MeshRenderer::Lod& lod : renderer.lods) {
    if (distance >= lod.from * distanceScale && lod.mesh) chosen = &lod.mesh;
  }
  if (!chosen) return full;
  const GpuMesh* coarse = customMesh(*chosen);
  if (coarse) ++stats.coarse;
  return coarse ? coarse : full;
}

void SceneRenderer::Impl::sweepMeshes() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    CachedMesh& cached = it->second;
    if (cached.source.expired() || frame - cached.lastUsedFrame > kUnusedMeshFrames) {
      cached.gpu.release();
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneRenderer::Impl::queueRenderers(const engine::Engine& engine, const View& view) {
  queue.clear();
  seeThrough.clear();
  sprites.clear();
  batches.beginView();
  const engine::RenderQuality& quality = engine.renderQuality();
  for (const engine::MeshRenderer* renderer : engine.renderRegistry().meshRenderers()) {
    if (!renderer->isActiveAndEnabled()) continue;
    const float alpha = renderer->material.color.a;
    if (alpha <= 0) continue;  // wholly clear (a NaN counts as opaque)
    const bool opaque = !(alpha < 1);
    const auto shape = static_cast<int>(renderer->shape);
    if (!renderer->mesh && (shape < 0 || shape >= kPrimitiveCount)) {
      if (!warnedShape) {
        engine::log::warning("scene: '" + renderer->gameObject().name() +
                             "' has a shape the renderer does not know; not drawn");
        warnedShape = true;
      }
      continue;
    }

    const engine::Transform& transform = renderer->transform();
    const Mat4 model =
        placement(transform.position(), transform.rotation().normalized(), transform.lossyScale()) *
        placement(renderer->center, Quat::identity(), renderer->size);
    if (!model.finite() || !finite(transform.rotation())) {
      if (!warnedTransform) {
        engine::log::warning("scene: '" + renderer->gameObject().name() +
                             "' has a position, rotation or size that is not a number; "
                             "not drawn");
        warnedTransform = true;
      }
      continue;
    }
    // Normals go through the cofactors of the model's 3x3 part (its
    // inverse transpose up to scale), which also survives a zero scale.
    const Vec3 c0 = model.column(0), c1 = model.column(1), c2 = model.column(2);
    const float determinant = Vec3::dot(c0, Vec3::cross(c1, c2));
    const float sign = determinant < 0 ? -1.0f : 1.0f;
    const Vec3 n[3] = {Vec3::cross(c1, c2) * sign, Vec3::cross(c2, c0) * sign,
                       Vec3::cross(c0, c1) * sign};
    Instance instance;
    std::copy(model.m.begin(), model.m.end(), instance.model);
    for (int c = 0; c < 3; ++c) {
      instance.normal[c * 4] = n[c].x;
      instance.normal[c * 4 + 1] = n[c].y;
      instance.normal[c * 4 + 2] = n[c].z;
      instance.normal[c * 4 + 3] = 0;
    }
    instance.normal[3] = renderer->material.unlit ? 1.0f : 0.0f;
    const Color& color = renderer->material.color;
    instance.color[0] = color.r;
    instance.color[1] = color.g;
    instance.color[2] = color.b;
    instance.color[3] = opaque ? 1.0f : color.a;
    // Scenery that stays put is drawn from its static batch.
    if (renderer->mesh && opaque && !renderer->castShadow &&
        batches.take(*renderer, instance, determinant < 0, view, quality.lodDistanceScale, frame,
                     stats)) {
      continue;
    }
    const GpuMesh* mesh = renderer->mesh
                              ? customMesh(renderer->mesh)
                              : &primitives[static_cast<std::size_t>(shape)];
    if (!mesh) continue;

    // Its shadow may be in sight when the shape is not.
    if (renderer->castShadow && quality.shadows) queueShadow(engine, *renderer, model);
    const auto [centre, radius] = placedSphere(model, mesh->centre, mesh->radius);
    if (!view.frustum.mayContain(centre, radius)) {
      ++stats.culled;
      continue;
    }
    const float distance = Vec3::distance(centre, view.position);
    if (renderer->mesh && !renderer->lods.empty()) {
      mesh = levelOfDetail(*renderer, distance, quality.lodDistanceScale, mesh);
    } else if (!renderer->mesh) {
      const float across =
          2 * radius * view.pixelsPerMetre / (view.orthographic ? 1.0f : std::max(distance, 1e-3f));
      if (across < quality.coarsePixels) {
        mesh = &farPrimitives[static_cast<std::size_t>(renderer->shape)];
      }
    }
    Queued& queued = (opaque ? queue : seeThrough).emplace_back();
    queued.distance = Vec3::distance(model.column(3), view.position);
    queued.mesh = mesh;
    queued.mirrored = determinant < 0;
    queued.instance = instance;
  }
  shadowSprites = sprites.size();
  sortFrontToBack();
}

// Opaque things front to back, so that the depth test spares the pixels
// that nearer ones cover: each mesh's instances stay one call, the calls in
// the order of their nearest instance, and the big cut-up meshes (ground,
// roads), which lie behind most of what stands on them, last.
void SceneRenderer::Impl::sortFrontToBack() {
  std::stable_sort(queue.begin(), queue.end(),
                   [](const Queued& a, const Queued& b) { return a.distance < b.distance; });
  groupRanks.clear();
  for (Queued& queued : queue) {
    const auto key = reinterpret_cast<std::uintptr_t>(queued.mesh) | (queued.mirrored ? 1u : 0u);
    const auto [at, added] = groupRanks.try_emplace(key, static_cast<int>(groupRanks.size()));
    queued.rank = at->second + (queued.mesh->chunks.size() > 1 ? kBigMeshRank : 0);
  }
  std::stable_sort(queue.begin(), queue.end(),
                   [](const Queued& a, const Queued& b) { return a.rank < b.rank; });
}

void SceneRenderer::Impl::setFog(GLint fogLocation, GLint colorLocation, GLint depthLocation,
                                 const engine::RenderSettings& settings, const View& view) {
  bool on = settings.fog && std::isfinite(settings.fogStart) && std::isfinite(settings.fogEnd);
  float start = settings.fogStart, end = settings.fogEnd;
  if (view.viewDistance > 0) {
    // A view cut short fades out into the fog before its edge.
    if (!on) start = end = view.viewDistance;
    on = true;
    end = std::min(end, view.viewDistance);
    start = std::min(start, end * kShortViewFogStart);
  }
  // An end at or before the start makes a hard edge at the start.
  const float span = on ? std::max(end - start, 1e-3f) : 1.0f;
  glUniform3f(fogLocation, on ? start : 0.0f, 1 / span, on ? 1.0f : 0.0f);
  setColor(colorLocation, settings.fogColor);
  glUniform4f(depthLocation, view.forward.x, view.forward.y, view.forward.z,
              -Vec3::dot(view.forward, view.position));
}

void SceneRenderer::Impl::drawMeshes(const engine::Engine& engine, const View& view) {
  const bool batched = batches.anyVisible();
  if (queue.empty() && seeThrough.empty() && !batched) return;
  const engine::RenderSettings& settings = engine.renderSettings();

  // The first enabled light on an active object, or the default sun.
  Vec3 lightDirection = kDefaultSunDirection.normalized();
  Color lightColor = Color::white();
  const engine::Light* sun = nullptr;
  for (const engine::Light* light : engine.renderRegistry().lights()) {
    if (light->isActiveAndEnabled() && (!sun || engine.drawsBefore(*light, *sun))) sun = light;
  }
  if (const engine::Light* light = sun) {
    const Vec3 direction = light->transform().forward().normalized();
    const float intensity = std::isfinite(light->intensity) ? light->intensity : 0.0f;
    if (finite(direction) && direction.length() > 0.5f) lightDirection = direction;
    lightColor = {light->color.r * intensity, light->color.g * intensity,
                  light->color.b * intensity, 1};
  }

  glUseProgram(meshProgram);
  glUniformMatrix4fv(meshUniforms.viewProjection, 1, GL_FALSE, view.viewProjection.m.data());
  setFog(meshUniforms.fog, meshUniforms.fogColor, meshUniforms.viewDepth, settings, view);
  setVec3(meshUniforms.lightDirection, lightDirection);
  setColor(meshUniforms.lightColor, lightColor);
  setColor(meshUniforms.ambient, settings.ambient);

  instances.clear();
  for (const Queued& queued : queue) instances.push_back(queued.instance);
  for (const Queued& queued : seeThrough) instances.push_back(queued.instance);
  batches.appendInstances(instances);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
               instances.data(), GL_STREAM_DRAW);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  for (std::size_t first = 0; first < queue.size();) {
    std::size_t end = first + 1;
    while (end < queue.size() && queue[end].mesh == queue[first].mesh &&
           queue[end].mirrored == queue[first].mirrored) {
      ++end;
    }
    const GpuMesh& mesh = *queue[first].mesh;
    glFrontFace(queue[first].mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(mesh.vao);
    if (mesh.chunks.size() == 1) {
      GpuMesh::pointInstances(first);
      glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(end - first));
      ++stats.drawCalls;
      stats.triangles += mesh.indexCount / 3 * static_cast<int>(end - first);
    } else {
      for (std::size_t i = first; i < end; ++i) drawChunks(mesh, i, view);
    }
    stats.objects += static_cast<int>(end - first);
    first = end;
  }
  // Static scenery, which lies behind most of what stands on it, after the rest.
  batches.draw(stats);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
}

// The pieces of a big mesh that instance `i` of the instance buffer puts
// in sight, neighbouring ones in one call. The mesh's vertex array is bound.
void SceneRenderer::Impl::drawChunks(const GpuMesh& mesh, std::size_t i, const View& view) {
  Mat4 model;
  std::copy(std::begin(instances[i].model), std::end(instances[i].model), model.m.begin());
  GpuMesh::pointInstances(i);
  std::uint32_t runFirst = 0, runCount = 0;
  auto flush = [&] {
    if (runCount == 0) return;
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(runCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(runFirst * sizeof(std::uint32_t)), 1);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(runCount / 3);
    runCount = 0;
  };
  for (const MeshChunk& chunk : mesh.chunks) {
    const auto [centre, radius] = placedSphere(model, chunk.centre, chunk.radius);
    if (!view.frustum.mayContain(centre, radius)) {
      flush();
      continue;
    }
    if (runCount == 0) runFirst = chunk.firstIndex;
    runCount += chunk.indexCount;
  }
  flush();
}

}  // namespace desktop
