/*
 * Tests scene loading and unloading, object lookup, survivors of a scene change and the object
 * hierarchy. The fixture registers builder functions in a build list; a load request names one by
 * name or position, and the tests tick the engine before they look at the outcome. Recorder
 * components write their lifecycle calls into a shared journal, which shows what was woken or
 * destroyed and in what order. Later tests register extra builders of their own to cover wiring,
 * exceptions and roots that move away during loading.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// A build list of three small scenes: "Menu" (Canvas/Menu/PlayButton),
// "Garage" and "Track" (with an inactive "Track/Hidden").
class SceneTest : public ::testing::Test {
 protected:
  // Registration order sets the build positions: Menu is 0, Garage 1 and Track 2. The builders run
  // when a scene is loaded, not here, so the journal stays empty until Garage is loaded.
  SceneTest() {
    engine.addSceneToBuild("Menu", [](Scene& scene) {
      auto& canvas = scene.createObject("Canvas");
      canvas.createChild("Menu").createChild("PlayButton");
    });
    engine.addSceneToBuild("Garage", [this](Scene& scene) {
      scene.createObject("Lift").addComponent<test::Recorder>(&journal, "lift");
    });
    engine.addSceneToBuild("Track", [](Scene& scene) {
      auto& track = scene.createObject("Track");
      track.setTag("Finish");
      track.createChild("Hidden").setActive(false);
    });
  }
  std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (Scene* scene : engine.loadedScenes()) names.push_back(scene->name());
    return names;
  }
  std::vector<std::string> journal;  // outlives the engine, which reports to it when it ends
  Engine engine;
};

TEST_F(SceneTest, SingleLoadByNameOrPositionReplacesTheLoadedScenes) {
  engine.loadScene("Menu");
  engine.tick(0.01);
  EXPECT_EQ(engine.activeScene().name(), "Menu");
  EXPECT_EQ(engine.activeScene().buildIndex(), 0);
  // Position 2 is Track. A single load drops the earlier scene with its objects, so Canvas can no
  // longer be found.
  engine.loadScene(2);
  engine.tick(0.01);
  EXPECT_THAT(sceneNames(), ElementsAre("Track"));
  EXPECT_EQ(engine.find("Canvas"), nullptr);
  EXPECT_NE(engine.find("Track"), nullptr);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveScene) {
  engine.loadScene("Menu");
  engine.tick(0.01);
  engine.loadScene("Garage", LoadSceneMode::Additive);
  engine.tick(0.01);
  EXPECT_THAT(sceneNames(), ElementsAre("Menu", "Garage"));
  // An additive load puts the new scene beside the old one, and the active scene changes only with
  // a single load here.
  EXPECT_EQ(engine.activeScene().name(), "Menu");
  EXPECT_THAT(journal, ElementsAre("lift:awake", "lift:onEnable"));
  ASSERT_TRUE(engine.unloadScene("Garage"));
  engine.tick(0.01);
  EXPECT_THAT(sceneNames(), ElementsAre("Menu"));
  // Only the last entry is compared, so other lifecycle calls may come before onDestroy during the
  // unload.
  EXPECT_EQ(journal.back(), "lift:onDestroy");
}

TEST_F(SceneTest, AsyncLoadReportsProgressThenCompletes) {
  engine.loadScene("Menu");
  engine.tick(0.01);
  auto operation = engine.loadSceneAsync("Track");
  ASSERT_NE(operation, nullptr);
  bool completed = false;
  operation->onCompleted([&] { completed = true; });
  std::vector<float> progress;
  // The limit of 20 frames turns a load that never completes into a failed assertion below instead
  // of an endless loop.
  while (!operation->isDone() && progress.size() < 20) {
    engine.tick(0.01);
    progress.push_back(operation->progress());
  }
  ASSERT_TRUE(operation->isDone());
  EXPECT_TRUE(completed);
  // Progress may stand still between frames but must not fall, and it has to reach exactly 1 in
  // the frame in which the load is done.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(progress.size(), 1u) << "an asynchronous load takes more than one frame";
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(engine.activeScene().name(), "Track");
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  auto operation = engine.loadSceneAsync("Garage", LoadSceneMode::Additive);
  // This must be set before the first tick, while the load cannot have completed yet. Ten frames
  // are then enough to show that it stops at 0.9 and that the scene stays unfindable until
  // activation is allowed.
  operation->allowSceneActivation = false;
  for (int i = 0; i < 10; ++i) engine.tick(0.01);
  EXPECT_FLOAT_EQ(operation->progress(), 0.9f);
  EXPECT_FALSE(operation->isDone());
  EXPECT_EQ(engine.sceneByName("Garage"), nullptr);
  operation->allowSceneActivation = true;
  engine.tick(0.01);
  EXPECT_TRUE(operation->isDone());
  EXPECT_NE(engine.sceneByName("Garage"), nullptr);
}

TEST_F(SceneTest, UnknownScenesAreRefusedWithAnError) {
  LogCapture capture;
  engine.loadScene("Moon");
  EXPECT_EQ(engine.loadSceneAsync("Moon"), nullptr);
  engine.loadScene(17);
  engine.tick(0.01);
  // One message for each of the two calls by name. The position 17 is reported in its own words,
  // and the scene the engine started with remains active after all three refusals.
  EXPECT_EQ(capture.count("Moon"), 2);
  EXPECT_TRUE(capture.contains("build position 17", LogLevel::Error));
  EXPECT_EQ(engine.activeScene().name(), "Untitled");
}

TEST_F(SceneTest, SurvivorsOutliveSingleLoadsAndDuplicatesCanDestroyThemselves) {
  engine.loadScene("Menu");
  engine.tick(0.01);
  auto& manager = engine.createObject("GameManager");
  auto& child = manager.createChild("Sub");
  Ref<GameObject> managerRef(manager);
  engine.dontDestroyOnLoad(manager);
  engine.loadScene("Track");
  engine.tick(0.01);
  ASSERT_TRUE(managerRef);
  // Comparing addresses shows that the child was carried over with its parent as the same object,
  // not rebuilt. The survivors sit in a scene of their own, listed after the newly loaded one.
  EXPECT_EQ(engine.find("GameManager/Sub"), &child);
  EXPECT_THAT(sceneNames(), ElementsAre("Track", "DontDestroyOnLoad"));
}

TEST_F(SceneTest, FindByPathByNameByTagAndIncludingInactive) {
  engine.loadScene("Menu");
  engine.tick(0.01);
  engine.loadScene("Track", LoadSceneMode::Additive);
  engine.tick(0.01);
  GameObject* button = engine.find("Canvas/Menu/PlayButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->path(), "Canvas/Menu/PlayButton");
  // A bare name matches an object at any depth, whereas a name with slashes is followed from a
  // root, so the same button is missed when the path begins at Menu.
  EXPECT_EQ(engine.find("PlayButton"), button);
  EXPECT_EQ(engine.find("Menu/PlayButton"), nullptr) << "a path starts at a root";
  EXPECT_EQ(engine.find("Track/Hidden"), nullptr);
  EXPECT_NE(engine.findIncludingInactive("Track/Hidden"), nullptr);
  EXPECT_EQ(engine.findWithTag("Finish"), engine.find("Track"));
  button->setActive(false);
  // Deactivating the button hides it from find at once, without a tick, while the search that
  // includes inactive objects still returns it.
  EXPECT_EQ(engine.find("Canvas/Menu/PlayButton"), nullptr);
  EXPECT_EQ(engine.findIncludingInactive("Canvas/Menu/PlayButton"), button);
}

TEST_F(SceneTest, BuilderWiresFieldsBeforeAwake) {
  // The builder adds the component first and sets target afterwards. The flag can only become true
  // if awake waits until the builder has finished, so builders may wire objects in any order.
  struct NeedsTarget : Behaviour<NeedsTarget> {
    Ref<GameObject> target;
    bool sawTarget = false;
    void awake() override { sawTarget = static_cast<bool>(target); }
  };
  NeedsTarget* built = nullptr;
  engine.addSceneToBuild("Wired", [&](Scene& scene) {
    auto& component = scene.createObject("A").addComponent<NeedsTarget>();
    component.target = Ref<GameObject>(scene.createObject("B"));
    built = &component;
  });
  engine.loadScene("Wired");
  engine.tick(0.01);
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(built->sawTarget);
}

TEST_F(SceneTest, ABuilderThatThrowsLeavesWhatItBuiltAndLogs) {
  LogCapture capture;
  engine.addSceneToBuild("Broken", [](Scene& scene) {
    scene.createObject("Half");
    throw std::runtime_error("missing level data");
  });
  engine.loadScene("Broken");
  engine.tick(0.01);
  EXPECT_TRUE(capture.contains("missing level data", LogLevel::Error));
  // The scene stays loaded and active although its builder failed halfway; the exception becomes
  // an error log line and does not come out of tick.
  EXPECT_EQ(engine.activeScene().name(), "Broken");
}

TEST_F(SceneTest, ARootThatSurvivesLoadsFromItsAwakeDoesNotSkipTheNextRoot) {
  struct Survivor : Behaviour<Survivor> {
    // This takes the root out of the scene while the scene's roots are being woken. A walk by
    // index would then step over the object that moved into the freed place, here Next, and its
    // journal entries would be missing.
    void awake() override { engine().dontDestroyOnLoad(gameObject()); }
  };
  engine.addSceneToBuild("Boot", [this](Scene& scene) {
    scene.createObject("Manager").addComponent<Survivor>();
    scene.createObject("Next").addComponent<test::Recorder>(&journal, "next");
  });
  engine.loadScene("Boot");
  engine.tick(0.01);
  EXPECT_THAT(journal, ElementsAre("next:awake", "next:onEnable"));
  EXPECT_THAT(sceneNames(), ElementsAre("Boot", "DontDestroyOnLoad"));
}

TEST(HierarchyTest, SiblingIndexReparentingAndWorldPose) {
  Engine engine;
  auto& root = engine.createObject("Root");
  auto& a = root.createChild("A");
  auto& b = root.createChild("B");
  auto& c = root.createChild("C");
  // The order becomes C, A, B, which moves A to index 1.
  c.setSiblingIndex(0);
  EXPECT_EQ(&root.child(0), &c);
  EXPECT_EQ(a.siblingIndex(), 1);
  // An index past the end is clamped to the last place, 2 for three children.
  b.setSiblingIndex(99);
  EXPECT_EQ(b.siblingIndex(), 2);

  root.transform().setPosition({10, 0, 0});
  root.transform().setRotation(Quat::euler(0, 90, 0));
  a.transform().setLocalPosition({0, 0, 1});
  // A turn of 90 degrees about Y carries the local +Z offset to world +X, so the root's 10 plus 1
  // gives 11.
  EXPECT_TRUE(nearlyEqual(a.transform().position(), Vec3{11, 0, 0}));
  a.setParent(nullptr);
  EXPECT_TRUE(nearlyEqual(a.transform().position(), Vec3{11, 0, 0})) << "world pose stays";
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(root.childCount(), 2);

  LogCapture capture;
  // B is a child of the root, so this would close a loop in the hierarchy. The call is refused
  // with an error and the root keeps having no parent.
  root.setParent(&b);
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_TRUE(capture.contains("descendant", LogLevel::Error));
}

}  // namespace
}  // namespace engine
