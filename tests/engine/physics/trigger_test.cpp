/*
 * Checks how trigger volumes report overlaps in the 3D physics, and how the layer matrix decides
 * which colliders meet. Each test builds its own Engine, places a few boxes, and attaches
 * PlayerVolume or ContactRecorder to the objects whose callbacks it wants to see. Moving a
 * transform or switching a component changes nothing in the counters by itself: the tests then run
 * one or more fixed steps, and the enters and exits found there reach the listeners. Expected
 * values are therefore read after a step. Many tests run extra steps as well, to show that a
 * lasting overlap is not reported twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/physics_support.h"
#include "engine/test_support.h"

namespace engine {
namespace {

using test::ContactRecorder;
using test::countOf;
using test::makeBox;
using test::makeTrigger;
using test::steps;

// A kinematic "Player" box that test code drives by its transform.
GameObject& makePlayer(Engine& engine, Vec3 position) {
  // The last two arguments are mass 1 and kinematic, so gravity leaves the box where the test puts
  // its transform.
  GameObject& player = makeBox(engine, "Player", position, Vec3::one(), 1, true);
  player.setTag("Player");
  return player;
}

// Counts the entries of a collider tagged "Player", as a level trigger would.
class PlayerVolume : public Behaviour<PlayerVolume> {
 public:
  // Counted for colliders tagged "Player" only, whereas lastTag, lastBody and foundOnParents are
  // overwritten by any collider that enters.
  int entries = 0;
  int exits = 0;
  std::string lastTag;
  // The two pointers are borrowed from the scene and stay null until something enters.
  Rigidbody* lastBody = nullptr;
  ContactRecorder* foundOnParents = nullptr;
  // Optional reaction of a single test, run inside the callback after the entry has been counted.
  std::function<void(Collider&)> onEnter;
  void onTriggerEnter(Collider& other) override {
    lastTag = other.tag();
    lastBody = other.attachedRigidbody();
    foundOnParents = other.getComponentInParent<ContactRecorder>();
    // The details above are stored before this filter, so a test can still see what came in when
    // the tag does not match.
    if (!other.compareTag("Player")) return;
    ++entries;
    if (onEnter) onEnter(other);
  }
  void onTriggerExit(Collider& other) override {
    if (other.compareTag("Player")) ++exits;
  }
};

// Drives the player through the volume and compares the counters with a small model of the overlap
// after every single step, so a late, early or repeated callback fails at the x where it happens.
TEST(TriggerTest, APlayerColliderEntersOncePerEntryAndExitsOnLeaving) {
  Engine engine;
  GameObject& volume = makeTrigger(engine, "Water", {0, 0, 0}, {4, 2, 4});
  auto& counter = volume.addComponent<PlayerVolume>();
  GameObject& player = makePlayer(engine, {-6, 0, 0});
  // Through the volume and out, twice, half a metre a step. The boxes overlap
  // while |x| < 2.5 (half sizes 2 and 0.5).
  int expectedEntries = 0, expectedExits = 0;
  // Kept across both passes. Each pass ends outside at x = 6.25, so the jump back to -6.25 crosses
  // the volume without any sampled position inside it and must add neither an entry nor an exit.
  bool wasInside = false;
  for (int pass = 1; pass <= 2; ++pass) {
    // The samples are exact binary fractions and miss the boundary: -2.75 is outside, -2.25 is
    // inside, and no step lands on 2.5, where touching faces would make the answer doubtful.
    for (float x = -6.25f; x <= 6.25f; x += 0.5f) {
      player.transform().setPosition({x, 0, 0});
      steps(engine, 1);
      const bool inside = std::fabs(x) < 2.5f;
      if (inside && !wasInside) ++expectedEntries;
      if (!inside && wasInside) ++expectedExits;
      wasInside = inside;
      EXPECT_EQ(counter.entries, expectedEntries) << "x " << x;
      EXPECT_EQ(counter.exits, expectedExits) << "x " << x;
    }
  }
  EXPECT_EQ(counter.entries, 2);
  EXPECT_EQ(counter.exits, 2);
}

// One overlap has three listeners: the volume, the child that holds the collider, and the root
// that holds the body. Each must hear of it once, under the name of the object that owns the
// opposite collider, so the coin reads "Body" and not "Jeep".
TEST(TriggerTest, BothSidesAndTheRigidBodysObjectHearOfTheOtherCollider) {
  Engine engine;
  GameObject& volume = makeTrigger(engine, "Coin", {0, 0, 0}, {2, 2, 2});
  auto& coinSide = volume.addComponent<ContactRecorder>();
  auto& counter = volume.addComponent<PlayerVolume>();
  // A vehicle: the body on the root, the collider tagged "Player" on a child.
  GameObject& vehicle = engine.createObject("Jeep");
  vehicle.transform().setPosition({0, 0, -5});
  auto& body = vehicle.addComponent<Rigidbody>();
  body.setKinematic(true);
  auto& vehicleSide = vehicle.addComponent<ContactRecorder>();
  GameObject& shell = vehicle.createChild("Body");
  shell.setTag("Player");
  auto& shellSide = shell.addComponent<ContactRecorder>();
  shell.addComponent<BoxCollider>();
  // A step with the vehicle 5 m away comes first, so the enter below is caused by the move and not
  // by the creation of the scene.
  steps(engine, 1);

  vehicle.transform().setPosition({0, 0, 0});
  steps(engine, 1);
  EXPECT_EQ(coinSide.journal, (std::vector<std::string>{"enter:Body"}));
  EXPECT_EQ(shellSide.journal, (std::vector<std::string>{"enter:Coin"}));
  EXPECT_EQ(vehicleSide.journal, (std::vector<std::string>{"enter:Coin"}))
      << "the rigid body's object hears of its colliders' overlaps";
  EXPECT_EQ(counter.lastTag, "Player");
  EXPECT_EQ(counter.lastBody, &body);
  // The search begins at the collider's own object. Both the shell and the root carry a recorder,
  // and the shell's is found first.
  EXPECT_EQ(counter.foundOnParents, &shellSide) << "the nearest on the collider's parents";

  vehicle.transform().setPosition({0, 0, 5});
  steps(engine, 1);
  EXPECT_EQ(coinSide.journal, (std::vector<std::string>{"enter:Body", "exit:Body"}));
  EXPECT_EQ(vehicleSide.journal, (std::vector<std::string>{"enter:Coin", "exit:Coin"}));
}

// Runs one scene for each way an overlap can end without anybody moving away. Every case starts
// from a player at the centre of the volume, applies its change between two steps, and expects the
// exit on the next step from those sides that can still receive it.
TEST(TriggerTest, LeavingTheSimulationEndsTheOverlapWithAnExit) {
  struct Case {
    const char* name;
    // Applied between steps, so the change itself runs outside the simulation.
    std::function<void(Engine&, GameObject& volume, GameObject& player)> leave;
    bool volumeSideHears;  // the trigger's own components still run afterwards
    // The same for the player's recorder. A deactivated object does not hear its own exit, while
    // the other side does.
    bool playerSideHears;
  };
  const Case cases[] = {
      {"trigger collider disabled",
       [](Engine&, GameObject& volume, GameObject&) {
         volume.getComponent<BoxCollider>()->setEnabled(false);
       },
       true, true},
      {"trigger object deactivated",
       [](Engine&, GameObject& volume, GameObject&) { volume.setActive(false); }, false, true},
      {"trigger object destroyed",
       [](Engine& engine, GameObject& volume, GameObject&) { engine.destroy(volume); }, false,
       false},
      {"player collider disabled",
       [](Engine&, GameObject&, GameObject& player) {
         player.getComponent<BoxCollider>()->setEnabled(false);
       },
       true, true},
      {"player deactivated",
       [](Engine&, GameObject&, GameObject& player) { player.setActive(false); }, true, false},
      {"player body disabled, its collider stays as a static one",
       [](Engine&, GameObject&, GameObject& player) {
         player.getComponent<Rigidbody>()->setEnabled(false);
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    GameObject& volume = makeTrigger(engine, "Mud", {0, 0, 0}, {4, 2, 4});
    auto& volumeSide = volume.addComponent<ContactRecorder>();
    GameObject& player = makePlayer(engine, {0, 0, 0});
    auto& playerSide = player.addComponent<ContactRecorder>();
    // Two steps and still one enter: the second step must recognise the overlap as an old one.
    steps(engine, 2);
    ASSERT_EQ(volumeSide.journal, (std::vector<std::string>{"enter:Player"}));
    c.leave(engine, volume, player);
    steps(engine, 1);
    // The special cases are picked by words in their names, here "body disabled" and further down
    // "destroyed". Rewording a name in the table can therefore send a case down the wrong branch.
    const bool bodyOnly = std::string(c.name).find("body disabled") != std::string::npos;
    if (bodyOnly) {
      // Without its body the player is a static collider, and two static ones never meet.
      EXPECT_EQ(countOf(volumeSide.journal, "exit:Player"), 1);
      continue;
    }
    // A destroyed trigger's recorder is gone with it: only the player side is read.
    const bool volumeGone = std::string(c.name).find("destroyed") != std::string::npos;
    if (!volumeGone) {
      EXPECT_EQ(countOf(volumeSide.journal, "exit:Player"), c.volumeSideHears ? 1 : 0);
    }
    EXPECT_EQ(countOf(playerSide.journal, "exit:Mud"), c.playerSideHears ? 1 : 0);
    // More steps after the exit show that it is not repeated and that the overlap does not start
    // anew.
    steps(engine, 3);
    if (!volumeGone) {
      EXPECT_EQ(countOf(volumeSide.journal, "enter:Player"), 1) << "no second enter";
    }
    EXPECT_EQ(countOf(playerSide.journal, "exit:Mud"), c.playerSideHears ? 1 : 0) << "once";
  }
}

// Switching the collider off and on between two steps must not cancel out. The old overlap ends
// and a new one begins, so one step brings one exit and a second entry although the player never
// moved.
TEST(TriggerTest, AReenabledVolumeFiresAgainForTheVehicleInsideIt) {
  Engine engine;
  GameObject& volume = makeTrigger(engine, "CheckPoint", {0, 0, 0}, {4, 2, 4});
  auto& counter = volume.addComponent<PlayerVolume>();
  makePlayer(engine, {0, 0, 0});
  steps(engine, 1);
  auto& box = *volume.getComponent<BoxCollider>();
  box.setEnabled(false);
  box.setEnabled(true);  // re-armed in the same frame
  steps(engine, 1);
  EXPECT_EQ(counter.exits, 1);
  EXPECT_EQ(counter.entries, 2);
}

// Changing the shape is different from switching it off: the player stays at the centre and both
// edits only enlarge the box, so the overlap must carry on with no exit and no second entry.
TEST(TriggerTest, ResizingAVolumeKeepsItsOverlaps) {
  Engine engine;
  GameObject& volume = makeTrigger(engine, "Zone", {0, 0, 0}, {4, 2, 4});
  auto& counter = volume.addComponent<PlayerVolume>();
  makePlayer(engine, {0, 0, 0});
  steps(engine, 1);
  volume.getComponent<BoxCollider>()->setSize({6, 3, 6});
  volume.transform().setLocalScale({1.5f, 1, 1});
  steps(engine, 3);
  EXPECT_EQ(counter.entries, 1);
  EXPECT_EQ(counter.exits, 0);
}

// Volumes under a level object follow it: moved with their parent, moved
// under another object, and after their first parent is gone.
TEST(TriggerTest, AVolumeIsMetWhereItsParentsPutIt) {
  Engine engine;
  GameObject& level = engine.createObject("Level");
  GameObject& other = engine.createObject("Other");
  GameObject& volume = level.createChild("Coin");
  // With the level at the origin the volume stands at x = 20, far from the player. Moving the
  // level to -20 brings it to -20 + 20 = 0.
  volume.transform().setLocalPosition({20, 0, 0});
  auto& box = volume.addComponent<BoxCollider>();
  box.setSize({2, 2, 2});
  box.setTrigger(true);
  auto& counter = volume.addComponent<PlayerVolume>();
  makePlayer(engine, {0, 0, 0});
  steps(engine, 2);
  EXPECT_EQ(counter.entries, 0);

  level.transform().setPosition({-20, 0, 0});  // the volume comes to the player
  steps(engine, 1);
  EXPECT_EQ(counter.entries, 1);

  // Moved (where it is) under another object, and its first parent gone
  // before the next step.
  volume.transform().setParent(&other.transform());
  // Becomes null once the level is really gone, which is how the test proves that the volume
  // outlived its first parent.
  const Ref<GameObject> first(level);
  engine.destroy(level);
  // A frame of zero length lets the destruction finish without giving the physics any time to
  // step.
  engine.tick(0);
  ASSERT_EQ(first.get(), nullptr);
  steps(engine, 1);
  EXPECT_EQ(counter.entries, 1);
  EXPECT_EQ(counter.exits, 0);

  other.transform().setPosition({0, 0, 30});  // its new parent takes it away
  steps(engine, 1);
  EXPECT_EQ(counter.exits, 1);
  other.transform().setPosition({0, 0, 0});
  steps(engine, 1);
  EXPECT_EQ(counter.entries, 2);
}

// An overlap no component hears of is not worked out; one that goes on when
// a component that hears it arrives reaches it as an enter.
TEST(TriggerTest, AnOverlapIsWorkedOutOnlyWhileSomethingHearsOfIt) {
  Engine engine;
  GameObject& volume = makeTrigger(engine, "Zone", {0, 0, 0}, {4, 2, 4});
  makePlayer(engine, {0, 0, 0});
  steps(engine, 2);
  // The boxes do overlap here, but neither object has a component that listens.
  EXPECT_EQ(engine.physics().overlapCount(), 0);

  auto& counter = volume.addComponent<PlayerVolume>();
  // A component counts as a listener through the callbacks it overrides. PlayerVolume does so, a
  // plain BoxCollider does not.
  EXPECT_TRUE(counter.hearsTriggers());
  EXPECT_FALSE(volume.getComponent<BoxCollider>()->hearsTriggers());
  steps(engine, 1);
  EXPECT_EQ(engine.physics().overlapCount(), 1);
  EXPECT_EQ(counter.entries, 1);
  steps(engine, 2);
  EXPECT_EQ(counter.entries, 1);
}

// A callback must find the world unlocked and may edit it freely. The reaction moves the player
// out, disables the volume that is reporting, destroys one body and creates another, and the steps
// that follow must run on with the changed world.
TEST(TriggerTest, CallbacksRunAfterTheStepAndMayChangeTheWorld) {
  Engine engine;
  GameObject& volume = makeTrigger(engine, "Finish", {0, 0, 0}, {2, 2, 2});
  auto& counter = volume.addComponent<PlayerVolume>();
  GameObject& player = makePlayer(engine, {0, 0, -5});
  GameObject& crate = makeBox(engine, "Crate", {20, 10, 0});
  // Starts as true so that the later check can pass only if the callback ran and saw an unlocked
  // world.
  bool lockedInside = true;
  Vec3 playerSeen;
  int spawned = 0;
  counter.onEnter = [&](Collider& other) {
    lockedInside = engine.physics().locked();
    // Read before the player is moved on, so it holds the position at which the overlap was found.
    playerSeen = other.transform().position();
    // Everything a level trigger may do at once: move the vehicle, disable
    // the volume, destroy things, make new bodies and colliders.
    other.gameObject().transform().setPosition({0, 0, 30});
    volume.getComponent<BoxCollider>()->setEnabled(false);
    engine.destroy(crate);
    GameObject& stone = makeBox(engine, "Stone", {0, 5, 30});
    // A second collider on the same body: the stone is solid and trigger at once.
    stone.addComponent<BoxCollider>().setTrigger(true);
    ++spawned;
  };
  steps(engine, 1);
  player.transform().setPosition({0, 0, 0});
  steps(engine, 1);
  ASSERT_EQ(counter.entries, 1);
  EXPECT_FALSE(lockedInside);
  EXPECT_TRUE(nearlyEqual(playerSeen, {0, 0, 0}));
  // Enough steps to expose a lost or repeated effect: the player must stay at z = 30, the disabled
  // volume must stay quiet, and the stone must have started to fall.
  steps(engine, 20);
  EXPECT_EQ(spawned, 1);
  EXPECT_EQ(counter.entries, 1);
  EXPECT_NEAR(player.transform().position().z, 30, 1e-4f);
  EXPECT_EQ(engine.find("Crate"), nullptr);
  GameObject* stone = engine.find("Stone");
  ASSERT_NE(stone, nullptr);
  EXPECT_LT(stone->transform().position().y, 5) << "the new body falls";
}

// Covers which kinds of collider may pair up. At first the vehicle is 20 m away, so what overlaps
// is the static patch with the static rock, and the wheels with their own body. Neither pair may
// report.
TEST(TriggerTest, TwoStaticCollidersNeverMeetButABodysTriggerMeetsAStaticOne) {
  Engine engine;
  GameObject& patch = makeTrigger(engine, "MudPatch", {0, 0, 0}, {6, 2, 6});
  auto& patchSide = patch.addComponent<ContactRecorder>();
  GameObject& rock = engine.createObject("Rock");  // static and solid, inside the patch
  rock.addComponent<BoxCollider>();
  GameObject& vehicle = makeBox(engine, "Jeep", {0, 0, -20}, Vec3::one(), 1, true);
  GameObject& wheels = vehicle.createChild("Wheels");
  wheels.setTag("MudTrigger");
  auto& mud = wheels.addComponent<BoxCollider>();
  mud.setTrigger(true);
  mud.setSize({2, 0.5f, 3});
  auto& wheelSide = wheels.addComponent<ContactRecorder>();
  steps(engine, 3);
  EXPECT_TRUE(patchSide.journal.empty()) << "static with static, and the body's own trigger";
  EXPECT_TRUE(wheelSide.journal.empty()) << "a body's trigger does not meet its own body";
  vehicle.transform().setPosition({0, 0, 0});
  steps(engine, 1);
  // Entries are counted by name instead of comparing the whole journal, because several overlaps
  // begin in the same step and their order is not part of the rule.
  EXPECT_EQ(countOf(patchSide.journal, "enter:Wheels"), 1) << "trigger meets trigger";
  EXPECT_EQ(countOf(patchSide.journal, "enter:Jeep"), 1);
  EXPECT_EQ(countOf(wheelSide.journal, "enter:MudPatch"), 1);
  EXPECT_EQ(countOf(wheelSide.journal, "enter:Rock"), 1) << "a body's trigger meets static solids";
  // The collider sits on a child without a body of its own and belongs to the one on its parent.
  EXPECT_EQ(mud.attachedRigidbody(), vehicle.getComponent<Rigidbody>());
}

// Overlaps belong to single colliders, not to whole bodies. The gate reaches z = 1, the cab's box
// starts at 2.5, and the trailer stands at 3 - 3 = 0, so only the trailer is inside.
TEST(TriggerTest, OnlyTheBodysColliderThatOverlapsIsReported) {
  Engine engine;
  GameObject& volume = makeTrigger(engine, "Gate", {0, 0, 0}, {2, 2, 2});
  auto& side = volume.addComponent<ContactRecorder>();
  // One body, two solid colliders 6 m apart; the gate meets the rear one only.
  GameObject& truck = makeBox(engine, "Cab", {0, 0, 3}, Vec3::one(), 1, true);
  GameObject& trailer = truck.createChild("Trailer");
  trailer.transform().setLocalPosition({0, 0, -3});
  trailer.addComponent<BoxCollider>();
  steps(engine, 1);
  EXPECT_EQ(side.journal, (std::vector<std::string>{"enter:Trailer"}));
  truck.transform().setPosition({0, 0, 0});  // now the cab is in the gate, the trailer out
  steps(engine, 1);
  // Both changes happen in one step, and the exit is expected ahead of the enter.
  EXPECT_EQ(side.journal, (std::vector<std::string>{"enter:Trailer", "exit:Trailer", "enter:Cab"}));
  EXPECT_EQ(trailer.getComponent<BoxCollider>()->attachedRigidbody(),
            truck.getComponent<Rigidbody>());
}

TEST(TriggerTest, ADynamicBodyFallingThroughAVolumeEntersAndLeaves) {
  Engine engine;
  GameObject& volume = makeTrigger(engine, "Cloud", {0, 5, 0}, {4, 1, 4});
  auto& side = volume.addComponent<ContactRecorder>();
  makeBox(engine, "Crate", {0, 10, 0});
  steps(engine, 100);
  EXPECT_EQ(side.journal, (std::vector<std::string>{"enter:Crate", "exit:Crate"}));
}


// The layer matrix: a pair of layers told apart neither overlaps nor touches,
// in Bullet's world (a static solid) and in the trigger tree (a static
// volume) alike; an overlap they had ends, and joining them again brings it back.
TEST(LayerMatrixTest, LayersToldApartNeitherOverlapNorTouch) {
  // Three distinct layers, so that each pair can be switched without touching the others. The
  // vehicle itself stays on the layer it was created with.
  constexpr int kWheels = 16, kGround = 17, kPatches = 18;
  Engine engine;
  GameObject& patch = makeTrigger(engine, "MudPatch", {0, 0, 0}, {6, 2, 6});
  patch.setLayer(kPatches);
  GameObject& rock = engine.createObject("Rock");
  rock.setLayer(kGround);
  rock.addComponent<BoxCollider>();
  GameObject& vehicle = makeBox(engine, "Jeep", {0, 0, 0}, Vec3::one(), 1, true);
  GameObject& wheels = vehicle.createChild("Wheels");
  wheels.setLayer(kWheels);
  auto& mud = wheels.addComponent<BoxCollider>();
  mud.setTrigger(true);
  mud.setSize({2, 0.5f, 3});
  auto& wheelSide = wheels.addComponent<ContactRecorder>();
  EXPECT_TRUE(engine.physics().layersCollide(kWheels, kGround)) << "every pair meets at first";
  steps(engine, 1);
  EXPECT_EQ(countOf(wheelSide.journal, "enter:Rock"), 1);
  EXPECT_EQ(countOf(wheelSide.journal, "enter:MudPatch"), 1);

  // The wheels' layer is named second here and first in the next call. The order must not matter,
  // since a pair is one setting.
  engine.physics().setLayersCollide(kGround, kWheels, false);
  engine.physics().setLayersCollide(kWheels, kPatches, false);
  EXPECT_FALSE(engine.physics().layersCollide(kWheels, kGround)) << "both ways";
  EXPECT_TRUE(engine.physics().layersCollide(kGround, kPatches));
  // Three steps, to show one exit per pair and no new enter while the layers stay apart.
  steps(engine, 3);
  EXPECT_EQ(countOf(wheelSide.journal, "exit:Rock"), 1);
  EXPECT_EQ(countOf(wheelSide.journal, "exit:MudPatch"), 1);
  EXPECT_EQ(countOf(wheelSide.journal, "enter:Rock"), 1) << "not met while apart";

  // The pairs are joined again with their layers in the opposite order, and nothing has moved, so
  // the new enters come from the matrix alone.
  engine.physics().setLayersCollide(kWheels, kGround, true);
  engine.physics().setLayersCollide(kPatches, kWheels, true);
  steps(engine, 1);
  EXPECT_EQ(countOf(wheelSide.journal, "enter:Rock"), 2);
  EXPECT_EQ(countOf(wheelSide.journal, "enter:MudPatch"), 2);

  engine.physics().setLayersCollide(kWheels, 32, false);  // refused, logged
  // The refused call must leave the existing pairs as they were.
  EXPECT_TRUE(engine.physics().layersCollide(kWheels, kGround));
}

// Runs the same drop with the layers joined and apart, so the joined run proves that the floor
// would have held the crate. The floor's top is at y = 0.5 and half the crate is 0.5, which gives
// a resting height of 1.
TEST(LayerMatrixTest, ABodyOnALayerApartFallsThroughTheFloor) {
  for (const bool apart : {false, true}) {
    Engine engine;
    GameObject& floor = engine.createObject("Floor");
    floor.setLayer(5);
    floor.addComponent<BoxCollider>().setSize({20, 1, 20});
    GameObject& crate = makeBox(engine, "Crate", {0, 2, 0});
    crate.setLayer(6);
    // Set after both objects have their layers and before the first step, so no contact from the
    // default setting can arise.
    engine.physics().setLayersCollide(5, 6, !apart);
    steps(engine, 100);
    if (apart) {
      EXPECT_LT(crate.transform().position().y, -5) << "nothing to rest on";
    } else {
      EXPECT_NEAR(crate.transform().position().y, 1, 0.05f) << "resting on the floor";
    }
  }
}

}  // namespace
}  // namespace engine
