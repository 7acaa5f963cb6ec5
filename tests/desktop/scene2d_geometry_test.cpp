#include "desktop/scene2d_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/render2d.h"

namespace desktop {
namespace {

using engine::Vec2;

class Scene2DGeometryTest : public ::testing::Test {
 protected:
  Scene2DGeometryTest() {
    engine::GameObject& eye = engine.createObject("Camera");
    eye.transform().setPosition({0, 0, -15});
    camera = &eye.addComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5.4f;
  }
  engine::ShapeRenderer2D& square(const char* name, int order, engine::Color color) {
    auto& shape = engine.createObject(name).addComponent<engine::ShapeRenderer2D>();
    shape.points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    shape.sortingOrder = order;
    shape.material->color = color;
    return shape;
  }
  engine::Engine engine;
  engine::Camera* camera = nullptr;
};

TEST_F(Scene2DGeometryTest, OnlyAnOrthographicCameraShowsTheFlatWorld) {
  EXPECT_TRUE(shows2DScene(engine));
  camera->orthographic = false;
  EXPECT_FALSE(shows2DScene(engine));
}

// Lower sorting orders first; a line strip between the course and the cars.
TEST_F(Scene2DGeometryTest, ShapesAndLinesAreLaidDownInSortingOrder) {
  square("Car", 10, {1, 0, 0, 1});
  square("Ground", 0, {0, 1, 0, 1});
  auto& line = engine.createObject("Line").addComponent<engine::LineRenderer>();
  line.positions = {{-3, 0, 0}, {3, 0, 0}};
  line.color = {0, 0, 1, 1};
  const Scene2DGeometry scene = build2DScene(engine);
  EXPECT_EQ(scene.shapes, 2);
  EXPECT_EQ(scene.lines, 1);
  EXPECT_NEAR(scene.halfView.x, 9.6f, 1e-4f);
  std::vector<char> order;  // the colours as they come, after the sky's six vertices
  for (std::size_t i = 6; i < scene.vertices.size(); i += 3) {
    const Vertex2D& v = scene.vertices[i];
    const char c = v.g == 1 ? 'g' : v.b == 1 ? 'b' : 'r';
    if (order.empty() || order.back() != c) order.push_back(c);
  }
  EXPECT_EQ(order, (std::vector<char>{'g', 'b', 'r'}));
}

// The colours of the shapes as they are laid down, after the sky's six vertices.
std::string shapeColours(const Scene2DGeometry& scene) {
  std::string order;
  for (std::size_t i = 6; i < scene.vertices.size(); i += 3) {
    const Vertex2D& v = scene.vertices[i];
    const char c = v.r == 1 ? 'r' : v.g == 1 ? 'g' : 'b';
    if (order.empty() || order.back() != c) order.push_back(c);
  }
  return order;
}

// Shapes of one sorting order are laid down in hierarchy order however they
// came: made later, moved among their siblings, or hidden and shown again;
// destroyed ones are gone.
TEST_F(Scene2DGeometryTest, ShapesOfOneOrderAreLaidDownInHierarchyOrder) {
  engine::GameObject& course = engine.createObject("Course");
  engine::GameObject& back = course.createChild("Back");
  engine::GameObject& front = course.createChild("Front");
  auto paint = [](engine::GameObject& object, engine::Color color) -> engine::ShapeRenderer2D& {
    auto& shape = object.addComponent<engine::ShapeRenderer2D>();
    shape.points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    shape.material->color = color;
    return shape;
  };
  paint(front, {0, 0, 1, 1});  // joins first, but lies after Back
  paint(back, {1, 0, 0, 1});
  EXPECT_EQ(shapeColours(build2DScene(engine)), "rb");

  front.setSiblingIndex(0);
  EXPECT_EQ(shapeColours(build2DScene(engine)), "br");

  auto& between = paint(course.createChild("Between"), {0, 1, 0, 1});
  between.transform().setSiblingIndex(1);
  EXPECT_EQ(shapeColours(build2DScene(engine)), "bgr");
  between.setEnabled(false);
  EXPECT_EQ(shapeColours(build2DScene(engine)), "br");
  between.setEnabled(true);
  EXPECT_EQ(shapeColours(build2DScene(engine)), "bgr");

  engine.destroy(front);
  engine.runFrames(1);
  EXPECT_EQ(shapeColours(build2DScene(engine)), "gr");
  EXPECT_EQ(build2DScene(engine).shapes, 2);
}

// A wheel's spokes turn with its object, so rolling shows.
TEST_F(Scene2DGeometryTest, SpokesTurnWithTheirObject) {
  auto& wheel = engine.createObject("Wheel").addComponent<engine::ShapeRenderer2D>();
  wheel.kind = engine::ShapeRenderer2D::Kind::Circle;
  wheel.radius = 1;
  wheel.spokes = 1;
  auto spokeEnd = [&] {
    const Scene2DGeometry scene = build2DScene(engine);
    // The spoke is the quad after the disc's fan: the farthest vertex along it.
    Vec2 far{};
    for (std::size_t i = 6 + 3 * 26; i < scene.vertices.size(); ++i) {
      const Vec2 p{scene.vertices[i].x, scene.vertices[i].y};
      if (p.length() > far.length() + 1e-4f && p.length() < 0.95f) far = p;
    }
    return far;
  };
  const Vec2 flat = spokeEnd();
  wheel.transform().setRotation(engine::Quat::angleAxis(90, {0, 0, 1}));
  const Vec2 turned = spokeEnd();
  EXPECT_GT(std::fabs(flat.x), std::fabs(flat.y));
  EXPECT_GT(std::fabs(turned.y), std::fabs(turned.x));
}

}  // namespace
}  // namespace desktop
