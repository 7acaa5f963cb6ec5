// The trigger volumes of a level, each as TriggerWork expects its kind: a
// trigger box (bottom at the object's origin), an audio source for its
// sounds, its visual part as the first child, and what the kind needs.

#include <cmath>
#include <memory>
#include <numbers>

#include "content/levels/level_palette.h"
#include "content/levels/level_parts.h"
#include "engine/animation.h"
#include "engine/audio_listener.h"
#include "engine/particles.h"
#include "engine/physics/physics.h"
#include "gameplay/player_magnet.h"
#include "gameplay/snapshot_camera.h"
#include "gameplay/trigger_work.h"

namespace content {

// Turns the trigger list of a level into scene objects under one "Triggers" root. buildTriggers
// places an object for each entry, gives it a box volume, an audio source and a TriggerWork, then
// hands it to the builder for its kind, which adds the looks and fills in the TriggerWork fields.
// The object must have its final pose before its builder runs, because some builders derive world
// positions from it. Children are made in a deliberate order, since TriggerWork looks for the
// visual part first. The sound clips come from one shared table, and bursts and cutscene views
// start hidden or disabled until play needs them.
const LevelSounds& LevelSounds::instance() {
  // The lambda runs once, on the first call, and later calls return the same table, so triggers of
  // all levels share these clips instead of making their own.
  static const LevelSounds sounds = [] {
    auto clip = [](const char* name, double seconds) {
      return std::make_shared<const engine::AudioClip>(engine::AudioClip{name, seconds});
    };
    LevelSounds s;
    s.barrierOpen = clip("BarrierOpen", 1.2);
    s.checkPoint = clip("CheckPoint", 0.8);
    s.coinsCollect = clip("CoinsCollect", 0.5);
    s.waterSplash = clip("WaterSplash", 1.5);
    s.cameraCapture = clip("CameraCapture", 0.6);
    s.landSliding = clip("LandSliding", 3.0);
    s.finish = clip("FinishParticle", 2.0);
    s.magnetCollect = clip("MagnetCollect", 0.7);
    return s;
  }();
  return sounds;
}

namespace parts {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveShape;
using engine::Quat;
using engine::Vec3;
using game::TriggerType;

namespace {

constexpr float kDegrees = 180 / std::numbers::pi_v<float>;
// Where a placed vehicle's root stands above the ground: its wheels hang
// just clear and settle onto their springs.
constexpr float kVehicleLift = 1.0f;
// Seconds the barrier's boom takes to swing up.
constexpr double kBoomSeconds = 1.0;

// A world pose for a level pose (y above the surface).
void place(GameObject& object, const LevelGround& ground, Vec3 position, float yaw) {
  object.transform().setPosition(ground.onSurface(position));
  object.transform().setRotation(Quat::euler(0, yaw, 0));
}

// An inactive group that bursts into sparks of `colors` each time it is
// shown (a pick-up, a finish): one particle system a colour, `spread` metres
// or so across.
GameObject& particles(GameObject& parent, std::string name, Vec3 at, float spread,
                      std::initializer_list<Color> colors) {
  GameObject& group = parent.createChild(std::move(name));
  group.transform().setLocalPosition(at);
  int i = 0;
  for (const Color& color : colors) {
    auto& burst =
        group.createChild("Burst" + std::to_string(i++)).addComponent<engine::ParticleSystem>();
    // With no looping and no steady emission, the single burst of 18 at time zero is all that a
    // showing gives; the group has to be hidden and shown again for another.
    burst.looping = false;
    burst.duration = 1.5;
    burst.emissionRate = 0;
    burst.bursts = {{0, 18}};
    burst.maxParticles = 64;
    burst.startLifetime = {0.7f, 1.3f};
    // Speed and emitter size both scale with `spread`: 2.5 gives 3.75 to 8.75 for the speed and a
    // radius of 0.625, so a finish bursts wider than a coin at 0.8.
    burst.startSpeed = {spread * 1.5f, spread * 3.5f};
    burst.spreadAngle = 75;
    burst.emitterRadius = spread * 0.25f;
    burst.gravityModifier = 0.6f;
    burst.drag = 1.2f;
    burst.startSize = 0.24f;
    burst.endSize = 0.1f;
    burst.startColor = color;
    // The same colour with zero alpha, so a spark fades out without shifting hue.
    burst.endColor = {color.r, color.g, color.b, 0};
  }
  // Hidden last, once every system is set up, so that nothing bursts while the level is being
  // built.
  group.setActive(false);
  return group;
}

// Two posts and a banner over the volume's width.
GameObject& arch(GameObject& parent, std::string name, float width, float height, Color posts,
                 Color banner, bool checkered) {
  GameObject& group = parent.createChild(std::move(name));
  // The posts stand just outside the volume: for a width of 9 their centres are at -4.8 and 4.8,
  // which leaves 0.15 between the edge of the volume and the inner face of a post.
  for (float x : {-width / 2 - 0.3f, width / 2 + 0.3f}) {
    look(group, "Post", PrimitiveShape::Box, {0.3f, height, 0.3f}, {x, height / 2, 0}, posts);
  }
  // The checkered look has its own two colours, so `banner` counts only for the plain one.
  if (checkered) {
    // Squares are about 0.8 wide, stretched to fill the span between the post centres exactly. A
    // width of 9 gives 11 squares of 9.6 / 11, about 0.87. The minimum of 4 keeps a narrow arch
    // checkered and the division below away from zero.
    const int squares = std::max(4, static_cast<int>(width / 0.8f));
    const float square = (width + 0.6f) / static_cast<float>(squares);
    for (int row = 0; row < 2; ++row) {
      for (int k = 0; k < squares; ++k) {
        // Two rows of 0.4 hang from the top of the posts: at height 5 their centres are at 4.8 and
        // 4.4. Adding the row to the column shifts the second row by one square, which makes the
        // pattern.
        look(group, "Square", PrimitiveShape::Box, {square, 0.4f, 0.12f},
             {-width / 2 - 0.3f + square * (static_cast<float>(k) + 0.5f),
              height - 0.2f - 0.4f * static_cast<float>(row), 0},
             (k + row) % 2 == 0 ? palette::kPaint : palette::kSignBlack);
      }
    }
  } else {
    look(group, "Banner", PrimitiveShape::Box, {width + 0.6f, 0.7f, 0.12f}, {0, height - 0.35f, 0},
         banner);
  }
  return group;
}

// A camera child at `worldPosition` looking at `target`.
engine::Camera& cameraAt(GameObject& parent, std::string name, Vec3 worldPosition, Vec3 target,
                         int depth) {
  GameObject& object = parent.createChild(std::move(name));
  // This is a world position, converted under the parent's pose, so the parent must already stand
  // where it will stay. The target must differ from the position, or there is no direction to look
  // in.
  object.transform().setPosition(worldPosition);
  object.transform().setRotation(Quat::lookRotation((target - worldPosition).normalized()));
  auto& camera = object.addComponent<engine::Camera>();
  camera.depth = depth;
  camera.fieldOfView = 50;
  return camera;
}

void buildBarrier(GameObject& object, game::TriggerWork& work, const TriggerSpec& spec) {
  work.BarrierOpenSound = LevelSounds::instance().barrierOpen;
  const float width = spec.size.x;
  const float armLength = width + 0.8f;
  // The boom (first child) turns about its post at the far end of the volume.
  GameObject& boom = object.createChild("Boom");
  // The post stands 0.4 outside the volume and the arm is 0.8 longer than it is wide. For a width
  // of 9 the boom runs from -4.9 to 4.9, where the rest stands.
  const Vec3 pivot{-width / 2 - 0.4f, 1.05f, spec.size.z / 2};
  boom.transform().setLocalPosition(pivot);
  // The arm's centre is half its length from the boom's origin, which puts one end on the pivot.
  // Turning the boom then swings the arm like a gate instead of spinning it about its middle.
  GameObject& arm = look(boom, "Arm", PrimitiveShape::Box, {armLength, 0.18f, 0.18f},
                         {armLength / 2, 0, 0}, palette::kFinishRed);
  // The collider is on the arm, not on the trigger object, so it swings up with the boom and
  // clears the road.
  arm.addComponent<engine::BoxCollider>().setSize({armLength, 0.18f, 0.18f});
  // Paints every second sixth of the arm, counted from its pivot end: k = 1, 3 and 5. The stripes
  // are slightly thicker than the arm so that their faces do not coincide with it.
  for (int k = 1; k < 6; k += 2) {
    look(arm, "Stripe", PrimitiveShape::Box, {armLength / 6, 0.2f, 0.2f},
         {-armLength / 2 + armLength / 6 * (static_cast<float>(k) + 0.5f), 0, 0}, palette::kPaint);
  }
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "BarrierOpen";
  // Every key repeats the pivot because a key holds a position as well as a rotation. The boom
  // covers 60 degrees in the first 0.6 s and the last 22 in 0.4 s, so it slows towards the top.
  clip->keys = {{0, pivot, Quat::identity()},
                {kBoomSeconds * 0.6, pivot, Quat::euler(0, 0, 60)},
                {kBoomSeconds, pivot, Quat::euler(0, 0, 82)}};
  auto& opening = boom.addComponent<engine::Animation>();
  opening.clip = std::move(clip);
  // The boom stays down until something plays the clip.
  opening.playAutomatically = false;
  // The post it turns on and the one it rests on.
  look(object, "Post", PrimitiveShape::Box, {0.35f, 1.3f, 0.35f}, {pivot.x, 0.65f, pivot.z},
       palette::kSteel);
  look(object, "Rest", PrimitiveShape::Box, {0.2f, 1.0f, 0.2f}, {width / 2 + 0.4f, 0.5f, pivot.z},
       palette::kSteel);
}

void buildCheckPoint(GameObject& object, game::TriggerWork& work, const TriggerSpec& spec,
                     const LevelGround& ground) {
  work.CheckPoint = LevelSounds::instance().checkPoint;
  lookOn(object, PrimitiveShape::Plane, {spec.size.x, 0, spec.size.z}, palette::kSignYellow,
         "CheckPointLine")
      .center = {0, 0.05f, 0};
  arch(object, "Arch", spec.size.x, 4.2f, palette::kCheckpointGreen, palette::kSignYellow, false);
  work.PickParticle = &particles(object, "PickParticle", {0, 1.5f, 0}, 1.5f,
                                 {palette::kSignYellow, palette::kCheckpointGreen});
  GameObject& spawn = object.createChild("SpawnPosition");
  // Without a pose of its own, the respawn point is the trigger's spot and yaw, with the trigger's
  // height replaced by the vehicle lift. The pose is set in world space, so an explicit one may
  // lie anywhere, not just near the checkpoint.
  const PoseSpec pose =
      spec.pose.value_or(PoseSpec{{spec.position.x, kVehicleLift, spec.position.z}, spec.yaw});
  place(spawn, ground, pose.position, pose.yaw);
  work.PlayerSpawnposition = &spawn;
}

void buildCCTV(GameObject& object, game::TriggerWork& work, const TriggerSpec& spec,
               const LevelGround& ground) {
  work.CameraCaptureSound = LevelSounds::instance().cameraCapture;
  object.addComponent<engine::AudioListener>().setEnabled(false);
  const Vec3 middle = object.transform().transformPoint({0, 1, 0});
  // The default stand is worked out in the volume's own axes, so it turns with the yaw. A volume 9
  // wide and 2 deep puts it 7 to the side and 9 along from the origin.
  const Vec3 beside =
      object.transform().transformPoint({spec.size.x / 2 + 2.5f, 0, spec.size.z / 2 + 8});
  // The height is set to zero because onSurface reads it as height above the surface; passing the
  // world height on would count the ground twice.
  const Vec3 stand = ground.onSurface(spec.camera.value_or(Vec3{beside.x, 0, beside.z}));
  const Vec3 lens = stand + Vec3{0, 4.2f, 0};
  // First child: the camera that takes the photo, in its housing on the pole.
  engine::Camera& snap = cameraAt(object, "SpeedCamera", lens, middle, -100);
  snap.nearClipPlane = 0.6f;  // past its own housing and lens
  auto& snapshot = snap.gameObject().addComponent<game::SnapshotCamera>();
  snapshot.snapCam = &snap;
  look(snap.gameObject(), "Housing", PrimitiveShape::Box, {0.5f, 0.4f, 0.8f}, {0, 0, 0},
       palette::kSteel);
  look(snap.gameObject(), "Lens", PrimitiveShape::Cylinder, {0.25f, 0.1f, 0.25f}, {0, 0, 0.42f},
       palette::kGlass, Quat::euler(90, 0, 0));
  // The view the screen takes over for the moment of the photo.
  engine::Camera& view = cameraAt(object, "CCTVView", lens + Vec3{0, 0.5f, 0}, middle, 10);
  view.setEnabled(false);
  work.CCTC_Cam = &view;
  GameObject& pole = object.createChild("Pole");
  pole.transform().setPosition(stand);
  lookOn(pole, PrimitiveShape::Cylinder, {0.2f, 4.2f, 0.2f}, palette::kSteel, "Pole");
}

void buildStone(GameObject& object, game::TriggerWork& work, const TriggerSpec& spec,
                const LevelGround& ground, engine::Scene& scene, std::size_t index) {
  work.LandSlidingSound = LevelSounds::instance().landSliding;
  // First child: the warning sign beside the road.
  GameObject& sign = object.createChild("FallingRocksSign");
  sign.transform().setLocalPosition({-spec.size.x / 2 - 1.2f, 0, -spec.size.z / 2});
  look(sign, "Post", PrimitiveShape::Box, {0.12f, 2.0f, 0.12f}, {0, 1.0f, 0}, palette::kSteel);
  look(sign, "Board", PrimitiveShape::Box, {1.1f, 1.0f, 0.08f}, {0, 2.2f, 0}, palette::kSignYellow,
       Quat::euler(0, 0, 45));
  // The stones hang from a scene object of their own, not from the trigger, so hiding or moving
  // the trigger leaves them alone. The index keeps the group names apart.
  GameObject& group = scene.createObject("Landslide" + std::to_string(index));
  for (std::size_t k = 0; k < spec.stones.size(); ++k) {
    GameObject& stone = group.createChild("Stone" + std::to_string(k));
    // Lifted by half its size, so the sphere touches the surface instead of being sunk into it.
    stone.transform().setPosition(ground.onSurface(spec.stones[k]) +
                                  Vec3{0, spec.stoneSize / 2, 0});
    auto& body = stone.addComponent<engine::Rigidbody>();
    // Mass grows with volume: a stone of size 1 weighs 250 and one of size 2 weighs 2000.
    body.setMass(250 * spec.stoneSize * spec.stoneSize * spec.stoneSize);
    // A kinematic body ignores gravity, which holds the stone on its slope until it is released
    // through the Stones list filled below.
    body.setKinematic(true);
    body.setAngularDrag(0.5f);
    stone.addComponent<engine::SphereCollider>().setRadius(spec.stoneSize / 2);
    auto& rock = stone.addComponent<engine::MeshRenderer>();
    rock.shape = PrimitiveShape::Sphere;
    // Just the look is squashed; the collider stays a true sphere. At size 2 the rock is drawn 2
    // by 1.7 by 2.2 around a radius of 1.
    rock.size = Vec3{1, 0.85f, 1.1f} * spec.stoneSize;
    rock.material = {"Rock", k % 2 == 0 ? palette::kRock : palette::kRockDark};
    work.Stones.emplace_back(stone);
  }
}

void buildCoins(GameObject& object, game::TriggerWork& work) {
  work.CoinsCollect = LevelSounds::instance().coinsCollect;
  // The quarter turn stands the flat cylinder on its edge. It is made before the particles so that
  // the coin is the first child.
  look(object, "Coin", PrimitiveShape::Cylinder, {1.0f, 0.15f, 1.0f}, {0, 1.2f, 0}, palette::kGold,
       Quat::euler(90, 0, 0));
  work.CoinsPickParticles =
      &particles(object, "PickParticles", {0, 1.2f, 0}, 0.8f, {palette::kGold, palette::kPaint});
  object.addComponent<game::CheckMagnet>();
}

// A coin of the open world: its look is on the volume's own object, since
// the coin stays (hidden) to come back when its group is shown again.
void buildOpenWorldCoin(GameObject& object, game::TriggerWork& work, const TriggerSpec& spec) {
  work.CoinsCollect = LevelSounds::instance().coinsCollect;
  work.CoinsToCollect = spec.coins;
  // A disc standing up, facing along the volume's yaw.
  lookOn(object, PrimitiveShape::Sphere, {1.0f, 1.0f, 0.2f}, palette::kGold, "Coin").center = {
      0, 1.2f, 0};
  work.CoinsPickParticles =
      &particles(object, "PickParticles", {0, 1.2f, 0}, 0.8f, {palette::kGold, palette::kPaint});
  object.addComponent<game::CheckMagnet>();
}

// The end point of an open-world challenge: a flag on a pole, or for a hunt
// a target animal standing in the volume.
void buildChallengeEnd(GameObject& object, game::TriggerWork& work, const TriggerSpec& spec) {
  work.FinishParticleSoundOP = LevelSounds::instance().finish;
  work.isHunt = spec.hunt;
  // Either animalProp or flag is set here, never both, in step with isHunt; code that uses them
  // has to check which one it has.
  if (spec.hunt) {
    GameObject& animal = object.createChild("Animal");
    const Color fur{0.55f, 0.36f, 0.20f, 1};
    look(animal, "Body", PrimitiveShape::Box, {0.7f, 0.8f, 1.6f}, {0, 1.1f, 0}, fur);
    look(animal, "Neck", PrimitiveShape::Box, {0.3f, 0.7f, 0.3f}, {0, 1.6f, 0.7f}, fur);
    look(animal, "Head", PrimitiveShape::Box, {0.35f, 0.35f, 0.6f}, {0, 2.0f, 0.9f}, fur);
    for (float x : {-0.25f, 0.25f}) {
      for (float z : {-0.6f, 0.6f}) {
        look(animal, "Leg", PrimitiveShape::Box, {0.15f, 0.7f, 0.15f}, {x, 0.35f, z}, fur);
      }
    }
    look(animal, "Marker", PrimitiveShape::Cylinder, {1.2f, 0.1f, 1.2f}, {0, 3.0f, 0},
         palette::kFinishRed);
    work.animalProp = &animal;
  } else {
    GameObject& flag = object.createChild("Flag");
    look(flag, "Pole", PrimitiveShape::Cylinder, {0.12f, 4.5f, 0.12f}, {0, 2.25f, 0},
         palette::kSteel);
    // The cloth is 1.4 wide and centred at 0.75, so its edge starts 0.05 from the pole's axis,
    // inside the pole, and it flies to one side.
    look(flag, "Cloth", PrimitiveShape::Box, {1.4f, 0.9f, 0.05f}, {0.75f, 3.9f, 0},
         palette::kFinishRed);
    lookOn(object, PrimitiveShape::Plane, {spec.size.x, 0, spec.size.z}, palette::kSignYellow,
           "FlagSpot")
        .center = {0, 0.05f, 0};
    work.flag = &flag;
  }
  work.FinishParticlesOP = &particles(
      object, "FinishParticles", {0, 3, 0}, 2.5f,
      {palette::kFinishRed, palette::kSignYellow, palette::kPaint, palette::kCheckpointGreen});
}

void buildFinish(GameObject& object, game::TriggerWork& work, const TriggerSpec& spec) {
  work.FinishParticleSound = LevelSounds::instance().finish;
  // The width decides the look: the practice track's road finish, 9 wide, gets a line and an arch,
  // while its parking finish, 1.5 wide, gets a flat target that leaves the bay clear.
  if (spec.size.x >= 4) {
    lookOn(object, PrimitiveShape::Plane, {spec.size.x, 0, spec.size.z}, palette::kPaint,
           "FinishLine")
        .center = {0, 0.05f, 0};
    arch(object, "FinishArch", spec.size.x, 5, palette::kFinishRed, palette::kPaint, true);
  } else {
    // A small target inside a parking bay.
    lookOn(object, PrimitiveShape::Plane, {spec.size.x, 0, spec.size.z}, palette::kCheckpointGreen,
           "Target")
        .center = {0, 0.05f, 0};
    // The target itself is drawn on the trigger object, so this tiny box serves as the visual
    // first child; without it the particle group would take that place.
    look(object, "Flag", PrimitiveShape::Box, {0.05f, 0.05f, 0.05f}, {0, 0.05f, 0},
         palette::kPaint);
  }
  work.FinishParticles = &particles(
      object, "FinishParticles", {0, 3, 0}, 2.5f,
      {palette::kFinishRed, palette::kSignYellow, palette::kPaint, palette::kCheckpointGreen});
}

void buildAttachTrolly(GameObject& object, game::TriggerWork& work, const TriggerSpec& spec,
                       const LevelGround& ground) {
  lookOn(object, PrimitiveShape::Plane, {spec.size.x, 0, spec.size.z}, palette::kSignYellow,
         "DeliveryBay")
      .center = {0, 0.05f, 0};
  arch(object, "DeliverySign", spec.size.x, 4.5f, palette::kSteel, palette::kSignYellow, false);
  GameObject& reset = object.createChild("ResetPosition");
  const PoseSpec pose =
      spec.pose.value_or(PoseSpec{{spec.position.x, kVehicleLift, spec.position.z}, spec.yaw});
  place(reset, ground, pose.position, pose.yaw);
  work.ResetPosition = &reset;
  // Read back after placing, so the camera is set from the real ground height and heading of the
  // reset point.
  const Vec3 spot = reset.transform().position();
  const Vec3 back = reset.transform().rotation() * Vec3{0, 0, -1};
  const Vec3 side = reset.transform().rotation() * Vec3{1, 0, 0};
  // At yaw 0 the default camera stands 9 to the right, 4 behind and 4 above the reset point, and
  // looks at a point 6 behind it. A camera given in the level replaces the position but keeps that
  // target.
  const Vec3 stand = spec.camera ? ground.onSurface(*spec.camera)
                                 : spot + side * 9.0f + back * 4.0f + Vec3{0, 4, 0};
  GameObject& cutscene =
      cameraAt(object, "CutsceneCamera", stand, spot + back * 6.0f, 10).gameObject();
  // The whole object is switched off, not just its camera as for the CCTV view, because
  // TriggerWork holds this one as an object.
  cutscene.setActive(false);
  work.CutsceneCamera = &cutscene;
  work.FinishParticles = &particles(object, "FinishParticles", {0, 3, 0}, 2.5f,
                                    {palette::kSignYellow, palette::kPaint});
}

void buildMagnet(GameObject& object, game::TriggerWork& work) {
  work.MagnetCollect = LevelSounds::instance().magnetCollect;
  GameObject& magnet = object.createChild("MagnetLook");
  magnet.transform().setLocalPosition({0, 1.2f, 0});
  look(magnet, "Bend", PrimitiveShape::Box, {0.9f, 0.25f, 0.25f}, {0, 0.45f, 0},
       palette::kMagnetRed);
  for (float x : {-0.35f, 0.35f}) {
    // Legs, bend and tips overlap a little, so no gaps show, and the tips are slightly wider than
    // the legs to cover their ends.
    look(magnet, "Leg", PrimitiveShape::Box, {0.25f, 0.7f, 0.25f}, {x, 0, 0}, palette::kMagnetRed);
    look(magnet, "Tip", PrimitiveShape::Box, {0.26f, 0.2f, 0.26f}, {x, -0.42f, 0}, palette::kSteel);
  }
}

void buildWaterSurface(GameObject& object, const TriggerSpec& spec, Color color,
                       const char* material) {
  // A flat sheet just above the road. The height in the spec plays no part here; it still sets how
  // tall the trigger volume is.
  lookOn(object, PrimitiveShape::Plane, {spec.size.x, 0, spec.size.z}, color, material).center = {
      0, 0.06f, 0};
}

}  // namespace

GameObject& buildTriggers(engine::Scene& scene, const LevelSpec& level, const LevelGround& ground) {
  GameObject& root = scene.createObject("Triggers");
  const LevelSounds& sounds = LevelSounds::instance();
  for (std::size_t i = 0; i < level.triggers.size(); ++i) {
    const TriggerSpec& spec = level.triggers[i];
    GameObject& object = root.createChild(std::string(toString(spec.kind)) + std::to_string(i));
    // Deep water and the catch volumes lie on the terrain, under any bridge.
    if (spec.kind == TriggerType::Water || spec.kind == TriggerType::ResetPos) {
      object.transform().setPosition(ground.onTerrain(spec.position));
      object.transform().setRotation(Quat::euler(0, spec.yaw, 0));
    } else {
      place(object, ground, spec.position, spec.yaw);
    }
    auto& volume = object.addComponent<engine::BoxCollider>();
    volume.setTrigger(true);
    volume.setSize(spec.size);
    // Raising the centre by half the height puts the bottom of the box at the origin: a height of
    // 5 spans 0 to 5 above the ground.
    volume.setCenter({0, spec.size.y / 2, 0});
    object.addComponent<engine::AudioSource>();
    auto& work = object.addComponent<game::TriggerWork>();
    work.triggerType = spec.kind;
    // There is no default, so a new kind needs its own case here, or it ends up as a bare volume
    // without sounds or looks.
    switch (spec.kind) {
      case TriggerType::Barrier:
        buildBarrier(object, work, spec);
        break;
      case TriggerType::CheckPoint:
        buildCheckPoint(object, work, spec, ground);
        break;
      case TriggerType::CCTV:
        buildCCTV(object, work, spec, ground);
        break;
      case TriggerType::Stone:
        buildStone(object, work, spec, ground, scene, i);
        break;
      case TriggerType::Coins:
        buildCoins(object, work);
        break;
      case TriggerType::Finish:
        buildFinish(object, work, spec);
        break;
      case TriggerType::Water:
        work.WaterSplashSound = sounds.waterSplash;
        break;
      case TriggerType::RoadWater:
        buildWaterSurface(object, spec, palette::kShallowWater, "ShallowWater");
        break;
      case TriggerType::AttachTrolly:
        buildAttachTrolly(object, work, spec, ground);
        break;
      case TriggerType::Magnet:
        buildMagnet(object, work);
        break;
      case TriggerType::ResetPos:
        work.WaterSplashSound = sounds.waterSplash;
        break;
      case TriggerType::MudPatch:
        buildWaterSurface(object, spec, palette::kMudWet, "Mud");
        break;
      case TriggerType::CoinsStunt:
        buildOpenWorldCoin(object, work, spec);
        break;
      case TriggerType::ChallangeCompleted:
        buildChallengeEnd(object, work, spec);
        break;
    }
  }
  return root;
}

}  // namespace parts
}  // namespace content
