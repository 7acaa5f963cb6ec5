/*
 * Checks the choice of the screen's camera, the building and validation of meshes, and the
 * engine's registry of renderers, all without drawing. The tests set up objects in an Engine and
 * read back what Camera::main(), MeshData and renderRegistry() report. The registry is held
 * against findObjectsOfType(), a separate way to the same answer. Loading a scene and destroying
 * an object are each followed by one frame before the result is read.
 */
#include "engine/render.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/engine.h"
#include "engine/render2d.h"

namespace {

using engine::Camera;
using engine::Engine;
using engine::MeshData;

TEST(MainCamera, TheHighestDepthOfTheLiveCamerasFirstInHierarchyOnATie) {
  Engine game;
  EXPECT_EQ(Camera::main(game), nullptr);

  // Both cameras start with the same depth, so their order in the hierarchy decides. From here on
  // one property changes at a time.
  Camera& first = game.createObject("First").addComponent<Camera>();
  Camera& second = game.createObject("Second").addComponent<Camera>();
  EXPECT_EQ(Camera::main(game), &first) << "a tie goes to the first";
  second.depth = 2;
  EXPECT_EQ(Camera::main(game), &second);
  second.setEnabled(false);
  EXPECT_EQ(Camera::main(game), &first);
  // Enabled again first, so that in the next check the inactive object alone rules this camera
  // out.
  second.setEnabled(true);
  second.gameObject().setActive(false);
  EXPECT_EQ(Camera::main(game), &first);
  // The second camera's object is still inactive, so this leaves no camera to choose and the
  // result is null rather than a fallback.
  first.setEnabled(false);
  EXPECT_EQ(Camera::main(game), nullptr);
}

TEST(MainCamera, ACameraThatDrawsIntoATextureIsNeverTheScreensCamera) {
  Engine game;
  Camera& screen = game.createObject("Screen").addComponent<Camera>();
  Camera& photo = game.createObject("Photo").addComponent<Camera>();
  photo.depth = 5;
  EXPECT_EQ(Camera::main(game), &photo);
  // The texture takes the camera out of the choice at once. Its depth stays 5, which is why it
  // wins again as soon as the texture is reset.
  photo.targetTexture = std::make_shared<engine::RenderTexture>();
  EXPECT_EQ(Camera::main(game), &screen) << "the deeper camera draws a picture, not the screen";
  screen.setEnabled(false);
  EXPECT_EQ(Camera::main(game), nullptr) << "a picture camera does not stand in";
  photo.targetTexture.reset();
  EXPECT_EQ(Camera::main(game), &photo);
}

// Every triangle of `mesh` faces `outward` (the side it is drawn from).
void expectFacing(const MeshData& mesh, engine::Vec3 outward) {
  // The cross product of two edges points to the side from which the winding a, b, c is meant to
  // be seen, and a positive dot product puts that on the outward side. For a (0,0,0), b (0,0,1)
  // and c (1,0,0) it is (0,1,0), so the triangle faces up. A triangle without area gives 0 and
  // fails too. An empty mesh passes unchecked, so callers check the index count first.
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const engine::Vec3 a = mesh.positions[mesh.indices[i]];
    const engine::Vec3 b = mesh.positions[mesh.indices[i + 1]];
    const engine::Vec3 c = mesh.positions[mesh.indices[i + 2]];
    EXPECT_GT(engine::Vec3::dot(engine::Vec3::cross(b - a, c - a), outward), 0)
        << "triangle " << i / 3;
  }
}

TEST(MeshDataTest, QuadsAndTrianglesFaceTheirOutsideWhicheverWayTheCornersGo) {
  const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
  // The four corners of a unit square in the plane y = 0, in order around its edge. With two
  // outward directions and two corner orders, half of the quads arrive wound the wrong way, and
  // the mesh has to turn them by itself.
  const engine::Vec3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  for (engine::Vec3 outward : {engine::Vec3{0, 1, 0}, engine::Vec3{0, -1, 0}}) {
    for (bool reversed : {false, true}) {
      MeshData mesh;
      if (reversed) {
        mesh.addQuad(corners[3], corners[2], corners[1], corners[0], outward, grey);
      } else {
        mesh.addQuad(corners[0], corners[1], corners[2], corners[3], outward, grey);
      }
      // Added to the same mesh as the quad, so its indices have to count on from the positions
      // already there.
      mesh.addTriangle(corners[0], corners[1], corners[2], outward, grey);
      ASSERT_TRUE(mesh.valid());
      // Six indices for the two triangles of the quad and three for the single triangle.
      EXPECT_EQ(mesh.indices.size(), 9u);
      // Each position needs its own colour, or the mesh would not be valid.
      EXPECT_EQ(mesh.colors.size(), mesh.positions.size());
      expectFacing(mesh, outward);
    }
  }
}

TEST(MeshDataTest, QuadsWithoutAreaAddNothingAndHalfDegenerateOnesOneTriangle) {
  const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
  MeshData mesh;
  mesh.addQuad({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, grey);  // a line
  EXPECT_TRUE(mesh.indices.empty());
  // d on top of a: only a-b-c encloses area.
  mesh.addQuad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 0}, {0, 1, 0}, grey);
  // The same mesh as before: the line added nothing, so these three indices are a-b-c alone. The
  // other half, a-c-d, has collapsed because d equals a.
  EXPECT_EQ(mesh.indices.size(), 3u);
  expectFacing(mesh, {0, 1, 0});
}

TEST(MeshDataTest, ValidOnlyWhenSizesAgreeAndIndicesNamePositions) {
  // Each case gets a fresh copy of this valid triangle and makes one change, so a wrong verdict
  // points to a single rule.
  const auto triangle = [] {
    MeshData mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.indices = {0, 1, 2};
    return mesh;
  };
  const struct {
    const char* name;
    // The lambdas in the table capture nothing and so convert to plain function pointers.
    void (*change)(MeshData&);
    bool valid;
  } cases[] = {
      {"a triangle", [](MeshData&) {}, true},
      {"empty", [](MeshData& m) { m = MeshData{}; }, true},
      {"normals for each position",
       [](MeshData& m) {
         // Normals may be missing altogether, as in the first row, but once there are some their
         // number must equal the three positions.
         m.normals.assign(3, {0, 1, 0});
       },
       true},
      {"too few normals",
       [](MeshData& m) {
         m.normals.assign(2, {0, 1, 0});
       },
       false},
      {"too many colours", [](MeshData& m) { m.colors.resize(4); }, false},
      {"half a triangle", [](MeshData& m) { m.indices.pop_back(); }, false},
      {"index past the end", [](MeshData& m) { m.indices[2] = 3; }, false},
  };
  // The other rows at work: four colours do not fit three positions, two indices make no whole
  // triangle, and index 3 is one past the last position, 2. A mesh with nothing in it counts as
  // valid.
  for (const auto& c : cases) {
    MeshData mesh = triangle();
    c.change(mesh);
    EXPECT_EQ(mesh.valid(), c.valid) << c.name;
  }
}

TEST(MeshRendererTest, CopiesOfATemplatePaintOnTheirOwnAndShareTheirTriangles) {
  Engine game;
  engine::GameObject& original = game.createObject("Crate");
  auto& look = original.addComponent<engine::MeshRenderer>();
  look.material = {"Body", {1, 0, 0, 1}};
  // The mesh may be empty here, since only the identity of the pointer is compared.
  look.mesh = std::make_shared<MeshData>();
  engine::GameObject& copy = game.instantiate(original);
  auto* copied = copy.getComponent<engine::MeshRenderer>();
  ASSERT_NE(copied, nullptr);
  // The material is held by value, so painting the copy blue leaves the original red. The mesh is
  // held by a shared pointer, and both renderers must go on naming the same one.
  copied->material.color = {0, 0, 1, 1};
  EXPECT_EQ(look.material.color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(copied->material.name, "Body");
  EXPECT_EQ(copied->mesh, look.mesh);
}

}  // namespace

namespace render_registry {

using engine::GameObject;
using engine::Light;
using engine::LineRenderer;
using engine::MeshRenderer;

// The registry holds what the live scenes hold, as findObjectsOfType would
// find it with the inactive ones, whatever way the components came and went.
TEST(RenderRegistryTest, HoldsTheLiveScenesRenderersAsTheyComeAndGo) {
  Engine game;
  // Two of the renderers sit on children, so the registry has to take in whole trees and not just
  // the roots.
  game.addSceneToBuild("Track", [](engine::Scene& scene) {
    GameObject& road = scene.createObject("Road");
    road.addComponent<MeshRenderer>();
    road.createChild("Sign").addComponent<MeshRenderer>();
    road.createChild("Flag").addComponent<engine::ShapeRenderer2D>();
    scene.createObject("Sun").addComponent<Light>();
  });
  game.addSceneToBuild("Empty", [](engine::Scene&) {});
  game.loadScene("Track");
  game.runFrames(1);
  // Compares the registry with a fresh search of the scenes. The mesh renderers are compared as
  // sets, because the registry's order may differ from the hierarchy's. A set hides duplicates,
  // hence the comparison of sizes next to it. Lights and shapes are compared as lists; there is
  // one of each here, so order plays no part.
  auto matchesTheScene = [&] {
    const auto& meshes = game.renderRegistry().meshRenderers();
    const std::vector<MeshRenderer*> found = game.findObjectsOfType<MeshRenderer>(true);
    EXPECT_EQ(std::set<MeshRenderer*>(meshes.begin(), meshes.end()),
              std::set<MeshRenderer*>(found.begin(), found.end()));
    EXPECT_EQ(meshes.size(), found.size()) << "each renderer once";
    const auto& lights = game.renderRegistry().lights();
    EXPECT_EQ(std::vector<Light*>(lights.begin(), lights.end()), game.findObjectsOfType<Light>(true));
    const auto& shapes = game.renderRegistry().shapes2D();
    EXPECT_EQ(std::vector<engine::ShapeRenderer2D*>(shapes.begin(), shapes.end()),
              game.findObjectsOfType<engine::ShapeRenderer2D>(true));
  };
  matchesTheScene();
  EXPECT_EQ(game.renderRegistry().meshRenderers().size(), 2u);

  // A template and what it holds join only as copies in a scene.
  std::unique_ptr<GameObject> cone = GameObject::createTemplate("Cone");
  cone->addComponent<MeshRenderer>();
  cone->createChild("Stripe").addComponent<LineRenderer>();
  EXPECT_EQ(game.renderRegistry().meshRenderers().size(), 2u);
  EXPECT_TRUE(game.renderRegistry().lines().empty());
  GameObject& copy = game.instantiate(*cone);
  // The copy adds the cone's own renderer, 2 + 1 = 3, and its child brings the line renderer
  // along.
  EXPECT_EQ(game.renderRegistry().meshRenderers().size(), 3u);
  EXPECT_EQ(game.renderRegistry().lines().size(), 1u);
  matchesTheScene();

  // Inactive ones stay (readers check), destroyed ones leave.
  copy.setActive(false);
  EXPECT_EQ(game.renderRegistry().meshRenderers().size(), 3u);
  game.destroy(copy);
  game.runFrames(1);
  EXPECT_EQ(game.renderRegistry().meshRenderers().size(), 2u);
  EXPECT_TRUE(game.renderRegistry().lines().empty());
  // Destroys just the component. The road object and its child stay, so the sign's renderer is the
  // one left.
  game.destroy(*game.find("Road")->getComponent<MeshRenderer>());
  game.runFrames(1);
  matchesTheScene();
  EXPECT_EQ(game.renderRegistry().meshRenderers().size(), 1u);

  // A scene that goes takes its renderers with it.
  game.loadScene("Empty");
  game.runFrames(1);
  EXPECT_TRUE(game.renderRegistry().meshRenderers().empty());
  EXPECT_TRUE(game.renderRegistry().shapes2D().empty());
  EXPECT_TRUE(game.renderRegistry().lights().empty());
}

TEST(RenderRegistryTest, DrawOrderFollowsTheHierarchyNotTheJoiningOrder) {
  Engine game;
  GameObject& first = game.createObject("First");
  GameObject& second = game.createObject("Second");
  // The lights join in the order late, early, own, while the hierarchy puts them as own, late,
  // early. An answer taken from the joining order would fail the first check.
  Light& late = first.createChild("Child").addComponent<Light>();
  Light& early = second.addComponent<Light>();
  Light& own = first.addComponent<Light>();
  EXPECT_TRUE(game.drawsBefore(own, late)) << "a parent before its children";
  EXPECT_TRUE(game.drawsBefore(late, early)) << "an earlier root's tree first";
  EXPECT_FALSE(game.drawsBefore(early, late));
  // Nothing comes before itself, as a sort needs of its comparison.
  EXPECT_FALSE(game.drawsBefore(own, own));
  Light& next = first.addComponent<Light>();
  EXPECT_TRUE(game.drawsBefore(own, next)) << "an object's components in their order";
}

}  // namespace render_registry
