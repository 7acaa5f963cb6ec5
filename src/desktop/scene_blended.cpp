// What is blended over the opaque scene: shadows, particles, see-through meshes.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/scene_renderer_impl.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render.h"

namespace desktop {

using namespace scene;

// Points the sprite attributes at sprite `first` of the bound sprite buffer.
void SceneRenderer::Impl::pointSprites(std::size_t first) {
  const std::size_t base = first * sizeof(Sprite);
  const std::size_t offsets[4] = {offsetof(Sprite, centre), offsetof(Sprite, axisU),
                                  offsetof(Sprite, axisV), offsetof(Sprite, color)};
  for (GLuint location = 0; location < 4; ++location) {
    glVertexAttribPointer(location, location == 3 ? 4 : 3, GL_FLOAT, GL_FALSE, sizeof(Sprite),
                          reinterpret_cast<void*>(base + offsets[location]));
  }
}

// A dark blob on the ground below the shape `model` places: straight
// down from it, found by a ray through the physics world (past the
// caster's own body) or, without one, at the shape's lowest point.
void SceneRenderer::Impl::queueShadow(const engine::Engine& engine,
                                      const engine::MeshRenderer& renderer, const Mat4& model) {
  const Vec3 centre = model.column(3);
  const Vec3 axes[3] = {model.column(0), model.column(1), model.column(2)};
  const float below = 0.5f * (std::fabs(axes[0].y) + std::fabs(axes[1].y) + std::fabs(axes[2].y));
  const float bottom = centre.y - below;
  Vec3 ground{centre.x, bottom, centre.z};
  Vec3 normal = Vec3::up();
  if (engine.hasPhysics()) {
    // Only read here; the engine has no const way to it.
    const engine::PhysicsWorld& world = const_cast<engine::Engine&>(engine).physics();
    engine::RaycastQuery query;
    query.ignore = renderer.gameObject().getComponentInParent<engine::Rigidbody>();
    // From inside a body of its own (ignored), else from just under the
    // shape, so that a collider of its own size is not met.
    query.origin = query.ignore ? centre : Vec3{centre.x, bottom - 0.01f, centre.z};
    query.direction = {0, -1, 0};
    query.maxDistance = (query.origin.y - bottom) + kShadowReach;
    engine::RaycastHit hit;
    if (world.raycast(query, hit) && hit.normal.y > 0.2f) {
      ground = hit.point;
      normal = hit.normal.normalized();
    }
  }
  const float height = std::max(bottom - ground.y, 0.0f);
  const float strength = kShadowAlpha * (1 - std::min(height / kShadowFadeHeight, 1.0f));
  if (!(strength > 0)) return;
  // The two axes of the shape that lie flattest, laid on the ground.
  int steep = 0;
  for (int a = 1; a < 3; ++a) {
    if (std::fabs(Vec3::dot(axes[a].normalized(), normal)) >
        std::fabs(Vec3::dot(axes[steep].normalized(), normal)))
      steep = a;
  }
  auto flat = [&](Vec3 axis) {
    return (axis - normal * Vec3::dot(axis, normal)) * (0.5f * kShadowSpread);
  };
  Sprite& sprite = sprites.emplace_back();
  sprite.centre = ground + normal * kShadowLift;
  sprite.axisU = flat(axes[(steep + 1) % 3]);
  sprite.axisV = flat(axes[(steep + 2) % 3]);
  sprite.color[0] = sprite.color[1] = sprite.color[2] = 0;
  sprite.color[3] = strength;
  if (!finite(sprite.centre) || !finite(sprite.axisU) || !finite(sprite.axisV)) sprites.pop_back();
}

// Every live particle as a quad facing the camera, each system's far to
// near; then the see-through meshes beside them, all ordered far to near.
void SceneRenderer::Impl::queueBlended(const engine::Engine& engine, const View& view) {
  blended.clear();
  for (const engine::ParticleSystem* system : engine.renderRegistry().particleSystems()) {
    if (!system->isActiveAndEnabled() || system->particles().empty()) continue;
    const std::vector<engine::Particle>& particles = system->particles();
    depthOrder.clear();
    for (std::size_t i = 0; i < particles.size(); ++i) {
      const Vec3 at = system->worldPosition(particles[i]);
      if (!finite(at)) continue;
      depthOrder.emplace_back(Vec3::dot(at - view.position, view.forward), i);
    }
    if (depthOrder.size() < particles.size() && !warnedParticles) {
      engine::log::warning("scene: particles of '" + system->gameObject().name() +
                           "' are at places that are not numbers; those are not drawn");
      warnedParticles = true;
    }
    std::sort(depthOrder.begin(), depthOrder.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::size_t first = sprites.size();
    Vec3 sum;
    const float share = std::clamp(engine.renderQuality().particleShare, 0.0f, 1.0f);
    for (const auto& [depth, index] : depthOrder) {
      // A share of them: particle i when i * share passes a whole number.
      if (share < 1 && std::floor((index + 1) * share) == std::floor(index * share)) continue;
      const engine::Particle& particle = particles[index];
      const float size = system->sizeOf(particle);
      if (!(size > 0) || !std::isfinite(size)) continue;
      const Color color = system->colorOf(particle);
      Sprite& sprite = sprites.emplace_back();
      sprite.centre = system->worldPosition(particle);
      sprite.axisU = view.right * (size * 0.5f);
      sprite.axisV = view.up * (size * 0.5f);
      const float channels[4] = {color.r, color.g, color.b, color.a};
      for (int c = 0; c < 4; ++c) {
        sprite.color[c] = std::isfinite(channels[c]) ? std::clamp(channels[c], 0.0f, 1.0f) : 0;
      }
      sum += sprite.centre;
    }
    const std::size_t count = sprites.size() - first;
    if (count == 0) continue;
    const Vec3 middle = sum / static_cast<float>(count);
    blended.push_back(
        {Vec3::distance(middle, view.position), true, first, count, system->additive});
  }
  for (std::size_t i = 0; i < seeThrough.size(); ++i) {
    blended.push_back({seeThrough[i].distance, false, queue.size() + i, 1, false});
  }
  std::stable_sort(blended.begin(), blended.end(),
                   [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
}

// Shadows, then the blended things far to near, over the opaque scene:
// tested against its depth, leaving it as it is.
void SceneRenderer::Impl::drawBlended(const engine::Engine& engine, const View& view) {
  if (sprites.empty() && blended.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  if (!sprites.empty()) {
    glUseProgram(spriteProgram);
    glUniformMatrix4fv(spriteUniforms.viewProjection, 1, GL_FALSE, view.viewProjection.m.data());
    setFog(spriteUniforms.fog, spriteUniforms.fogColor, spriteUniforms.viewDepth,
           engine.renderSettings(), view);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(Sprite)),
                 sprites.data(), GL_STREAM_DRAW);
  }
  // Colour is blended; the framebuffer's own alpha stays.
  auto blend = [](bool additive) {
    glBlendFuncSeparate(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  };
  auto sprite = [&](std::size_t first, std::size_t count, float solid, bool additive) {
    glUseProgram(spriteProgram);
    glDisable(GL_CULL_FACE);  // seen from either side
    blend(additive);
    glUniform1f(spriteUniforms.solid, solid);
    glUniform1f(spriteUniforms.additive, additive ? 1.0f : 0.0f);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
    pointSprites(first);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
    ++stats.drawCalls;
  };
  if (shadowSprites > 0) {
    // Pulled towards the camera a little, so the ground they lie on does not hide them.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    sprite(0, shadowSprites, 0.3f, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats.shadows += static_cast<int>(shadowSprites);
  }
  for (const Blended& item : blended) {
    if (item.particles) {
      sprite(item.first, item.count, 0.4f, item.additive);
      stats.particles += static_cast<int>(item.count);
      continue;
    }
    const Queued& queued = seeThrough[item.first - queue.size()];
    glUseProgram(meshProgram);
    glEnable(GL_CULL_FACE);
    glFrontFace(queued.mirrored ? GL_CCW : GL_CW);
    blend(false);
    glBindVertexArray(queued.mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    GpuMesh::pointInstances(item.first);
    glDrawElementsInstanced(GL_TRIANGLES, queued.mesh->indexCount, GL_UNSIGNED_INT, nullptr, 1);
    ++stats.drawCalls;
    ++stats.objects;
    ++stats.seeThrough;
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace desktop
