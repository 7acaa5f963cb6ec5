#pragma once
// The scene renderer's shaders (see scene_renderer.h for what they draw).

#include <string>

namespace desktop::scene {

// The fog every scene shader shares: linear in the depth in front of the
// camera, which a vertex works out (uViewDepth: the camera's forward and
// minus its distance along it) and a fragment takes interpolated, so a big
// triangle fogs as finely as a small one. uFog is (start, 1 / (end - start),
// 1 when on).
inline constexpr const char* kFogFunction = R"(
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
inline constexpr const char* kMeshVertexShader = R"(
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

inline constexpr const char* kMeshFragmentShader = R"(
in vec4 vColor;
in float vDepth;
out vec4 fragColor;
void main() { fragColor = vec4(fogged(vColor.rgb, vDepth), vColor.a); }
)";

inline constexpr const char* kLineVertexShader = R"(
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

inline constexpr const char* kLineFragmentShader = R"(
in float vDepth;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(fogged(vColor, vDepth), 1.0); }
)";

// Flat quads (particles facing the camera, shadows lying on the ground):
// per instance the centre, the two half axes and the colour; the four
// corners come from the vertex number as a triangle strip.
inline constexpr const char* kSpriteVertexShader = R"(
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
inline constexpr const char* kSpriteFragmentShader = R"(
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
inline constexpr const char* kSkyVertexShader = R"(#version 330 core
uniform mat3 uRays;  // screen (x, y, 1) to the way the pixel looks
out vec3 vRay;
void main() {
  vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vec2 screen = corner * 2.0 - 1.0;
  vRay = uRays * vec3(screen, 1.0);  // linear across the screen, so exact when interpolated
  gl_Position = vec4(screen, 1.0, 1.0);  // on the far plane, behind everything
}
)";

inline constexpr const char* kSkyFragmentShader = R"(#version 330 core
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


// A scene shader's source: the version, the fog, then its own.
inline std::string withFog(const char* shader) {
  return std::string("#version 330 core\n") + kFogFunction + shader;
}

}  // namespace desktop::scene
