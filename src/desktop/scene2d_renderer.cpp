/*
 * Puts the triangles of build2DScene on screen with one shader program and one vertex buffer. init
 * has to succeed first, with an OpenGL context current; it stores in the vertex array how a
 * Vertex2D feeds the shader inputs. Each draw then builds the scene afresh, refills the buffer and
 * issues a single call, with the camera passed as two uniforms.
 */
#include "desktop/scene2d_renderer.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "desktop/gl_program.h"
#include "desktop/scene2d_geometry.h"
#include "engine/log.h"

namespace desktop {

namespace {

// Maps the eye to 0 and the view's edges to -1 and 1: with the eye at x = 10 and a half width of
// 8, world x = 18 lands on 1.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aWorld;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aStripe;
layout(location = 3) in vec4 aPattern;  // width, angle, offset x, offset y
uniform vec2 uEye;
uniform vec2 uHalfView;
out vec2 vWorld;
out vec4 vColor;
out vec4 vStripe;
out vec4 vPattern;
void main() {
  gl_Position = vec4((aWorld - uEye) / uHalfView, 0.0, 1.0);
  vWorld = aWorld;
  vColor = aColor;
  vStripe = aStripe;
  vPattern = aPattern;
}
)";

// Stripes are measured in world space, so they do not turn with the object. With width 2, angle 0
// and no offset, x = 1 falls in band 0 (plain) and x = 3 in band 1 (stripe). floor and mod keep
// them alternating below zero: x = -1 is in band -1, a stripe.
const char* const kFragmentShader = R"(#version 330 core
in vec2 vWorld;
in vec4 vColor;
in vec4 vStripe;
in vec4 vPattern;
out vec4 fragColor;
void main() {
  vec4 color = vColor;
  if (vPattern.x > 0.0) {
    vec2 across = vec2(cos(vPattern.y), sin(vPattern.y));
    float s = dot(vWorld - vPattern.zw, across) / vPattern.x;
    if (mod(floor(s), 2.0) > 0.5) color = vStripe;
  }
  fragColor = color;
}
)";

}  // namespace

struct Scene2DRenderer::Impl {
  GLuint program = 0, vao = 0, buffer = 0;
  GLint eyeLocation = -1, halfViewLocation = -1;
  bool warnedGl = false;
};

Scene2DRenderer::Scene2DRenderer() : impl_(std::make_unique<Impl>()) {}

// The names are 0 until init makes them, so a renderer that was never set up makes no OpenGL call
// here. Otherwise the context must still be current.
Scene2DRenderer::~Scene2DRenderer() {
  if (impl_->buffer) glDeleteBuffers(1, &impl_->buffer);
  if (impl_->vao) glDeleteVertexArrays(1, &impl_->vao);
  if (impl_->program) glDeleteProgram(impl_->program);
}

bool Scene2DRenderer::init(std::string* error) {
  Impl& d = *impl_;
  d.program = linkProgram(kVertexShader, kFragmentShader, "the 2D scene", error);
  if (!d.program) return false;
  d.eyeLocation = glGetUniformLocation(d.program, "uEye");
  d.halfViewLocation = glGetUniformLocation(d.program, "uHalfView");
  glGenVertexArrays(1, &d.vao);
  glGenBuffers(1, &d.buffer);
  glBindVertexArray(d.vao);
  // Has to be bound before the attribute calls below, as each of them records the buffer bound at
  // that moment.
  glBindBuffer(GL_ARRAY_BUFFER, d.buffer);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
  const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex2D, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex2D, r)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex2D, sr)));
  glEnableVertexAttribArray(3);
  // Read as one vec4, so stripeWidth, stripeAngle, offsetX and offsetY must stay next to each
  // other in this order.
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex2D, stripeWidth)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void Scene2DRenderer::draw(const engine::Engine& engine, const ReferenceView& view) {
  Impl& d = *impl_;
  if (!d.program) return;
  const Scene2DGeometry scene = build2DScene(engine);
  if (scene.vertices.empty()) return;
  glViewport(static_cast<GLint>(view.offsetX), static_cast<GLint>(view.offsetY),
             static_cast<GLsizei>(1920 * view.scale), static_cast<GLsizei>(1080 * view.scale));
  // Later triangles must cover earlier ones, so depth plays no part; culling is off because
  // outlines may wind either way.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
  // 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(d.program);
  glUniform2f(d.eyeLocation, scene.eye.x, scene.eye.y);
  glUniform2f(d.halfViewLocation, scene.halfView.x, scene.halfView.y);
  glBindVertexArray(d.vao);
  glBindBuffer(GL_ARRAY_BUFFER, d.buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene.vertices.size() * sizeof(Vertex2D)),
               scene.vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scene.vertices.size()));
  glBindVertexArray(0);
  glUseProgram(0);
  glViewport(0, 0, view.width, view.height);
  // The error is fetched on every draw, but only the first is logged, to keep a lasting one from
  // filling the log.
  if (const GLenum code = takeGlError(); code != GL_NO_ERROR && !d.warnedGl) {
    engine::log::warning("scene2d: OpenGL error " + glErrorName(code) + " while drawing");
    d.warnedGl = true;
  }
}

}  // namespace desktop
