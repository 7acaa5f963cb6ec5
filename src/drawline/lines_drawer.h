#pragma once
// The drawing tool of the draw-line scene: the primary pointer's stroke
// becomes a Line made from the line template, one line per level. A stroke
// ends when the pointer is released or the line reaches 501 points; a line
// of two or more points then becomes a dynamic body and the car starts
// driving (the second car too on level 28). Nothing is drawn while the
// pointer is over the interface, while the level is paused, or once a line
// was finished.

#include <memory>

#include "drawline/line.h"
#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/render.h"

namespace drawline {

class CarController;
class Drawline_GamePlay;

class LinesDrawer : public engine::Behaviour<LinesDrawer> {
 public:
  // The level on which the second car starts with the first.
  static constexpr int kBothCarsLevel = 28;

  engine::Ref<CarController> carController;
  engine::Ref<CarController> externalCarController;
  engine::Ref<Drawline_GamePlay> gamePlay;
  // Holds a Line, a LineRenderer, an EdgeCollider2D, a Rigidbody2D and an AudioSource.
  std::shared_ptr<const engine::GameObject> linePrefab;
  int cantDrawOverLayer = 0;  // layer mask
  int cantDrawOverLayerIndex = -1;
  engine::Color lineColor = engine::Color::black();
  float linePointsMinDistance = 0.2f;  // world units
  float lineWidth = 0.2f;              // world units
  engine::Ref<Line> currentLine;
  engine::Ref<engine::Camera> cam;
  bool oneTimeDrawFlag = false;

  void start() override;
  void update() override;

  void BeginDraw();
  void Draw();
  void EndDraw();
  // Forgets the line in progress (a pause): it stays where it is, kinematic,
  // and a new stroke may be drawn.
  void DropCurrentLine() { currentLine.reset(); }
};

}  // namespace drawline
