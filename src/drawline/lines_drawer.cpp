/*
 * Carries a stroke through currentLine: BeginDraw fills it, Draw extends it and EndDraw empties
 * it. Within one update a press can begin the line and place its first point, and a release still
 * adds the last point before the line ends. Only a finished line sets oneTimeDrawFlag, so a stroke
 * of fewer than two points is destroyed and the player may try again.
 */
#include "drawline/lines_drawer.h"

#include "drawline/car_controller.h"
#include "drawline/drawline_gameplay.h"
#include "drawline/drawline_layers.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render2d.h"
#include "engine/ui.h"
#include "state/game_manager.h"

namespace drawline {

void LinesDrawer::start() {
  cantDrawOverLayerIndex = NameToLayer("DontDrawLine");
  if (engine::Camera* main = engine::Camera::main(engine())) cam = *main;
}

void LinesDrawer::update() {
  const engine::Input& input = engine().input();
  if (engine::isPointerOverUi(engine(), input.pointerPosition())) return;
  if (oneTimeDrawFlag) return;
  if (Drawline_GamePlay* level = gamePlay.get(); level && level->isPaused) return;
  if (input.pointerDown()) BeginDraw();
  if (currentLine) Draw();
  if (input.pointerUp()) EndDraw();
}

void LinesDrawer::BeginDraw() {
  if (Drawline_GamePlay* level = Drawline_GamePlay::instance.get()) {
    if (engine::GameObject* hint = level->UI.handPointer.get()) hint->setActive(false);
  }
  const engine::GameObject* prefab = linePrefab.get();
  if (!prefab) {
    engine::log::error("LinesDrawer: no line template; nothing is drawn");
    return;
  }
  engine::GameObject& object = engine().instantiate(*prefab, &gameObject());
  Line* line = object.getComponent<Line>();
  if (!line) {
    engine::log::error("LinesDrawer: the line template has no Line; nothing is drawn");
    engine().destroy(object);
    return;
  }
  currentLine = *line;
  // Kinematic, so gravity does not pull the line down while it is being drawn.
  if (engine::Rigidbody2D* body = line->rigidBody.get()) {
    body->setBodyType(engine::RigidbodyType2D::Kinematic);
  }
  line->SetLineColor(lineColor);
  line->pointsMinDistance = linePointsMinDistance;
  // Set before any point exists, because AddPoint gives each circle the radius derived here: 0.2
  // wide makes 0.1.
  line->SetLineWidth(lineWidth);
}

void LinesDrawer::Draw() {
  Line* line = currentLine.get();
  engine::Camera* camera = cam.get();
  if (!line || !camera) return;
  const engine::Vec2 p = engine::screenToWorld2D(*camera, engine().input().pointerPosition());
  // The probe is thinner than the line: a width of 0.2 gives a radius of about 0.067 against the
  // line's 0.1. A blocked position is skipped without ending the stroke, which can go on from its
  // last point.
  if (engine().physics2d().overlapCircle(p, lineWidth / 3, cantDrawOverLayer).empty()) {
    line->AddPoint(p);
  }
  if (line->pointsCount >= Line::kMaxPoints) EndDraw();
}

void LinesDrawer::EndDraw() {
  Line* line = currentLine.get();
  // Empty when no line was begun, or when Draw has already ended it at the point limit before the
  // release in the same frame.
  if (!line) return;
  engine::GameObject& object = line->gameObject();
  if (auto* source = object.getComponentInChildren<engine::AudioSource>()) source->stop();
  if (line->pointsCount < 2) {
    currentLine.reset();
    engine().destroy(object);
    return;
  }
  // Changed only now: with this layer in cantDrawOverLayer, the stroke's own circles would block
  // its next points.
  object.setLayer(cantDrawOverLayerIndex);
  line->UsePhysics(true);
  currentLine.reset();
  oneTimeDrawFlag = true;
  if (CarController* car = carController.get()) {
    if (engine::AudioSource* sound = car->EngineSoundS.get()) sound->play();
    car->forceInput = true;
  }
  // The second car gets only the input; its engine sound is not started here.
  if (game::GameManager::Instance().currentDrawLineLevel == kBothCarsLevel) {
    if (CarController* second = externalCarController.get()) second->forceInput = true;
  }
}

}  // namespace drawline
