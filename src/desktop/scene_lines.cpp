// Line renderers, drawn as flat ribbons turned to face the camera.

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

// Each segment is a flat ribbon `width` metres wide, turned to face the camera.
void SceneRenderer::Impl::drawLines(const engine::Engine& engine, const View& view) {
  lineVertices.clear();
  for (const engine::LineRenderer* line : engine.renderRegistry().lines()) {
    if (!line->isActiveAndEnabled() || line->positions.size() < 2) continue;
    // Written as a negated comparison so that a NaN width fails it too. A width of exactly zero is
    // skipped without a warning.
    if (!(line->width > 0) || !std::isfinite(line->width)) {
      if (!(line->width == 0) && !warnedLine) {
        engine::log::warning("scene: line '" + line->gameObject().name() +
                             "' has a width that is not a positive number; not drawn");
        // Both warnings in this method share the flag, so once either has been logged, later bad
        // lines are skipped silently.
        warnedLine = true;
      }
      continue;
    }
    const engine::Transform& transform = line->transform();
    const std::size_t count = line->positions.size();
    // A loop gets one more segment to close it: 4 points give 4 segments, the last from point 3 to
    // point 4 % 4 = 0. With 2 points that segment would only retrace the first, so it is left out.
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
      // In an orthographic view the direction to the eye is the same everywhere; in perspective it
      // is taken from the segment's midpoint.
      const Vec3 towardsEye = view.orthographic ? -view.forward : view.position - (a + b) * 0.5f;
      // Perpendicular to both the segment and the line of sight, and half the width long: a width
      // of 0.2 puts the edges 0.1 either side.
      const Vec3 side = Vec3::cross(b - a, towardsEye).normalized() * (line->width * 0.5f);
      if (side == Vec3::zero()) continue;  // no length, or end-on to the camera
      // Two triangles sharing the diagonal from a - side to b + side, written out in full because
      // the draw uses no indices.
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
  setFog(lineUniforms.fog, lineUniforms.fogColor, lineUniforms.viewDepth, engine.renderSettings(),
         view);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);  // ribbons show both sides
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
  // Colour travels with each vertex, so the ribbons of all lines fit in one upload and one draw
  // call.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices.size() * sizeof(LineVertex)),
               lineVertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices.size()));
  ++stats.drawCalls;
  glBindVertexArray(0);
}

}  // namespace desktop
