#pragma once
// What the scene renderer holds on the GPU and queues each frame: instances,
// sprites and line vertices as the shaders read them, meshes, camera pictures.

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/scene_meshes.h"
#include "desktop/scene_view.h"
#include "engine/render.h"

namespace desktop::scene {

// One instance as the mesh shader reads it.
struct Instance {
  float model[16];
  float normal[12];
  float color[4];
};
static_assert(sizeof(Instance) == 32 * sizeof(float));

// One flat quad as the sprite shader reads it.
struct Sprite {
  Vec3 centre;
  Vec3 axisU, axisV;  // half the quad's sides
  float color[4];
};
static_assert(sizeof(Sprite) == 13 * sizeof(float));

struct LineVertex {
  Vec3 position;
  std::uint8_t r, g, b, a;
};

inline std::uint8_t toByte(float channel) {
  const float clamped = channel > 0 ? std::min(channel, 1.0f) : 0.0f;  // NaN -> 0
  return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

// A mesh on the GPU: its vertices and indices, with the instance attributes
// pointing into the shared instance buffer.
struct GpuMesh {
  GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
  GLsizei indexCount = 0;
  // Its pieces (one for a small mesh) and the sphere holding all of it, in
  // the mesh's own space.
  std::vector<MeshChunk> chunks;
  Vec3 centre;
  float radius = 0;

  void upload(SceneMesh mesh, GLuint instanceBuffer) {
    chunks = chunkMesh(mesh, kChunkTriangles);
    MeshChunk whole{0, static_cast<std::uint32_t>(mesh.indices.size() / 3 * 3), {}, 0};
    boundChunk(mesh, whole);
    centre = whole.centre;
    radius = whole.radius;
    uploadBuffers(mesh, instanceBuffer);
  }

  // Sends the vertices and indices as they stand, leaving the chunks and
  // bounds alone (a static batch keeps its own).
  void uploadBuffers(const SceneMesh& mesh, GLuint instanceBuffer) {
    if (!vao) {
      glGenVertexArrays(1, &vao);
      glGenBuffers(1, &vertexBuffer);
      glGenBuffers(1, &indexBuffer);
      glBindVertexArray(vao);
      glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SceneVertex),
                            reinterpret_cast<void*>(offsetof(SceneVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SceneVertex),
                            reinterpret_cast<void*>(offsetof(SceneVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SceneVertex),
                            reinterpret_cast<void*>(offsetof(SceneVertex, r)));
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      for (GLuint location = 3; location <= 10; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
      }
      pointInstances(0);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    } else {
      glBindVertexArray(vao);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(SceneVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    indexCount = static_cast<GLsizei>(mesh.indices.size());
    glBindVertexArray(0);
  }

  // Points the instance attributes at instance `first` of the bound instance
  // buffer (OpenGL 3.3 has no base instance for draw calls).
  static void pointInstances(std::size_t first) {
    const std::size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c) {
      glVertexAttribPointer(
          3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<void*>(base + offsetof(Instance, model) + c * 4 * sizeof(float)));
    }
    for (GLuint c = 0; c < 3; ++c) {
      glVertexAttribPointer(
          7 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<void*>(base + offsetof(Instance, normal) + c * 4 * sizeof(float)));
    }
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
  }

  void release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
    *this = GpuMesh{};
  }
};

// A camera's picture (engine::RenderTexture) held on the GPU: a colour
// texture the UI shows, drawn into through a framebuffer with its own depth.
struct Picture {
  std::weak_ptr<const engine::RenderTexture> target;
  int drawnCount = 0;  // the target's renderCount when last drawn
  int width = 0, height = 0;
  GLuint texture = 0, depth = 0, framebuffer = 0;

  // Makes (or remakes at a new size) its texture and framebuffer; false when
  // the framebuffer cannot be drawn into.
  bool resize(int w, int h) {
    if (framebuffer && w == width && h == height) return true;
    release();
    width = w;
    height = h;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) release();
    return complete;
  }

  void release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (texture) glDeleteTextures(1, &texture);
    framebuffer = depth = texture = 0;
    width = height = 0;
  }
};

// A custom mesh held on the GPU for the MeshData it came from.
struct CachedMesh {
  std::weak_ptr<const engine::MeshData> source;
  std::uint64_t revision = 0;
  bool drawable = false;  // valid, with triangles, uploaded
  bool warned = false;    // its being invalid was reported
  std::uint64_t lastUsedFrame = 0;
  GpuMesh gpu;
};

// Instances to draw, sorted so that each mesh (and way of facing) is one call.
struct Queued {
  const GpuMesh* mesh;
  bool mirrored;  // a negative scale turns its triangles inside out
  Instance instance;
  float distance = 0;  // metres from the camera
  int rank = 0;        // its call's place in the opaque pass
};

// Something blended over the scene, drawn far to near: a see-through mesh
// (an instance in the instance buffer) or a particle system (a run of
// sprites in the sprite buffer).
struct Blended {
  float distance;
  bool particles;
  std::size_t first;  // instance or sprite
  std::size_t count;  // sprites
  bool additive;
};

}  // namespace desktop::scene
