/*
 * Builds the garage while the gameplay scene is put together, then keeps its showroom in step with
 * the player's choice. buildGarageObjects adds the GarageHandler and GarageShowroom to one root,
 * then has the room and the canvas fill in the showroom's references and hands the handler what it
 * opens, closes and hides. Room, canvas and loading overlay start inactive. The handler's
 * selectedJeepIndex is the shared state: models and names are filled in vehicle order, and
 * GarageShowroom reads the index at each update. Buttons reach their targets by method name, so
 * those strings must match the methods.
 */
#include "content/openworld/garage_objects.h"

#include <cstddef>

#include "content/menus/menu_style.h"
#include "content/menus/showroom_vehicle.h"
#include "content/ui_builder.h"
#include "content/ui_palette.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "menus/color_customize.h"
#include "openworld/garage_car.h"
#include "openworld/objects_to_handle_when_going_to_garage.h"
#include "openworld/random_car_manager.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveShape;
using engine::Vec3;
namespace style = menu_style;

// Over the HUD (100) and the open world's canvas; the overlay over both.
constexpr int kGarageCanvasOrder = 150;
constexpr int kGarageLoadingOrder = 160;

// The manager object is made in any case. Without a GarageButton, or a parent for it, there is
// nowhere to hang the offer's button, so the function stops there and the manager gets no button,
// picture, names or sprites from here.
void buildOffer(engine::Scene& scene, game::VKT_GameController& controller,
                const std::vector<kits::VehicleDefinition>& vehicles) {
  auto& offer = scene.createObject("RandomCarManager").addComponent<game::RandomCarManager>();
  GameObject* buttons = controller.Game_Elements.GarageButton
                            ? controller.Game_Elements.GarageButton->parent()
                            : nullptr;
  if (!buttons) return;
  GameObject& button = makePanel(*buttons, "RandomCar", {-820, 0}, {250, 150}, false);
  style::addImage(button, ui::kOffer);
  button.addComponent<engine::Button>().onClick.addPersistentListener(
      engine::Ref<engine::Component>(offer), "WatchVideoToGetRandomJeep");
  // Picture and name share the centre {0, 22}. The quarter-opaque black picture is made first and
  // the name after it.
  offer.RandomJeepImage =
      &style::addImage(makePanel(button, "Picture", {0, 22}, {230, 90}), {0, 0, 0, 0.25f}, false);
  offer.RandomJeepName = &style::text(button, "Name", "", {0, 22}, {230, 60}, 34, ui::kDarkText);
  style::text(button, "Label", "Drive it (video)", {0, -46}, {230, 46}, 30, ui::kDarkText);
  offer.RandomCarButton = &button;
  // Both lists grow together, so one vehicle index fits either: entry i of JeepSprites is
  // "vehicles/" followed by entry i of JeepNames.
  for (const kits::VehicleDefinition& vehicle : vehicles) {
    offer.JeepSprites.push_back("vehicles/" + vehicle.name);
    offer.JeepNames.push_back(vehicle.name);
  }
}

// The room with its turntable of models and its camera.
GameObject& buildRoom(GameObject& garage, GarageShowroom& showroom,
                      const std::vector<kits::VehicleDefinition>& vehicles) {
  GameObject& room = garage.createChild("GarageRoom");
  room.transform().setPosition(kGarageRoomPosition);
  makeShape(room, "Floor", PrimitiveShape::Box, {40, 0.2f, 40}, {0, -0.1f, 0},
            {0.22f, 0.23f, 0.26f, 1});
  makeShape(room, "BackWall", PrimitiveShape::Box, {40, 12, 0.4f}, {0, 6, 12},
            {0.16f, 0.18f, 0.22f, 1});
  makeShape(room, "LeftWall", PrimitiveShape::Box, {0.4f, 12, 30}, {-14, 6, 0},
            {0.18f, 0.2f, 0.24f, 1});
  makeShape(room, "RightWall", PrimitiveShape::Box, {0.4f, 12, 30}, {14, 6, 0},
            {0.18f, 0.2f, 0.24f, 1});
  makeShape(room, "Ceiling", PrimitiveShape::Box, {40, 0.4f, 40}, {0, 9, 0},
            {0.12f, 0.13f, 0.16f, 1});
  for (int i = 0; i < 4; ++i) {
    // The strips sit at x = -9, -3, 3 and 9, five wide on a spacing of six. The back wall's front
    // face is at z = 12 - 0.2 = 11.8 and a strip ends at 11.7 + 0.05 = 11.75, so the two never
    // share a face and cannot flicker.
    makeShape(room, "LightStrip", PrimitiveShape::Box, {5, 0.15f, 0.1f},
              {-9.0f + 6.0f * static_cast<float>(i), 7.5f, 11.7f}, {0.95f, 0.75f, 0.3f, 1}, true);
  }
  GameObject& turntable = room.createChild("Turntable");
  makeShape(turntable, "Plate", PrimitiveShape::Cylinder, {8, 0.2f, 8}, {0, 0.1f, 0},
            {0.30f, 0.32f, 0.36f, 1});
  makeShape(turntable, "Rim", PrimitiveShape::Cylinder, {8.4f, 0.1f, 8.4f}, {0, 0.05f, 0},
            {0.98f, 0.72f, 0.12f, 1}, true);
  for (std::size_t i = 0; i < vehicles.size(); ++i) {
    // The loop index ties everything together: models[i], names[i] and the paint's currentPlayer
    // must all mean vehicle i, so an entry may not be skipped here.
    GameObject& model =
        buildShowroomVehicle(turntable, vehicles[i].name, vehicles[i], static_cast<int>(i));
    // The model's origin is at ground level under its wheels, so this height alone decides where
    // the wheels stand.
    model.transform().setLocalPosition({0, game::GarageCar::kFloorHeight, 0});
    model.addComponent<game::GarageCar>();
    // The player's paint, as the showroom and the road show it.
    auto& paint = model.addComponent<menus::ColorCustomize>();
    // The body renderer sits on the model's own root object, which is why a lookup on the model
    // finds it.
    paint.mesh = model.getComponent<menus::BodyRenderer>();
    paint.currentPlayer = static_cast<int>(i);
    paint.Defcolor = vehicles[i].bodyColor;
    model.setActive(false);
    showroom.models.emplace_back(model);
    showroom.names.push_back(vehicles[i].name);
  }
  showroom.turntable = &turntable;

  GameObject& eye = room.createChild("GarageCamera");
  eye.transform().setLocalPosition({-6.5f, 3.2f, -8});
  // From (-6.5, 3.2, -8) the direction (6.5, -2.2, 8) leads to (0, 1, 0), one metre above the
  // turntable's centre. Moving the camera means changing this direction with it.
  eye.transform().setRotation(engine::Quat::lookRotation(Vec3{6.5f, -2.2f, 8}.normalized()));
  auto& camera = eye.addComponent<engine::Camera>();
  camera.fieldOfView = 45;
  camera.farClipPlane = 120;
  camera.depth = 20;  // over the chase camera while the garage is open
  return room;
}

GameObject& buildGarageCanvas(engine::Scene& scene, game::GarageHandler& garage,
                              GarageShowroom& showroom) {
  GameObject& canvas = makeCanvas(scene, "GarageCanvas", kGarageCanvasOrder);
  GameObject& bar = makePanel(canvas, "TopBar", {0, 490}, {1920, 100});
  style::addImage(bar, ui::kBar);
  style::text(bar, "Title", "GARAGE", {-600, 0}, {600, 90}, 52);
  style::text(bar, "Hint", "Pick the vehicle to drive", {300, 0}, {1000, 70}, 34, ui::kMuted);
  // Left empty here; GarageShowroom::update writes the selected vehicle's name into it.
  showroom.nameText =
      &style::text(canvas, "VehicleName", "", {0, -180}, {900, 90}, 60, ui::kGoldText);
  style::button(canvas, "PreviousBtn", "<", {-780, 0}, {150, 150}, garage, "PreviousJeep",
                ui::kSecondary);
  style::button(canvas, "NextBtn", ">", {780, 0}, {150, 150}, garage, "NextJeep", ui::kSecondary);
  style::button(canvas, "TryBtn", "Try It (video)", {-220, -310}, {400, 120}, garage,
                "WatchVideoToTryJeep", ui::kOffer);
  style::button(canvas, "DriveBtn", "Drive", {220, -310}, {400, 120}, garage, "DisableGarage",
                ui::kPrimary)
      .cancel = true;  // Esc (the pad's Start) leaves as Drive does
  canvas.setActive(false);
  return canvas;
}

GameObject& buildLoading(engine::Scene& scene) {
  GameObject& canvas = makeCanvas(scene, "GarageLoading", kGarageLoadingOrder);
  style::addImage(canvas, ui::kLoading);
  style::text(canvas, "Text", "Loading...", {0, 0}, {800, 100}, 56);
  canvas.setActive(false);
  return canvas;
}

}  // namespace

// Polls the handler instead of being told of a change, so a new selection shows at the next
// update. Without a handler vehicle 0 counts as selected. An index outside the list hides every
// model and leaves the last name standing.
void GarageShowroom::update() {
  const game::GarageHandler* handler = garage.get();
  const int selected = handler ? handler->selectedJeepIndex : 0;
  for (std::size_t i = 0; i < models.size(); ++i) {
    if (GameObject* model = models[i].get()) model->setActive(static_cast<int>(i) == selected);
  }
  if (engine::Text* name = nameText.get();
      name && selected >= 0 && static_cast<std::size_t>(selected) < names.size()) {
    name->text = names[static_cast<std::size_t>(selected)];
  }
  if (GameObject* table = turntable.get()) {
    // At 12 degrees per second a frame of 1/60 s turns the table by 0.2 degrees, a full turn in 30
    // seconds. The step is multiplied from the left, so it turns about the world's vertical axis.
    const float step = degreesPerSecond * static_cast<float>(engine().clock().deltaTime());
    table->transform().setRotation(engine::Quat::euler(0, step, 0) * table->transform().rotation());
  }
}

// The handler and showroom components must exist before the room and canvas are built: buildRoom
// fills the showroom's lists, and buildGarageCanvas binds its buttons to the handler.
void buildGarageObjects(engine::Scene& scene, game::VKT_GameController& controller,
                        const std::vector<kits::VehicleDefinition>& vehicles) {
  buildOffer(scene, controller, vehicles);

  GameObject& root = scene.createObject("Garage");
  auto& garage = root.addComponent<game::GarageHandler>();
  auto& showroom = root.addComponent<GarageShowroom>();
  showroom.garage = &garage;
  GameObject& room = buildRoom(root, showroom, vehicles);
  room.setActive(false);
  garage.GarageObjects = {engine::Ref<GameObject>(room),
                          engine::Ref<GameObject>(buildGarageCanvas(scene, garage, showroom))};
  garage.Loading = &buildLoading(scene);
  // The drive's interface makes way for the garage's.
  for (const char* path : {"HUD", "Controls", "Buttons"}) {
    // The parts are looked up by name beside the HUD element, under its parent; one that is not
    // found is skipped. Both lists get the same objects in the same order, so whatever is hidden
    // is also brought back.
    if (GameObject* hud =
            controller.Game_Elements.hud ? controller.Game_Elements.hud->parent() : nullptr) {
      if (GameObject* part = hud->findChild(path)) {
        garage.ObjectsToDisableInOrder.emplace_back(*part);
        garage.ObjectsToEnableInOrder.emplace_back(*part);
      }
    }
  }

  // Without this button the garage still exists, but gets no button to open it and no trip
  // component.
  GameObject* garageButton = controller.Game_Elements.GarageButton.get();
  if (!garageButton) return;
  garage.openButton = &style::button(*garageButton, "Cars", "Try Cars", {240, 0}, {220, 90}, garage,
                                     "EnableGarage", ui::kSecondary)
                           .gameObject();
  auto& trip = garageButton->addComponent<game::ObjectsToHandleWhenGoingToGarage>();
  trip.RCCCanvas = controller.Controlls;
  // This copies the list as it stands, so it has to come after the loop that fills it.
  trip.alsoHidden = garage.ObjectsToDisableInOrder;
  if (kits::ChaseCamera* camera = controller.MainCamera.get())
    trip.RCCCamera = &camera->gameObject();
  if (auto* button = garageButton->getComponent<engine::Button>()) {
    style::alsoCall(*button, trip, "DisableObjectWhenGoingToGarage");
  }
}

}  // namespace content
