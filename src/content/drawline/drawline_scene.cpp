/*
 * Builds the draw-line scene as a tree of objects and wires it to one Drawline_GamePlay
 * controller. buildDrawLineScene first picks the level to be shown: its car position places the
 * camera and the player's car, and its title goes into the hint. Then come the controller, the two
 * cars, every level as a child of "Levels" and the drawing tool, each handed to the controller by
 * reference. buildUi runs last, because its buttons call the controller and its panels fill the
 * controller's UI fields. Cars, levels and the full-screen panels other than Loading start
 * inactive.
 */
#include "content/drawline/drawline_scene.h"

#include <memory>

#include "content/drawline/drawline_course.h"
#include "content/menus/menu_style.h"
#include "content/ui_builder.h"
#include "drawline/camera_rig.h"
#include "drawline/car_controller.h"
#include "drawline/drawline_gameplay.h"
#include "drawline/drawline_layers.h"
#include "drawline/line.h"
#include "drawline/lines_drawer.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render.h"
#include "engine/render2d.h"
#include "state/game_manager.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace style = menu_style;
namespace palette = menu_style::palette;

namespace {

// buildDrawLineScene leaves continuous collision off on the strength of this width: the car moves
// at most 0.2 units in a step. With a thinner line or a faster car that choice no longer holds.
constexpr float kLineWidth = 0.2f;
constexpr float kPointSpacing = 0.2f;
// Where the follow camera holds the car: 30 % across, half way up.
constexpr Vec2 kCarInView{0.3f, 0.5f};
constexpr float kViewWidth = 19.2f;

// Each call makes a clip object of its own, so the two "marker letter" clips in this scene are
// separate and can be changed apart.
engine::AudioClipRef clip(std::string name, double seconds) {
  return std::make_shared<engine::AudioClip>(engine::AudioClip{std::move(name), seconds});
}

// The components are added first and then given to Line as references. The result is returned as
// const, so the drawer that holds it can't alter the pattern.
std::shared_ptr<const GameObject> makeLineTemplate() {
  std::shared_ptr<GameObject> prefab = GameObject::createTemplate("Line");
  prefab->setLayer(drawline::kLineLayer);
  auto& renderer = prefab->addComponent<engine::LineRenderer>();
  // Points are relative to the line's own object, so the stroke goes along when its body moves or
  // turns.
  renderer.useWorldSpace = false;
  auto& edge = prefab->addComponent<engine::EdgeCollider2D>();
  edge.setFriction(1);
  edge.setDensity(2);
  auto& body = prefab->addComponent<engine::Rigidbody2D>();
  // A kinematic body is not moved by gravity or contacts, so a line hangs where it is drawn until
  // the type is changed.
  body.setBodyType(engine::RigidbodyType2D::Kinematic);
  body.setAngularDamping(0.5f);
  auto& sound = prefab->addComponent<engine::AudioSource>();
  auto& line = prefab->addComponent<drawline::Line>();
  line.lineRenderer = renderer;
  line.edgeCollider = edge;
  line.rigidBody = body;
  line.audioSource = sound;
  line.markerSound = clip("marker letter", 0.12);  // a pencil's scratch
  // Two layers joined into one mask with a bitwise or; a further layer takes one more maskOf term.
  line.lineLayer = drawline::maskOf(drawline::kDefaultLayer) |
                   drawline::maskOf(drawline::kPlayerLayer);
  return prefab;
}

// The last argument of makePanel makes the panel inactive. A caller that wants it seen from the
// start has to switch it on, as buildUi does for Loading.
GameObject& fullScreenPanel(GameObject& canvas, std::string name, Color dim) {
  GameObject& panel = makePanel(canvas, std::move(name), {0, 0}, engine::kReferenceScreenSize, false);
  style::addImage(panel, dim);
  return panel;
}

// Returns the window, not the panel, so callers place buttons relative to the window's centre. The
// header is flush with the top edge: the window reaches 620 / 2 = 310 up, and the strip, 120 high
// around 250, ends at 310 too.
GameObject& windowOn(GameObject& panel, std::string title, Color header) {
  GameObject& window = makePanel(panel, "Window", {0, 40}, {900, 620});
  style::addImage(window, palette::kWindow);
  GameObject& strip = makePanel(window, "Header", {0, 250}, {900, 120});
  style::addImage(strip, header);
  style::text(strip, "Title", std::move(title), {0, 0}, {860, 110}, 64);
  return window;
}

// Panels are made in drawing order, later ones over earlier ones. Buttons name the controller's
// operations as strings, so the compiler does not notice when an operation is renamed on one side
// alone.
void buildUi(engine::Scene& scene, drawline::Drawline_GamePlay& controller,
             const std::string& title) {
  GameObject& canvas = makeCanvas(scene, "Canvas");
  // Along the top, clear of the banner at the bottom and of the drawing area.
  GameObject& hud = makePanel(canvas, "Hud", {0, 470}, {1920, 140});
  style::button(hud, "Pause", "II", {-860, 0}, {120, 110}, controller, "Pause", palette::kSide)
      .cancel = true;
  GameObject& levelTag = makePanel(hud, "LevelTag", {0, 10}, {420, 90});
  style::addImage(levelTag, palette::kBar);
  controller.UI.levelText = style::text(levelTag, "Level", "LEVEL", {0, 0}, {400, 80}, 52);
  // Hangs below the HUD strip: 88 under the strip's centre at 470 is 382 on the canvas, so the bar
  // spans 354 to 410.
  GameObject& hint = makePanel(hud, "HintBar", {0, -88}, {1240, 56});
  style::addImage(hint, {0, 0, 0, 0.35f}, false);
  const std::string advice = "draw a line to get the car to the flag";
  // With a title "Hills" the hint reads "Hills: draw a line to ..."; without one the small d is
  // swapped for a capital, giving "Draw a line to ...".
  style::text(hint, "Hint", title.empty() ? "D" + advice.substr(1) : title + ": " + advice,
              {0, 0}, {1220, 50}, 34);

  GameObject& hand = makePanel(canvas, "HandPointer", {-200, -100}, {90, 90}, false);
  style::addImage(hand, {1, 1, 1, 0.85f}, false);
  controller.UI.handPointer = hand;

  GameObject& pause = fullScreenPanel(canvas, "PausePanel", palette::kDimmer);
  GameObject& pauseWindow = windowOn(pause, "PAUSED", palette::kHeader);
  style::button(pauseWindow, "Resume", "RESUME", {0, 90}, {520, 110}, controller, "Resume",
                palette::kGood)
      .cancel = true;
  style::button(pauseWindow, "Restart", "RESTART", {0, -40}, {520, 110}, controller, "Restart",
                palette::kSide);
  style::button(pauseWindow, "MainMenu", "MAIN MENU", {0, -170}, {520, 110}, controller,
                "MainMenu", palette::kOption);
  controller.UI.pausePanel = pause;

  GameObject& complete = fullScreenPanel(canvas, "CompletePanel", palette::kDimmer);
  GameObject& completeWindow = windowOn(complete, "LEVEL COMPLETE", palette::kGood);
  controller.UI.coinsText =
      style::text(completeWindow, "Coins", "+0", {0, 110}, {700, 110}, 80, palette::kCoin);
  style::button(completeWindow, "Next", "NEXT", {0, -30}, {520, 110}, controller, "Next",
                palette::kPlay);
  style::button(completeWindow, "Restart", "RESTART", {-140, -170}, {260, 100}, controller,
                "Restart", palette::kSide);
  style::button(completeWindow, "MainMenu", "MENU", {140, -170}, {260, 100}, controller,
                "MainMenu", palette::kOption);
  controller.UI.completePanel = complete;

  GameObject& failed = fullScreenPanel(canvas, "FailedPanel", palette::kDimmer);
  GameObject& failedWindow = windowOn(failed, "LEVEL FAILED", palette::kClose);
  style::text(failedWindow, "Message", "Try another line", {0, 110}, {800, 80}, 48,
              palette::kSubtle);
  style::button(failedWindow, "Restart", "RETRY", {0, -30}, {520, 110}, controller, "Restart",
                palette::kPlay);
  style::button(failedWindow, "MainMenu", "MAIN MENU", {0, -170}, {520, 100}, controller,
                "MainMenu", palette::kOption);
  controller.UI.failedPanel = failed;

  GameObject& countdown = fullScreenPanel(canvas, "Countdown", palette::kDimmer);
  GameObject& countdownWindow = windowOn(countdown, "DOUBLE REWARD", palette::kVideo);
  style::text(countdownWindow, "Message", "A short video doubles your coins in", {0, 110},
              {860, 70}, 40, palette::kSubtle);
  controller.CountdownText =
      style::text(countdownWindow, "Digits", "03", {0, -20}, {300, 160}, 130, palette::kGold);
  style::button(countdownWindow, "Skip", "NO, THANKS", {0, -200}, {420, 90}, controller,
                "SkipDoubleReward", palette::kOption)
      .cancel = true;
  controller.CountdownForRewardedInterAd = countdown;

  GameObject& success = fullScreenPanel(canvas, "SuccessPopUp", palette::kDimmer);
  GameObject& successWindow = windowOn(success, "COINS DOUBLED", palette::kGood);
  style::text(successWindow, "Message", "Thanks for watching!", {0, 100}, {800, 80}, 48);
  style::button(successWindow, "Continue", "CONTINUE", {0, -40}, {520, 110}, controller,
                "ContinueRegular", palette::kPlay);
  style::button(successWindow, "Close", "CLOSE", {0, -170}, {360, 90}, controller,
                "CloseSuccessPanel", palette::kOption);
  controller.rewardedInterSuccessPopUp = success;

  GameObject& loading = fullScreenPanel(canvas, "Loading", {0.08f, 0.10f, 0.14f, 1});
  style::text(loading, "Title", "DRAW LINE", {0, 120}, {1200, 160}, 110, palette::kMark);
  style::text(loading, "Message", "Loading...", {0, -20}, {800, 70}, 44, palette::kSubtle);
  GameObject& bar = makePanel(loading, "FillBar", {0, -120}, {900, 36});
  style::addImage(bar, palette::kBarBack);
  auto& slider = bar.addComponent<engine::Slider>();
  // The bar displays progress; the player must not be able to drag it.
  slider.interactable = false;
  controller.UI.loading = loading;
  controller.UI.fillbar = slider;
  // fullScreenPanel made it inactive like the others, but this one has to cover the scene from the
  // first frame. As the last panel made, it lies over the rest.
  loading.setActive(true);
}

}  // namespace

// All levels are read here, in one go, so building the scene later needs no files.
DrawLineContent loadDrawLineContent(const std::filesystem::path& assets) {
  return {loadDrawLineLevels(assets / "drawline" / "levels")};
}

void buildDrawLineScene(engine::Scene& scene, const DrawLineContent& content) {
  engine::Engine& engine = scene.engine();
  engine.physics2d().setGravity({0, -9.81f});
  // Nothing here moves more than its own thickness in a step (the car does at
  // most 0.2 units, the line is 0.2 thick, wheels 0.6): no continuous collision.
  engine.physics2d().setContinuousCollision(false);
  engine.renderSettings().skyTop = {0.42f, 0.70f, 0.95f, 1};
  engine.renderSettings().skyHorizon = {0.85f, 0.93f, 0.98f, 1};
  // The level the controller will show; the car waits at its start.
  const int shown = game::GameManager::Instance().currentDrawLineLevel;
  // Numbers count from 1 and the list from 0, so level 18 is entry 17. With 30 levels, 0 or 31
  // gives null: the car then starts at x 0 and the hint has no title.
  const DrawLineLevelSpec* level =
      shown >= 1 && shown <= static_cast<int>(content.levels.size()) ? &content.levels[shown - 1]
                                                                     : nullptr;
  const Vec2 start = level ? level->car : Vec2{0, kCarRideHeight};

  GameObject& cameraObject = scene.createObject("Main Camera");
  const float halfWidth = kViewWidth / 2;
  // Puts the car 30 % across from the first frame. For a car at x 0 the camera stands at 0.2 *
  // 19.2 = 3.84, the left edge of the view is 3.84 - 9.6 = -5.76, and 5.76 / 19.2 = 0.3.
  cameraObject.transform().setPosition(
      {start.x + (0.5f - kCarInView.x) * 2 * halfWidth, start.y, -10});
  auto& camera = cameraObject.addComponent<engine::Camera>();
  camera.orthographic = true;
  camera.orthographicSize = 5.4f;
  camera.nearClipPlane = 0.1f;
  camera.farClipPlane = 100;
  cameraObject.addComponent<drawline::CameraManager>();
  // The same fractions as in the starting position above, so the follow camera has no jump to make
  // when it takes over.
  cameraObject.addComponent<drawline::SmoothFollow2D>().position = kCarInView;

  GameObject& gameplay = scene.createObject("GamePlay");
  auto& controller = gameplay.addComponent<drawline::Drawline_GamePlay>();
  auto& oneShots = gameplay.addComponent<engine::AudioSource>();
  controller.Sfx.audioSource = oneShots;
  controller.Sfx.marker = clip("marker letter", 0.12);
  controller.Sfx.confeti = clip("confeti checkpoint", 0.8);
  controller.Sfx.Win = clip("Win levelcomplete", 2);
  controller.Sfx.failed = clip("failed levelfailed", 1.5);
  GameObject& music = scene.createObject("BGSound");
  auto& tune = music.addComponent<engine::AudioSource>();
  tune.clip = clip("drawline_music", 30);
  tune.loop = true;
  tune.playOnAwake = true;
  tune.volume = 0.5f;
  controller.Sfx.BGSound = music;

  GameObject& playerCar = scene.createObject("PlayerCar");
  drawline::CarController& car =
      buildDrawLineCar(playerCar, "Car", start, {0.85f, 0.18f, 0.15f, 1});
  playerCar.setActive(false);
  controller.playerCar = playerCar;

  GameObject& externalCar = scene.createObject("ExternalCar");
  const int secondCarLevel = 18;
  // The size is tested before the entry is read, so a shorter list is never indexed past its end.
  // Without a second car in that level, the car is parked 3 units left of the start.
  const Vec2 parked = static_cast<int>(content.levels.size()) >= secondCarLevel &&
                              content.levels[secondCarLevel - 1].hasSecondCar
                          ? content.levels[secondCarLevel - 1].secondCar
                          : start - Vec2{3, 0};
  drawline::CarController& external =
      buildDrawLineCar(externalCar, "Car", parked, {0.15f, 0.45f, 0.85f, 1});
  externalCar.setActive(false);
  controller.externalCar = externalCar;

  GameObject& levels = scene.createObject("Levels");
  // One slot more than there are levels, so the index is the level number itself: 30 levels give
  // slots 0 to 30, and slot 0 stays empty.
  controller.Levels.assign(content.levels.size() + 1, {});
  drawline::CarController* bothCarsSecond = nullptr;
  for (std::size_t i = 0; i < content.levels.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    GameObject& holder = levels.createChild("Level" + std::to_string(number));
    buildDrawLineCourse(holder, content.levels[i]);
    // This car is a child of the level's holder, so it is shown and hidden with the level.
    // bothCarsSecond stays null when the level is absent or names no second car.
    if (number == drawline::LinesDrawer::kBothCarsLevel && content.levels[i].hasSecondCar) {
      bothCarsSecond = &buildDrawLineCar(holder, "SecondCar", content.levels[i].secondCar,
                                         {0.15f, 0.45f, 0.85f, 1});
    }
    holder.setActive(false);
    controller.Levels[number] = holder;
  }

  GameObject& drawerObject = scene.createObject("LinesDrawer");
  auto& drawer = drawerObject.addComponent<drawline::LinesDrawer>();
  drawer.carController = car;
  // The drawer takes one second car: the one inside the both-cars level if it was built, otherwise
  // the one under ExternalCar.
  drawer.externalCarController = bothCarsSecond ? *bothCarsSecond : external;
  drawer.gamePlay = controller;
  drawer.linePrefab = makeLineTemplate();
  // The player's layer is in the mask along with the no-draw one, so a stroke can't be drawn over
  // a car either.
  drawer.cantDrawOverLayer = drawline::maskOf(drawline::kDontDrawLineLayer) |
                             drawline::maskOf(drawline::kPlayerLayer);
  drawer.lineColor = {0.12f, 0.12f, 0.14f, 1};
  drawer.linePointsMinDistance = kPointSpacing;
  drawer.lineWidth = kLineWidth;
  controller.linesDrawer = drawer;

  // Needs the finished controller, since it binds buttons to it and fills its UI fields.
  buildUi(scene, controller, level ? level->title : std::string());
}

}  // namespace content
