/*
 * Grows a stroke point by point, keeping the points, the renderer's positions, the edge collider
 * and one circle per point in step. AddPoint makes its rejection tests before it changes any of
 * these, so a refused point leaves the line as it was. Each circle copies the radius current when
 * it is made, so SetLineWidth must come before the first point.
 */
#include "drawline/line.h"

#include "engine/engine.h"
#include "engine/game_object.h"

namespace drawline {

void Line::start() {
  if (!audioSource) {
    if (auto* source = gameObject().getComponent<engine::AudioSource>()) audioSource = *source;
  }
}

engine::Vec2 Line::GetLastPoint() const {
  const engine::LineRenderer* renderer = lineRenderer.get();
  // Too few positions in the renderer also give (0, 0), which keeps the index below in range.
  if (!renderer || pointsCount < 1 || renderer->positions.size() < std::size_t(pointsCount))
    return {};
  const engine::Vec3 p = renderer->positions[pointsCount - 1];
  return {p.x, p.y};
}

void Line::AddPoint(engine::Vec2 newPoint) {
  // With a spacing of 0.2, a point 0.15 away is dropped and one 0.25 away goes on. The first point
  // has nothing to be measured against.
  if (pointsCount >= 1 && (newPoint - GetLastPoint()).length() < pointsMinDistance) return;
  if (pointsCount >= 2) {
    const engine::Vec2 from = points.back();
    const float distance = (newPoint - from).length();
    engine::RaycastQuery2D ray;
    ray.origin = from;
    ray.direction = newPoint - from;
    ray.maxDistance = distance;
    ray.layerMask = lineLayer;
    ray.hitTriggers = false;
    engine::RaycastHit2D hit;
    // A ray of zero length has no direction, so it is not cast.
    if (distance > 0 && engine().physics2d().raycast(ray, hit)) return;
  }
  if (engine::AudioSource* source = audioSource.get()) {
    // A clip still playing is left to run, so points in quick succession do not restart it.
    if (!source->isPlaying() && markerSound && source->isActiveAndEnabled()) {
      source->clip = markerSound;
      source->play();
    }
  }
  points.push_back(newPoint);
  ++pointsCount;
  auto& circle = gameObject().addComponent<engine::CircleCollider2D>();
  circle.setRadius(circleColliderRadius);
  circle.setOffset(newPoint);
  // The joints grip and weigh as the segments do.
  if (const engine::EdgeCollider2D* edge = edgeCollider.get()) {
    circle.setFriction(edge->friction());
    circle.setDensity(edge->density());
  }
  if (engine::LineRenderer* renderer = lineRenderer.get()) {
    // Sizing to pointsCount also drops surplus positions, so back() is the new point.
    renderer->positions.resize(pointsCount);
    renderer->positions.back() = {newPoint.x, newPoint.y, 0};
  }
  // An edge needs two points; until then the line has only its first circle.
  if (pointsCount > 1) {
    if (engine::EdgeCollider2D* edge = edgeCollider.get()) edge->setPoints(points);
  }
}

void Line::SetLineWidth(float width) {
  if (engine::LineRenderer* renderer = lineRenderer.get()) renderer->width = width;
  circleColliderRadius = width / 2;
  if (engine::EdgeCollider2D* edge = edgeCollider.get()) edge->setEdgeRadius(width / 2);
}

void Line::SetLineColor(engine::Color color) {
  if (engine::LineRenderer* renderer = lineRenderer.get()) renderer->color = color;
}

void Line::UsePhysics(bool usePhysics) {
  if (engine::Rigidbody2D* body = rigidBody.get()) {
    body->setBodyType(usePhysics ? engine::RigidbodyType2D::Dynamic
                                 : engine::RigidbodyType2D::Kinematic);
  }
}

}  // namespace drawline
