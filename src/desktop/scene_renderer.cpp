#include "desktop/scene_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/gl_program.h"
#include "desktop/scene_meshes.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render.h"

namespace desktop {

namespace {

using engine::Color;
using engine::Quat;
using engine::Vec3;

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// The fog every scene shader shares: linear in the depth in front of the
// camera, which a vertex works out (uViewDepth: the camera's forward and
// minus its distance along it) and a fragment takes interpolated, so a big
// triangle fogs as finely as a small one. uFog is (start, 1 / (end - start),
// 1 when on).
constexpr const char* kFogFunction = R"(
uniform vec4 uViewDepth;
uniform vec3 uFog;
uniform vec3 uFogColor;
float depthOf(vec3 world) { return dot(uViewDepth.xyz, world) + uViewDepth.w; }
float fogAmount(float depth) { return clamp((depth - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z; }
vec3 fogged(vec3 colour, float depth) { return mix(colour, uFogColor, fogAmount(depth)); }
)";

// Meshes are drawn instanced: per instance the model matrix, the matrix for
// its normals (the first column's w says "unlit") and the material colour.
// They are lit per vertex (one sun and the ambient, no highlights, so across
// a face it looks the same as lighting each pixel, at a fraction of the cost
// of a software rasteriser), and each pixel only adds the fog.
constexpr const char* kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iNormal0;
layout(location = 8) in vec4 iNormal1;
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vColor;
out float vDepth;
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  vec3 turned = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal;
  float len = length(turned);
  vec3 normal = len > 1e-8 ? turned / len : vec3(0.0);
  float diffuse = max(dot(normal, -uLightDirection), 0.0);
  vec3 colour = aColor.rgb * iColor.rgb;
  vec3 lit = colour * (uAmbient + uLightColor * diffuse);
  vColor = vec4(mix(lit, colour, iNormal0.w), iColor.a);
  vDepth = depthOf(world.xyz);
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragmentShader = R"(
in vec4 vColor;
in float vDepth;
out vec4 fragColor;
void main() { fragColor = vec4(fogged(vColor.rgb, vDepth), vColor.a); }
)";

constexpr const char* kLineVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out float vDepth;
out vec3 vColor;
void main() {
  vDepth = depthOf(aPosition);
  vColor = aColor.rgb;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kLineFragmentShader = R"(
in float vDepth;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(fogged(vColor, vDepth), 1.0); }
)";

// Flat quads (particles facing the camera, shadows lying on the ground):
// per instance the centre, the two half axes and the colour; the four
// corners come from the vertex number as a triangle strip.
constexpr const char* kSpriteVertexShader = R"(
layout(location = 0) in vec3 iCentre;
layout(location = 1) in vec3 iAxisU;
layout(location = 2) in vec3 iAxisV;
layout(location = 3) in vec4 iColor;
uniform mat4 uViewProjection;
out float vDepth;
out vec4 vColor;
out vec2 vCorner;
void main() {
  vCorner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  vec3 world = iCentre + iAxisU * vCorner.x + iAxisV * vCorner.y;
  vDepth = depthOf(world);
  vColor = iColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A round spot, solid out to uSolid of its radius and fading to nothing at
// its edge. Added light (uAdditive) fades into the fog instead of taking its
// colour.
constexpr const char* kSpriteFragmentShader = R"(
in float vDepth;
in vec4 vColor;
in vec2 vCorner;
uniform float uSolid;
uniform float uAdditive;
out vec4 fragColor;
void main() {
  float alpha = vColor.a * (1.0 - smoothstep(uSolid, 1.0, length(vCorner)));
  if (alpha <= 0.002) discard;
  float fog = fogAmount(vDepth);
  vec3 colour = mix(fogged(vColor.rgb, vDepth), vColor.rgb, uAdditive);
  fragColor = vec4(colour, alpha * mix(1.0, 1.0 - fog, uAdditive));
}
)";

// One triangle over the whole screen, drawn after the opaque scene on the far
// plane so that only the pixels nothing covers are shaded. Each pixel takes
// the sky colour of the way it looks: the horizon colour at and below the horizon, blending up to
// the top colour at kSkyTopHeight (the sine of its elevation).
constexpr const char* kSkyVertexShader = R"(#version 330 core
uniform mat3 uRays;  // screen (x, y, 1) to the way the pixel looks
out vec3 vRay;
void main() {
  vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vec2 screen = corner * 2.0 - 1.0;
  vRay = uRays * vec3(screen, 1.0);  // linear across the screen, so exact when interpolated
  gl_Position = vec4(screen, 1.0, 1.0);  // on the far plane, behind everything
}
)";

constexpr const char* kSkyFragmentShader = R"(#version 330 core
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
const float kSkyTopHeight = 0.45;
void main() {
  float t = clamp(vRay.y * inversesqrt(dot(vRay, vRay)) / kSkyTopHeight, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

// The sun when the scene has no light: from above, behind a camera looking
// along +z, a little from the left.
constexpr Vec3 kDefaultSunDirection{0.35f, -1.0f, 0.55f};
constexpr float kDefaultFieldOfView = 60;
// Shadows: how dark right under a caster on the ground, the height above the
// ground (metres) at which they have faded out, how far down the ground is
// looked for, how far above it they lie (against flicker), and how much
// wider than the caster's footprint they spread.
constexpr float kShadowAlpha = 0.55f;
constexpr float kShadowFadeHeight = 6;
constexpr float kShadowReach = 30;
constexpr float kShadowLift = 0.03f;
constexpr float kShadowSpread = 1.2f;
// A custom mesh no renderer has drawn for this many frames leaves the GPU.
constexpr std::uint64_t kUnusedMeshFrames = 600;

constexpr int kPrimitiveCount = 5;
// Big meshes (terrain, roads) are cut into pieces of about this many
// triangles, so that what is outside the view is not sent to be drawn.
constexpr std::size_t kChunkTriangles = 1024;
// Round primitives whose bounding sphere is under the quality's coarsePixels
// across on screen are drawn with fewer sides.
// Where the fog starts in a view cut short, as a share of its distance.
constexpr float kShortViewFogStart = 0.6f;
// Cut-up meshes come after every other opaque call.
constexpr int kBigMeshRank = 1 << 24;
// The largest camera picture drawn, pixels on a side.
constexpr int kMaxPictureSide = 4096;

// Column-major, as OpenGL takes them.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
  float at(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
  Vec3 column(int c) const { return {at(0, c), at(1, c), at(2, c)}; }

  friend Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 4; ++col) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, col);
        r.at(row, col) = sum;
      }
    }
    return r;
  }
  bool finite() const {
    return std::all_of(m.begin(), m.end(), [](float v) { return std::isfinite(v); });
  }
};

// Translation, then rotation, then scale, as a Transform places its object.
Mat4 placement(Vec3 position, Quat rotation, Vec3 scale) {
  const Vec3 axes[3] = {rotation * Vec3::right(), rotation * Vec3::up(),
                        rotation * Vec3::forward()};
  const float scales[3] = {scale.x, scale.y, scale.z};
  Mat4 r;
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = axes[c].x * scales[c];
    r.at(1, c) = axes[c].y * scales[c];
    r.at(2, c) = axes[c].z * scales[c];
  }
  r.at(0, 3) = position.x;
  r.at(1, 3) = position.y;
  r.at(2, 3) = position.z;
  return r;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A scene shader's source: the version, the fog, then its own.
std::string withFog(const char* shader) {
  return std::string("#version 330 core\n") + kFogFunction + shader;
}

void setVec3(GLint location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void setColor(GLint location, Color c) { glUniform3f(location, c.r, c.g, c.b); }

// The six planes of what a camera sees, as (normal, offset) with the normal
// pointing in: a point p is inside a plane when dot(normal, p) + offset >= 0.
struct Frustum {
  std::array<std::array<float, 4>, 6> planes{};

  // From clip space, where what is seen has -w <= x, y, z <= w.
  static Frustum of(const Mat4& viewProjection) {
    Frustum f;
    for (int i = 0; i < 6; ++i) {
      const int row = i / 2;
      const float sign = i % 2 == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) {
        f.planes[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] =
            viewProjection.at(3, c) + sign * viewProjection.at(row, c);
      }
      auto& plane = f.planes[static_cast<std::size_t>(i)];
      const float length =
          std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
      if (length > 0) {
        for (float& v : plane) v /= length;
      }
    }
    return f;
  }

  // False only when the sphere lies wholly outside a plane.
  bool mayContain(Vec3 centre, float radius) const {
    for (const auto& plane : planes) {
      if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] < -radius)
        return false;
    }
    return true;
  }
};

// The sphere a model matrix makes of a mesh's sphere (centre, radius).
std::pair<Vec3, float> placedSphere(const Mat4& model, Vec3 centre, float radius) {
  const Vec3 world = model.column(0) * centre.x + model.column(1) * centre.y +
                     model.column(2) * centre.z + model.column(3);
  const float scale =
      std::max({model.column(0).length(), model.column(1).length(), model.column(2).length()});
  return {world, radius * scale};
}

// What a frame is seen through.
struct View {
  Mat4 viewProjection;
  Frustum frustum;
  // Pixels on screen per metre: at one metre's distance (perspective), or at
  // any (orthographic).
  float pixelsPerMetre = 1;
  Vec3 position;
  Vec3 forward{0, 0, 1};
  Vec3 right{1, 0, 0}, up{0, 1, 0};
  bool orthographic = false;
  // How far it sees when the quality cuts it short (0: as far as the camera's far plane).
  float viewDistance = 0;
  // Screen (x, y, 1) to the way a pixel looks, for the sky.
  std::array<float, 9> rays{};
};

std::array<float, 9> skyRays(Quat rotation, float fieldOfView, float aspect) {
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
  const Vec3 columns[3] = {rotation * Vec3::right() * (tanHalf * aspect),
                           rotation * Vec3::up() * tanHalf, rotation * Vec3::forward()};
  std::array<float, 9> rays{};
  for (int c = 0; c < 3; ++c) {
    rays[static_cast<std::size_t>(c * 3)] = columns[c].x;
    rays[static_cast<std::size_t>(c * 3 + 1)] = columns[c].y;
    rays[static_cast<std::size_t>(c * 3 + 2)] = columns[c].z;
  }
  return rays;
}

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

std::uint8_t toByte(float channel) {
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

}  // namespace

struct SceneRenderer::Impl {
  void* context = nullptr;  // the SDL_GLContext the objects below belong to
  bool ready = false;
  GLuint meshProgram = 0, lineProgram = 0, skyProgram = 0, spriteProgram = 0;
  GLuint instanceBuffer = 0, lineBuffer = 0, lineVao = 0, skyVao = 0;
  GLuint spriteBuffer = 0, spriteVao = 0;
  std::array<GpuMesh, kPrimitiveCount> primitives, farPrimitives;
  std::unordered_map<const engine::MeshData*, CachedMesh> meshes;
  std::unordered_map<std::string, Picture> pictures;  // by the RenderTexture's name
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
  std::vector<Queued> queue;
  std::vector<Queued> seeThrough;  // meshes whose colour has alpha below 1
  std::vector<Instance> instances;
  std::vector<Sprite> sprites;  // the frame's shadows first, then its particles
  std::size_t shadowSprites = 0;
  std::vector<Blended> blended;
  std::vector<std::pair<float, std::size_t>> depthOrder;
  std::unordered_map<std::uintptr_t, int> groupRanks;  // (mesh, mirrored) to its call's place
  std::vector<LineVertex> lineVertices;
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

  void release() {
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
    }
    context = nullptr;
    meshProgram = lineProgram = skyProgram = spriteProgram = 0;
    instanceBuffer = lineBuffer = lineVao = skyVao = spriteBuffer = spriteVao = 0;
    primitives = {};
    farPrimitives = {};
    meshes.clear();
    pictures.clear();
  }

  bool build(std::string* error) {
    meshProgram =
        linkProgram(withFog(kMeshVertexShader), withFog(kMeshFragmentShader), "scene", error);
    if (!meshProgram) return false;
    lineProgram =
        linkProgram(withFog(kLineVertexShader), withFog(kLineFragmentShader), "scene", error);
    if (!lineProgram) return false;
    skyProgram = linkProgram(kSkyVertexShader, kSkyFragmentShader, "scene", error);
    if (!skyProgram) return false;
    spriteProgram =
        linkProgram(withFog(kSpriteVertexShader), withFog(kSpriteFragmentShader), "scene", error);
    if (!spriteProgram) return false;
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
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, r)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glGenVertexArrays(1, &skyVao);

    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteBuffer);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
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
  bool cameraView(const engine::Camera* camera, const engine::RenderQuality& quality, float aspect,
                  int heightPixels, View& view) {
    if (!camera) return false;
    const engine::Transform& transform = camera->transform();
    const Vec3 position = transform.position();
    const Quat rotation = transform.rotation().normalized();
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
    if (!orthographic && !(fieldOfView > 1 && fieldOfView < 179)) {
      fieldOfView =
          std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : kDefaultFieldOfView;
      adjusted = true;
    }
    if (!std::isfinite(nearPlane) || (!orthographic && nearPlane <= 0)) {
      nearPlane = 0.01f;
      adjusted = true;
    }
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
      farPlane = quality.viewDistance;
      view.viewDistance = farPlane;
    }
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
    Mat4 toView;
    const Vec3 rows[3] = {right, up, forward};
    for (int r = 0; r < 3; ++r) {
      toView.at(r, 0) = rows[r].x;
      toView.at(r, 1) = rows[r].y;
      toView.at(r, 2) = rows[r].z;
      toView.at(r, 3) = -Vec3::dot(rows[r], position);
    }
    Mat4 projection;
    const float depth = farPlane - nearPlane;
    if (orthographic) {
      projection.at(0, 0) = 1 / (halfHeight * aspect);
      projection.at(1, 1) = 1 / halfHeight;
      projection.at(2, 2) = 2 / depth;
      projection.at(2, 3) = -(farPlane + nearPlane) / depth;
    } else {
      const float focal = 1 / std::tan(fieldOfView * 0.5f * kDegToRad);
      projection.at(0, 0) = focal / aspect;
      projection.at(1, 1) = focal;
      projection.at(2, 2) = (farPlane + nearPlane) / depth;
      projection.at(2, 3) = -2 * farPlane * nearPlane / depth;
      projection.at(3, 2) = 1;
      projection.at(3, 3) = 0;
    }
    view.viewProjection = projection * toView;
    view.frustum = Frustum::of(view.viewProjection);
    view.pixelsPerMetre = projection.at(1, 1) * static_cast<float>(heightPixels) * 0.5f;
    view.position = position;
    view.forward = forward;
    view.right = right;
    view.up = up;
    view.orthographic = orthographic;
    view.rays = skyRays(rotation, orthographic ? kDefaultFieldOfView : fieldOfView, aspect);
    return true;
  }

  void drawSky(const engine::RenderSettings& settings, const std::array<float, 9>& rays) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram);
    glUniformMatrix3fv(skyUniforms.rays, 1, GL_FALSE, rays.data());
    setColor(skyUniforms.top, settings.skyTop);
    setColor(skyUniforms.horizon, settings.skyHorizon);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  // The GPU copy of `data`, uploaded when new or changed; nullptr when it
  // cannot be drawn.
  const GpuMesh* customMesh(const std::shared_ptr<const engine::MeshData>& data) {
    CachedMesh& cached = meshes[data.get()];
    const bool sameSource = !cached.source.owner_before(data) &&
                            !data.owner_before(cached.source) && !cached.source.expired();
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
  const GpuMesh* levelOfDetail(const engine::MeshRenderer& renderer, float distance,
                               float distanceScale, const GpuMesh* full) {
    const std::shared_ptr<const engine::MeshData>* chosen = nullptr;
    for (const engine::MeshRenderer::Lod& lod : renderer.lods) {
      if (distance >= lod.from * distanceScale && lod.mesh) chosen = &lod.mesh;
    }
    if (!chosen) return full;
    const GpuMesh* coarse = customMesh(*chosen);
    if (coarse) ++stats.coarse;
    return coarse ? coarse : full;
  }

  void sweepMeshes() {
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

  void queueRenderers(const engine::Engine& engine, const View& view) {
    queue.clear();
    seeThrough.clear();
    sprites.clear();
    const engine::RenderQuality& quality = engine.renderQuality();
    for (const engine::MeshRenderer* renderer : engine.renderRegistry().meshRenderers()) {
      if (!renderer->isActiveAndEnabled()) continue;
      const float alpha = renderer->material.color.a;
      if (alpha <= 0) continue;  // wholly clear (a NaN counts as opaque)
      const GpuMesh* mesh = nullptr;
      if (renderer->mesh) {
        mesh = customMesh(renderer->mesh);
      } else {
        const auto shape = static_cast<int>(renderer->shape);
        if (shape >= 0 && shape < kPrimitiveCount) {
          mesh = &primitives[static_cast<std::size_t>(shape)];
        } else if (!warnedShape) {
          engine::log::warning("scene: '" + renderer->gameObject().name() +
                               "' has a shape the renderer does not know; not drawn");
          warnedShape = true;
        }
      }
      if (!mesh) continue;

      const engine::Transform& transform = renderer->transform();
      const Mat4 model = placement(transform.position(), transform.rotation().normalized(),
                                   transform.lossyScale()) *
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
        const float across = 2 * radius * view.pixelsPerMetre /
                             (view.orthographic ? 1.0f : std::max(distance, 1e-3f));
        if (across < quality.coarsePixels) {
          mesh = &farPrimitives[static_cast<std::size_t>(renderer->shape)];
        }
      }
      const bool opaque = !(alpha < 1);
      Queued& queued = (opaque ? queue : seeThrough).emplace_back();
      queued.distance = Vec3::distance(model.column(3), view.position);
      queued.mesh = mesh;
      queued.mirrored = determinant < 0;
      std::copy(model.m.begin(), model.m.end(), queued.instance.model);
      for (int c = 0; c < 3; ++c) {
        queued.instance.normal[c * 4] = n[c].x;
        queued.instance.normal[c * 4 + 1] = n[c].y;
        queued.instance.normal[c * 4 + 2] = n[c].z;
        queued.instance.normal[c * 4 + 3] = 0;
      }
      queued.instance.normal[3] = renderer->material.unlit ? 1.0f : 0.0f;
      const Color& color = renderer->material.color;
      queued.instance.color[0] = color.r;
      queued.instance.color[1] = color.g;
      queued.instance.color[2] = color.b;
      queued.instance.color[3] = opaque ? 1.0f : color.a;
    }
    shadowSprites = sprites.size();
    sortFrontToBack();
  }

  // Opaque things front to back, so that the depth test spares the pixels
  // that nearer ones cover: each mesh's instances stay one call, the calls in
  // the order of their nearest instance, and the big cut-up meshes (ground,
  // roads), which lie behind most of what stands on them, last.
  void sortFrontToBack() {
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

  void setFog(GLint fogLocation, GLint colorLocation, GLint depthLocation,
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

  void drawMeshes(const engine::Engine& engine, const View& view) {
    if (queue.empty() && seeThrough.empty()) return;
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
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
  }

  // The pieces of a big mesh that instance `i` of the instance buffer puts
  // in sight, neighbouring ones in one call. The mesh's vertex array is bound.
  void drawChunks(const GpuMesh& mesh, std::size_t i, const View& view) {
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

  // Points the sprite attributes at sprite `first` of the bound sprite buffer.
  static void pointSprites(std::size_t first) {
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
  void queueShadow(const engine::Engine& engine, const engine::MeshRenderer& renderer,
                   const Mat4& model) {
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
    if (!finite(sprite.centre) || !finite(sprite.axisU) || !finite(sprite.axisV))
      sprites.pop_back();
  }

  // Every live particle as a quad facing the camera, each system's far to
  // near; then the see-through meshes beside them, all ordered far to near.
  void queueBlended(const engine::Engine& engine, const View& view) {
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
  void drawBlended(const engine::Engine& engine, const View& view) {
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
      glBlendFuncSeparate(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ZERO,
                          GL_ONE);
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

  // Each segment is a flat ribbon `width` metres wide, turned to face the camera.
  void drawLines(const engine::Engine& engine, const View& view) {
    lineVertices.clear();
    for (const engine::LineRenderer* line : engine.renderRegistry().lines()) {
      if (!line->isActiveAndEnabled() || line->positions.size() < 2) continue;
      if (!(line->width > 0) || !std::isfinite(line->width)) {
        if (!(line->width == 0) && !warnedLine) {
          engine::log::warning("scene: line '" + line->gameObject().name() +
                               "' has a width that is not a positive number; not drawn");
          warnedLine = true;
        }
        continue;
      }
      const engine::Transform& transform = line->transform();
      const std::size_t count = line->positions.size();
      const std::size_t segments = line->loop && count > 2 ? count : count - 1;
      const LineVertex paint{
          {}, toByte(line->color.r), toByte(line->color.g), toByte(line->color.b), 255};
      auto point = [&](std::size_t i) {
        const Vec3 p = line->positions[i % count];
        return line->useWorldSpace ? p : transform.transformPoint(p);
      };
      for (std::size_t i = 0; i < segments; ++i) {
        const Vec3 a = point(i), b = point(i + 1);
        if (!finite(a) || !finite(b)) {
          if (!warnedLine) {
            engine::log::warning("scene: line '" + line->gameObject().name() +
                                 "' has points that are not numbers; those segments are skipped");
            warnedLine = true;
          }
          continue;
        }
        const Vec3 towardsEye = view.orthographic ? -view.forward : view.position - (a + b) * 0.5f;
        const Vec3 side = Vec3::cross(b - a, towardsEye).normalized() * (line->width * 0.5f);
        if (side == Vec3::zero()) continue;  // no length, or end-on to the camera
        const Vec3 corners[6] = {a - side, a + side, b + side, a - side, b + side, b - side};
        for (Vec3 corner : corners) {
          LineVertex vertex = paint;
          vertex.position = corner;
          lineVertices.push_back(vertex);
        }
        ++stats.lineSegments;
      }
    }
    if (lineVertices.empty()) return;

    glUseProgram(lineProgram);
    glUniformMatrix4fv(lineUniforms.viewProjection, 1, GL_FALSE, view.viewProjection.m.data());
    setFog(lineUniforms.fog, lineUniforms.fogColor, lineUniforms.viewDepth,
           engine.renderSettings(), view);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // ribbons show both sides
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices.size() * sizeof(LineVertex)),
                 lineVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices.size()));
    ++stats.drawCalls;
    glBindVertexArray(0);
  }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::init(std::string* error) {
  impl_->release();
  void* context = currentGl33Context("the scene", error);
  if (!context) return false;
  takeGlError();  // not ours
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
  d.drawPictures(engine);
  d.drawFrom(engine, engine::Camera::main(engine), width, height);
  d.sweepMeshes();
  d.stats.cachedMeshes = static_cast<int>(d.meshes.size());
  d.stats.pictures = static_cast<int>(d.pictures.size());

  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  if (const GLenum code = takeGlError(); code != GL_NO_ERROR && !d.warnedGl) {
    engine::log::warning("scene: OpenGL error " + std::to_string(code) + " while drawing");
    d.warnedGl = true;
  }
}

unsigned SceneRenderer::pictureTexture(const std::string& name) const {
  const auto it = impl_->pictures.find(name);
  return it == impl_->pictures.end() || it->second.target.expired() ? 0 : it->second.texture;
}

void SceneRenderer::Impl::drawFrom(const engine::Engine& engine, const engine::Camera* camera,
                                   int width, int height) {
  Impl& d = *this;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);

  View view;
  const bool seen = d.cameraView(camera, engine.renderQuality(), aspect, height, view);
  if (seen) {
    d.queueRenderers(engine, view);
    d.queueBlended(engine, view);
    d.drawMeshes(engine, view);
    d.drawLines(engine, view);
  }
  // Where the opaque scene left the far plane, under what is blended.
  d.drawSky(engine.renderSettings(),
            seen ? view.rays : skyRays(Quat::identity(), kDefaultFieldOfView, aspect));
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
    const bool sameTarget = !picture.target.owner_before(target) &&
                            !target.owner_before(picture.target) && !picture.target.expired();
    if (sameTarget && picture.drawnCount == target->renderCount) continue;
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

const SceneDrawStats& SceneRenderer::lastDrawStats() const { return impl_->stats; }

}  // namespace desktop
