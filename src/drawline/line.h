#pragma once
// One drawn line: the points of a stroke as a polyline (its LineRenderer),
// a solid outline through them (its EdgeCollider2D with an edge radius) and
// a round circle collider at each point, all on its own 2D rigid body:
// kinematic while it is drawn, dynamic once finished (LinesDrawer).
//
// The points are in the line object's own frame; LinesDrawer keeps line
// objects at the world origin while they are drawn, so they equal world
// points until the finished line starts to move.

#include <vector>

#include "engine/audio.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render.h"

namespace drawline {

class Line : public engine::Behaviour<Line> {
 public:
  static constexpr int kMaxPoints = 501;

  engine::Ref<engine::LineRenderer> lineRenderer;
  engine::Ref<engine::EdgeCollider2D> edgeCollider;
  engine::Ref<engine::Rigidbody2D> rigidBody;
  int lineLayer = 0;  // layer mask: obstacles a segment may not cross
  engine::AudioClipRef markerSound;
  std::vector<engine::Vec2> points;
  int pointsCount = 0;
  float pointsMinDistance = 0.2f;  // world units
  float circleColliderRadius = 0;  // world units
  engine::Ref<engine::AudioSource> audioSource;

  void start() override;

  // Appends `newPoint` unless it is closer than pointsMinDistance to the last
  // point or its segment from the last point crosses something on lineLayer.
  void AddPoint(engine::Vec2 newPoint);
  // The renderer's last position; (0, 0) before the first point.
  engine::Vec2 GetLastPoint() const;
  void SetLineWidth(float width);
  void SetPointsMinDistance(float distance) { pointsMinDistance = distance; }
  void SetLineColor(engine::Color color);
  // Kinematic while not using physics, dynamic while using it.
  void UsePhysics(bool usePhysics);
};

}  // namespace drawline
