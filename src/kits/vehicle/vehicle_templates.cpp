/*
 * Turns the vehicle file into a list of definitions and builds from each one a template object
 * tree with physics, looks, effects and sounds. Reading starts from built-in values and replaces a
 * field only when the file's value passes its checks, so a bad field, entry or file still leaves
 * usable vehicles. The catalog takes that list, fills it up if it is short, and builds a template
 * the first time its index and mode are asked for. Later requests for the same pair get the same
 * object.
 */
#include "kits/vehicle/vehicle_templates.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/physics/physics.h"
#include "engine/render.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_file.h"
#include "kits/vehicle/vehicle_appearance.h"
#include "kits/vehicle/vehicle_audio.h"

namespace kits {

using engine::Vec3;
using Json = nlohmann::json;

namespace {

// Stream formatting drops trailing zeros, where std::to_string would print six decimals: 0.5 gives
// "0.5" and 1e7 gives "1e+07".
std::string formatNumber(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Reads one entry of the vehicle file field by field; a bad field is logged
// with the file, the entry and the field, and keeps its default.
class EntryReader {
 public:
  EntryReader(const std::string& file, int index, const Json& entry)
      : file_(file), index_(index), entry_(entry) {}

  void setName(const std::string& name) { name_ = name; }

  // Returns null for an absent field, and logs it only if it is required. A field holding JSON
  // null counts as present, so it goes on to fail the caller's type check.
  const Json* find(const char* field, bool required) {
    auto it = entry_.find(field);
    if (it == entry_.end()) {
      if (required) refuse(field, "is missing", "its default");
      return nullptr;
    }
    return &*it;
  }

  // The range is checked on the double, before it is narrowed, so a number too large for a float
  // is refused and never converted. On any refusal out keeps the value it came with, which is also
  // the one the message quotes.
  void number(const char* field, float& out, float min, float max, const char* unit,
              bool required = true) {
    const Json* value = find(field, required);
    if (!value) return;
    if (!value->is_number() || !std::isfinite(value->get<double>()) || value->get<double>() < min ||
        value->get<double>() > max) {
      refuse(field,
             "must be a number from " + formatNumber(min) + " to " + formatNumber(max) + " (" +
                 unit + ")",
             formatNumber(out));
      return;
    }
    out = value->get<float>();
  }

  // All three parts stand or fall together: with a maximum of 20, [2, 50, 4] is refused whole and
  // out keeps its old 2nd part as well as the other two.
  void vector(const char* field, Vec3& out, float min, float max, const char* unit) {
    const Json* value = find(field, true);
    if (!value) return;
    Vec3 read;
    if (!readTriple(*value, read, min, max)) {
      refuse(field,
             "must be three numbers from " + formatNumber(min) + " to " + formatNumber(max) + " (" +
                 unit + ")",
             "[" + formatNumber(out.x) + ", " + formatNumber(out.y) + ", " + formatNumber(out.z) +
                 "]");
      return;
    }
    out = read;
  }

  void color(const char* field, engine::Color& out) {
    const Json* value = find(field, true);
    if (!value) return;
    Vec3 read;
    if (!readTriple(*value, read, 0, 1)) {
      refuse(field, "must be three numbers from 0 to 1 (red, green, blue)", "its default");
      return;
    }
    // The file gives no alpha; a colour read from it is opaque.
    out = {read.x, read.y, read.z, 1};
  }

  void text(const char* field, std::string& out) {
    const Json* value = find(field, true);
    if (!value) return;
    if (!value->is_string() || value->get<std::string>().empty()) {
      refuse(field, "must be a text that is not empty", "\"" + out + "\"");
      return;
    }
    out = value->get<std::string>();
  }

  void textList(const char* field, std::vector<std::string>& out) {
    const Json* value = find(field, true);
    if (!value) return;
    // Collected in a local list first, so a bad element halfway through cannot leave out half
    // filled. One element that is empty or not a text refuses the whole list.
    std::vector<std::string> read;
    bool ok = value->is_array() && !value->empty();
    if (ok) {
      for (const Json& element : *value) {
        if (!element.is_string() || element.get<std::string>().empty()) {
          ok = false;
          break;
        }
        read.push_back(element.get<std::string>());
      }
    }
    if (!ok) {
      refuse(field, "must be a list of part names that is not empty", "[\"Body\"]");
      return;
    }
    out = std::move(read);
  }

  void driveWheels(const char* field, DriveWheels& out) {
    const Json* value = find(field, false);
    if (!value) return;
    // A value that is not a text becomes an empty string, which matches none of the names and so
    // ends in the same refusal as a misspelt one. The match is case-sensitive: "rear" is refused.
    const std::string text = value->is_string() ? value->get<std::string>() : std::string();
    if (text == "Front") {
      out = DriveWheels::Front;
    } else if (text == "Rear") {
      out = DriveWheels::Rear;
    } else if (text == "All") {
      out = DriveWheels::All;
    } else {
      refuse(field, "must be \"Front\", \"Rear\" or \"All\"", "\"All\"");
    }
  }

  // Only logs; putting a value in place is up to the caller. It is public because readEntry also
  // reports fields that are valid alone but do not fit the body. A message reads like: cars.json:
  // vehicle 2 ("Truck"): field 'mass' is missing; using its default.
  void refuse(const std::string& field, const std::string& problem, const std::string& using_) {
    engine::log::error(file_ + ": vehicle " + std::to_string(index_) +
                       (name_.empty() ? std::string() : " (\"" + name_ + "\")") + ": field '" +
                       field + "' " + problem + "; using " + using_);
  }

 private:
  // Writes out only after all three parts have passed. Whole numbers count as numbers too, so [2,
  // 1.5, 4] is accepted.
  static bool readTriple(const Json& value, Vec3& out, float min, float max) {
    if (!value.is_array() || value.size() != 3) return false;
    float parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
      if (!value[i].is_number()) return false;
      const double v = value[i].get<double>();
      if (!std::isfinite(v) || v < min || v > max) return false;
      parts[i] = static_cast<float>(v);
    }
    out = {parts[0], parts[1], parts[2]};
    return true;
  }

  // A reference, like entry_ below: the file name and the JSON entry must outlive the reader. In
  // readEntry both belong to the caller, and the reader is a local.
  const std::string& file_;
  int index_;
  const Json& entry_;
  std::string name_;
};

// Reads one vehicle over the built-in one of the same index. The order matters twice: the name
// comes first so that later messages can quote it, and the size checks at the end need bodySize,
// wheelBase and wheelTrack already read.
VehicleDefinition readEntry(const std::string& file, int index, const Json& entry) {
  VehicleDefinition d = builtInVehicle(index);
  EntryReader read(file, index, entry);
  read.text("name", d.name);
  read.setName(d.name);
  read.vector("bodySize", d.bodySize, 0.5f, 20, "metres: width, height, length");
  read.number("mass", d.mass, 100, 50000, "kg");
  read.number("maxEngineTorque", d.maxEngineTorque, 50, 20000, "N·m");
  read.number("maxspeed", d.maxspeed, 5, 400, "km/h");
  read.number("steerAngle", d.steerAngle, 5, 60, "degrees");
  read.number("highspeedsteerAngle", d.highspeedsteerAngle, 1, 60, "degrees");
  read.number("highspeedsteerAngleAtspeed", d.highspeedsteerAngleAtspeed, 1, 400, "km/h", false);
  read.driveWheels("driveWheels", d.driveWheels);
  read.number("wheelRadius", d.wheelRadius, 0.1f, 2, "metres", false);
  read.number("wheelTrack", d.wheelTrack, 0.5f, 5, "metres", false);
  read.number("wheelBase", d.wheelBase, 0.5f, 15, "metres", false);
  read.number("suspensionDistance", d.suspensionDistance, 0.02f, 1.5f, "metres", false);
  // Zero is allowed here and for the damper: createVehicleTemplate then works the value out from
  // the mass.
  read.number("suspensionSpring", d.suspensionSpring, 0, 1e7f, "N/m", false);
  read.number("suspensionDamper", d.suspensionDamper, 0, 1e6f, "N·s/m", false);
  read.number("fuelTankCapacity", d.fuelTankCapacity, 1, 1000, "litres");
  read.number("fuelConsumptionRate", d.fuelConsumptionRate, 0, 10, "litres per second");
  read.color("bodyColor", d.bodyColor);
  read.textList("paintSlots", d.paintSlots);
  // The wheels must fit under the body.
  if (d.wheelBase >= d.bodySize.z) {
    // A body 4.5 m long with a wheelBase of 5 gets 0.62 * 4.5 = 2.79 m. The check looks at the
    // final values, so it can also catch a wheelBase the file left out when the file makes the
    // body short.
    const float fitted = 0.62f * d.bodySize.z;
    read.refuse("wheelBase", "must be shorter than the body (" + formatNumber(d.bodySize.z) + " m)",
                formatNumber(fitted));
    d.wheelBase = fitted;
  }
  if (d.wheelTrack > d.bodySize.x + 0.4f) {
    // A body 1.8 m wide allows a track of up to 2.2 m; anything wider falls back to 0.85 * 1.8 =
    // 1.53 m, which puts the wheel centres inside the body's sides.
    const float fitted = 0.85f * d.bodySize.x;
    read.refuse("wheelTrack",
                "must be at most 0.4 m wider than the body (" + formatNumber(d.bodySize.x) + " m)",
                formatNumber(fitted));
    d.wheelTrack = fitted;
  }
  return d;
}

// The child is switched off before the caller adds any component to it, and it stays off in the
// template.
engine::GameObject& addInactiveChild(engine::GameObject& parent, std::string name) {
  engine::GameObject& child = parent.createChild(std::move(name));
  child.setActive(false);
  return child;
}

// The looks of the vehicle's effects. Each plays while its object is active
// (the game switches the objects on and off).
enum class Effect { WaterSpray, MudSpray, MudSplash, Sparks, Dust, Debris, NitrousFlame };

// Fills in one particle system. The width scales the emitter of the water spray, the mud spray and
// the dust; the other effects ignore it. Gravity is set to 1 up front, and a case that needs
// something else overrides it.
void addEffect(engine::GameObject& object, Effect effect, float width) {
  using engine::Color;
  auto& p = object.addComponent<engine::ParticleSystem>();
  p.gravityModifier = 1;
  switch (effect) {
    case Effect::WaterSpray:  // white water thrown up and back by the wheels
      p.emissionRate = 70;
      p.startLifetime = {0.5f, 0.9f};
      p.startSpeed = {3, 6};
      p.direction = {0, 1, -0.7f};
      p.spreadAngle = 35;
      p.emitterRadius = width * 0.45f;
      p.drag = 0.6f;
      p.startSize = 0.25f;
      p.endSize = 0.8f;
      p.startColor = {0.88f, 0.94f, 1.0f, 0.75f};
      p.endColor = {1, 1, 1, 0};
      p.maxParticles = 200;
      break;
    case Effect::MudSpray:  // brown clods flung behind
    case Effect::MudSplash:
      // The splash comes in pairs, one per rear wheel, so each has half the spray's rate (25 + 25
      // = 50) and a small fixed emitter instead of one spread across the track.
      p.emissionRate = effect == Effect::MudSpray ? 50 : 25;
      p.startLifetime = {0.5f, 1.0f};
      p.startSpeed = {2.5f, 5};
      p.direction = {0, 0.8f, -1};
      p.spreadAngle = 30;
      p.emitterRadius = effect == Effect::MudSpray ? width * 0.45f : 0.2f;
      p.startSize = 0.22f;
      p.endSize = 0.45f;
      p.startColor = {0.36f, 0.25f, 0.14f, 0.95f};
      p.endColor = {0.30f, 0.22f, 0.13f, 0};
      p.maxParticles = 150;
      break;
    case Effect::Sparks:  // a shower of hot sparks every half second
      // With no steady emission the particles come from the burst alone. The longest spark lives
      // 0.45 s, less than the 0.5 s cycle, so each shower has died out before the next one.
      p.emissionRate = 0;
      p.duration = 0.5;
      p.bursts = {{0, 24}};
      p.startLifetime = {0.2f, 0.45f};
      p.startSpeed = {4, 9};
      p.spreadAngle = 70;
      p.startSize = 0.08f;
      p.endSize = 0.03f;
      p.startColor = {1.0f, 0.85f, 0.4f, 1};
      p.endColor = {1.0f, 0.35f, 0.05f, 0};
      p.additive = true;
      p.maxParticles = 100;
      break;
    case Effect::Dust:  // a slow grey-brown puff
      p.emissionRate = 0;
      p.duration = 0.6;
      p.bursts = {{0, 10}};
      p.startLifetime = {0.6f, 1.1f};
      p.startSpeed = {0.8f, 2};
      p.spreadAngle = 80;
      p.emitterRadius = width * 0.3f;
      // Slightly negative gravity lets the dust drift upwards, while the drag below soon takes
      // away its starting speed.
      p.gravityModifier = -0.05f;
      p.drag = 1.5f;
      p.startSize = 0.5f;
      p.endSize = 1.6f;
      p.startColor = {0.55f, 0.50f, 0.43f, 0.6f};
      p.endColor = {0.60f, 0.56f, 0.50f, 0};
      p.maxParticles = 60;
      break;
    case Effect::Debris:  // dark bits knocked off
      p.emissionRate = 0;
      p.duration = 0.5;
      p.bursts = {{0, 12}};
      p.startLifetime = {0.5f, 0.9f};
      p.startSpeed = {3, 6};
      p.spreadAngle = 60;
      p.startSize = 0.12f;
      p.endSize = 0.1f;
      p.startColor = {0.18f, 0.17f, 0.16f, 1};
      p.endColor = {0.18f, 0.17f, 0.16f, 0};
      p.maxParticles = 60;
      break;
    case Effect::NitrousFlame:  // blue at the pipe, orange as it burns out
      // In local space the particles move along with the exhaust, so the flame keeps its shape at
      // speed and is not left behind on the road.
      p.simulationSpace = engine::SimulationSpace::Local;
      p.gravityModifier = 0;
      p.emissionRate = 140;
      p.startLifetime = {0.12f, 0.25f};
      p.startSpeed = {6, 9};
      p.direction = {0, 0, -1};
      p.spreadAngle = 8;
      p.emitterRadius = 0.08f;
      p.startSize = 0.32f;
      p.endSize = 0.12f;
      p.startColor = {0.35f, 0.55f, 1.0f, 0.95f};
      p.endColor = {1.0f, 0.45f, 0.08f, 0};
      p.additive = true;
      p.maxParticles = 80;
      break;
  }
}

}  // namespace

// The index goes only into the name; every other field keeps the default of VehicleDefinition. It
// is not checked against the vehicle count.
VehicleDefinition builtInVehicle(int index) {
  VehicleDefinition d;
  d.name = "Vehicle " + std::to_string(index);
  return d;
}

// Returns exactly kVehicleCount definitions whatever the file holds. The list is filled with
// built-in vehicles first and good entries then replace them by position, so each early return or
// skipped entry leaves a complete list, and a bad entry does not shift the ones after it.
std::vector<VehicleDefinition> loadVehicleDefinitions(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::vector<VehicleDefinition> definitions;
  for (int i = 0; i < VehicleCatalog::kVehicleCount; ++i) definitions.push_back(builtInVehicle(i));

  const std::optional<Json> read = engine::readJsonObjectFile(file, "using the built-in vehicles");
  if (!read) return definitions;
  const Json& json = *read;
  auto list = json.find("vehicles");
  if (list == json.end() || !list->is_array()) {
    engine::log::error(name + ": field 'vehicles' must be a list of " +
                       std::to_string(VehicleCatalog::kVehicleCount) +
                       " vehicles; using the built-in vehicles");
    return definitions;
  }
  if (list->size() > static_cast<std::size_t>(VehicleCatalog::kVehicleCount)) {
    engine::log::warning(name + ": " + std::to_string(list->size()) + " vehicles; only the first " +
                         std::to_string(VehicleCatalog::kVehicleCount) + " are used");
  }
  for (int i = 0; i < VehicleCatalog::kVehicleCount; ++i) {
    // With two vehicles in the file, 0 and 1 are read, and each index from 2 on is logged and
    // stays built-in.
    if (static_cast<std::size_t>(i) >= list->size()) {
      engine::log::error(name + ": vehicle " + std::to_string(i) +
                         " is missing; using the built-in vehicle");
      continue;
    }
    const Json& entry = (*list)[static_cast<std::size_t>(i)];
    if (!entry.is_object()) {
      engine::log::error(name + ": vehicle " + std::to_string(i) +
                         " is not an object; using the built-in vehicle");
      continue;
    }
    definitions[static_cast<std::size_t>(i)] = readEntry(name, i, entry);
  }
  return definitions;
}

// Builds the whole tree for one definition and mode. The root's origin is the middle of the body
// box, and the positions below are measured from it. The root's children are created in the
// numbered order 0 to 7, so a new child put between them would shift the index of those after it.
std::unique_ptr<engine::GameObject> createVehicleTemplate(const VehicleDefinition& d,
                                                          VehicleMode mode) {
  auto root = engine::GameObject::createTemplate(d.name);
  root->setTag("Player");
  const Vec3 size = d.bodySize;
  // In wheelY below, the radius cancels out at the tyre's lowest point: wheelY - wheelRadius =
  // -halfHeight - 0.4. With the springs fully out the body's underside is thus 0.4 m above the
  // ground for any wheel size.
  const float halfHeight = size.y * 0.5f;
  // Wheel centres with the suspension fully out: low enough that the body
  // rides about 0.3 m above the ground once the springs take the load.
  const float wheelY = d.wheelRadius - halfHeight - 0.4f;

  auto& body = root->addComponent<engine::Rigidbody>();
  body.setMass(d.mass);
  // The underside is at -0.5 * size.y, so this puts the centre of mass just above the floor of the
  // body, which makes the vehicle much harder to tip over in turns.
  body.setCenterOfMass({0, -0.45f * size.y, 0});
  body.setAngularDrag(0.2f);

  auto& controller = root->addComponent<VehicleController>();
  controller.currentMode = mode;
  controller.maxEngineTorque = d.maxEngineTorque;
  controller.maxspeed = d.maxspeed;
  controller.steerAngle = d.steerAngle;
  controller.highspeedsteerAngle = d.highspeedsteerAngle;
  controller.highspeedsteerAngleAtspeed = d.highspeedsteerAngleAtspeed;
  controller.driveWheels = d.driveWheels;
  controller.suspensionDistance = d.suspensionDistance;
  // A quarter of the mass for each of the four wheels laid out below; spring and damper are both
  // worked out per wheel.
  const float cornerMass = d.mass / 4;
  const float bounce = 2 * std::numbers::pi_v<float> * 1.6f;  // 1.6 Hz
  // A mass m on a spring swings at the angular rate w when the spring is m * w². For 1500 kg that
  // is 375 * 10.05² = about 37900 N/m. Under a gravity of 9.81 such a spring sinks 9.81 / 10.05² =
  // about 0.1 m at any mass, which turns the 0.4 m of clearance into 0.3.
  controller.suspensionSpring =
      d.suspensionSpring > 0 ? d.suspensionSpring : cornerMass * bounce * bounce;
  // 35 % of critical damping, 2 * sqrt(spring * mass): about 2640 N·s/m for the 1500 kg vehicle.
  // It uses the spring chosen just above, so a spring given in the file gets a damper to match.
  controller.suspensionDamper =
      d.suspensionDamper > 0 ? d.suspensionDamper
                             : 0.35f * 2 * std::sqrt(controller.suspensionSpring * cornerMass);
  controller.antiRoll = 0.3f * controller.suspensionSpring;
  controller.fuelTankCapacity = d.fuelTankCapacity;
  // The tank starts full; without this line it would hold the controller's own default of 60
  // litres whatever the capacity.
  controller.fuelTank = d.fuelTankCapacity;
  controller.fuelConsumptionRate = d.fuelConsumptionRate;
  auto& look = root->addComponent<VehicleAppearance>();
  look.bodyColor = d.bodyColor;
  look.bodySize = size;
  look.wheelRadius = d.wheelRadius;
  for (const std::string& slot : d.paintSlots) look.paintSlots.push_back({slot, d.bodyColor});

  // 0: the view that takes over at a level's end, behind and above.
  engine::GameObject& endView = addInactiveChild(*root, "EndView");
  // For a body 2 m high and 4.5 m long this is 3 m above the origin and 6.3 m behind it.
  endView.transform().setLocalPosition({0, size.y * 1.5f, -size.z * 1.4f});
  endView.transform().setLocalRotation(engine::Quat::euler(15, 0, 0));
  // A camera of its own: the chase camera is put away when it takes over.
  auto& endCamera = endView.addComponent<engine::Camera>();
  endCamera.fieldOfView = 60;
  endCamera.nearClipPlane = 0.3f;
  endCamera.farClipPlane = 800;

  // 1: the body.
  engine::GameObject& shell = root->createChild("Body");
  shell.setTag("Player");
  // The only solid collider in the tree. The tyres have none, because the controller finds the
  // ground with rays.
  shell.addComponent<engine::BoxCollider>().setSize(size);
  // Placeholder looks: a painted body with a darker cab on it.
  auto& bodyLook = shell.addComponent<engine::MeshRenderer>();
  // The two boxes share out the collider's height: the painted one reaches from -0.5 to 0.05 of
  // size.y and the cab from there to 0.5, so they meet without a gap.
  bodyLook.size = {size.x, size.y * 0.55f, size.z};
  bodyLook.center = {0, -size.y * 0.225f, 0};
  bodyLook.material = {"Body", d.bodyColor};
  bodyLook.castShadow = true;
  auto& cabLook = shell.createChild("Cab").addComponent<engine::MeshRenderer>();
  cabLook.size = {size.x * 0.86f, size.y * 0.45f, size.z * 0.5f};
  cabLook.center = {0, size.y * 0.275f, -size.z * 0.12f};
  cabLook.material = {"Glass", {0.16f, 0.20f, 0.26f, 1}};

  // 2: the wheels.
  engine::GameObject& wheelRoot = root->createChild("Wheels");
  // Half the track and half the base, since wheels sit on both sides of the origin: front is +z
  // and left is -x. The mud effects further down reuse both values.
  const float x = d.wheelTrack * 0.5f, z = d.wheelBase * 0.5f;
  const struct {
    const char* name;
    Vec3 position;
    bool front, left;
  } layout[] = {{"FrontLeft", {-x, wheelY, z}, true, true},
                {"FrontRight", {x, wheelY, z}, true, false},
                {"RearLeft", {-x, wheelY, -z}, false, true},
                {"RearRight", {x, wheelY, -z}, false, false}};
  for (const auto& w : layout) {
    engine::GameObject& model = wheelRoot.createChild(w.name);
    // The "Wheels" object stays at the root's origin, so this local position is also the one in
    // the vehicle's frame that the controller gets below. Moving that object would part the models
    // from their rays.
    model.transform().setLocalPosition(w.position);
    // The tyre's axle lies along x, so it rolls and steers with the model.
    engine::GameObject& tyre = model.createChild("Tyre");
    // The cylinder stands along its y axis, so the quarter turn about z lays it on its side, and
    // the 0.32 in its size becomes the tyre's width. The turn sits on a child so that the
    // controller can set the model's own rotation without undoing it.
    tyre.transform().setLocalRotation(engine::Quat::euler(0, 0, 90));
    auto& tyreLook = tyre.addComponent<engine::MeshRenderer>();
    tyreLook.shape = engine::PrimitiveShape::Cylinder;
    tyreLook.size = {2 * d.wheelRadius, 0.32f, 2 * d.wheelRadius};
    tyreLook.material = {"Tyre", {0.09f, 0.09f, 0.10f, 1}};
    // Settings and model are added in the same pass because the controller pairs them by index.
    controller.wheels.push_back({w.name, w.position, d.wheelRadius, w.front, w.left});
    controller.wheelModels.emplace_back(model);
  }

  // 3: brake lights.
  engine::GameObject& brakeLights = root->createChild("BrakeLights");
  brakeLights.transform().setLocalPosition({0, 0, -size.z * 0.5f});
  // Only the inner "Lights" object is off; its parent stays active and holds the place at the rear
  // face of the body.
  auto& lamps = addInactiveChild(brakeLights, "Lights").addComponent<engine::MeshRenderer>();
  lamps.size = {size.x * 0.9f, 0.12f, 0.05f};
  lamps.material = {"BrakeLights", {1, 0.12f, 0.08f, 1}, /*unlit=*/true};

  // 4: the trigger that mud patches react to.
  engine::GameObject& mud = root->createChild("MudTrigger");
  mud.setTag("MudTrigger");
  mud.setLayer(kMudTriggerLayer);
  mud.transform().setLocalPosition({0, wheelY, 0});
  auto& mudBox = mud.addComponent<engine::BoxCollider>();
  // As a trigger it detects overlaps without pushing anything away. The box encloses all four
  // wheels at full extension: a track of 1.6, a base of 2.6 and a radius of 0.4 give 1.8 x 0.8 x
  // 3.4 m.
  mudBox.setTrigger(true);
  mudBox.setSize({d.wheelTrack + 0.2f, 2 * d.wheelRadius, d.wheelBase + 2 * d.wheelRadius});

  // 5: effects the open world switches on.
  engine::GameObject& effects = root->createChild("Effects");
  engine::GameObject& water = addInactiveChild(effects, "WaterParticles");
  water.transform().setLocalPosition({0, wheelY, 0});
  addEffect(water, Effect::WaterSpray, d.wheelTrack);
  engine::GameObject& mudParticles = addInactiveChild(effects, "MudParticles");
  mudParticles.transform().setLocalPosition({0, wheelY, -z});
  addEffect(mudParticles, Effect::MudSpray, d.wheelTrack);
  // Placed relative to MudParticles, which is already at the rear axle, so only the sideways
  // offset to each rear wheel is left to set.
  engine::GameObject& splash0 = addInactiveChild(mudParticles, "MudSplash0");
  splash0.transform().setLocalPosition({-x, 0, 0});
  addEffect(splash0, Effect::MudSplash, d.wheelTrack);
  engine::GameObject& splash1 = addInactiveChild(mudParticles, "MudSplash1");
  splash1.transform().setLocalPosition({x, 0, 0});
  addEffect(splash1, Effect::MudSplash, d.wheelTrack);
  // The order decides the names: Hit0 is sparks, Hit1 dust and Hit2 debris.
  const Effect hits[] = {Effect::Sparks, Effect::Dust, Effect::Debris};
  for (int i = 0; i < 3; ++i) {
    addEffect(addInactiveChild(effects, "Hit" + std::to_string(i)), hits[i], size.x);
  }

  // 6: nitrous flames at the exhaust.
  engine::GameObject& nitrous = addInactiveChild(*root, "NitrousParticles");
  nitrous.transform().setLocalPosition({0, -halfHeight * 0.5f, -size.z * 0.5f});
  addEffect(nitrous, Effect::NitrousFlame, size.x);

  // 7: every sound of the vehicle.
  engine::GameObject& sounds = root->createChild("All Audio Sources");
  // One row per sound. The last column is a pointer to the VehicleAudio member that receives the
  // finished source, so the loop below can create and connect them all alike. The crash is the one
  // sound that does not loop.
  const struct {
    const char* name;
    const char* clip;
    double seconds;
    bool loop;
    engine::Ref<engine::AudioSource> VehicleAudio::*slot;
  } kSounds[] = {
      {"EngineSound", "EngineLoop", 2.0, true, &VehicleAudio::engineSound},
      {"BrakeSound", "BrakeSqueal", 1.0, true, &VehicleAudio::brakeSound},
      {"CrashSound", "CrashHit", 0.8, false, &VehicleAudio::crashSound},
      {"NitrousSound", "NitrousLoop", 1.5, true, &VehicleAudio::nitrousSound},
  };
  auto& voice = root->addComponent<VehicleAudio>();
  for (const auto& sound : kSounds) {
    auto& source = sounds.createChild(sound.name).addComponent<engine::AudioSource>();
    source.clip =
        std::make_shared<const engine::AudioClip>(engine::AudioClip{sound.clip, sound.seconds});
    source.loop = sound.loop;
    voice.*sound.slot = &source;
  }
  return root;
}

// Fills a short list up with built-in vehicles, each named after the position it lands in; a
// longer list is kept whole. This also makes sure that vehicle 0, the fallback of checkedIndex, is
// there.
VehicleCatalog::VehicleCatalog(std::vector<VehicleDefinition> definitions)
    : definitions_(std::move(definitions)) {
  while (definitions_.size() < static_cast<std::size_t>(kVehicleCount)) {
    definitions_.push_back(builtInVehicle(static_cast<int>(definitions_.size())));
  }
}

VehicleCatalog VehicleCatalog::load(const std::filesystem::path& file) {
  return VehicleCatalog(loadVehicleDefinitions(file));
}

int VehicleCatalog::checkedIndex(int index) const {
  if (index >= 0 && index < size()) return index;
  engine::log::error("vehicle index " + std::to_string(index) + " is outside 0.." +
                     std::to_string(size() - 1) + "; using vehicle 0");
  return 0;
}

const VehicleDefinition& VehicleCatalog::definition(int index) const {
  return definitions_[static_cast<std::size_t>(checkedIndex(index))];
}

// Builds on first use and keeps the result. The mode is part of the key because it is written into
// the template's controller, so the same vehicle needs one template per mode. The key uses the
// checked index, so a bad index shares vehicle 0's template and adds no entry of its own.
const engine::GameObject& VehicleCatalog::vehicleTemplate(int index, VehicleMode mode) {
  const int at = checkedIndex(index);
  auto key = std::make_pair(at, static_cast<int>(mode));
  auto& slot = templates_[key];
  if (!slot) slot = createVehicleTemplate(definitions_[static_cast<std::size_t>(at)], mode);
  return *slot;
}

}  // namespace kits
