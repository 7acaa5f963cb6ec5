// The 3D scene renderer drawing into an offscreen framebuffer of a hidden
// window, read back pixel by pixel: the sky, where shapes land through
// perspective and orthographic cameras, which way the camera looks, depth,
// culling, light, fog, custom meshes and lines, and bad input skipped with
// one warning. Plus the primitive meshes on their own.

#include "desktop/scene_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/font.h"
#include "desktop/scene_meshes.h"
#include "desktop/ui_renderer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "desktop/window/gl_context.h"

namespace engine {
// Cases on a primitive print its name.
inline void PrintTo(PrimitiveShape shape, std::ostream* os) {
  // Picked by the enumerator's number, so the names have to stand in the order of PrimitiveShape,
  // and a new shape needs its name here. GoogleTest finds this function because it lives in the
  // namespace of its argument; shapeName() below relies on it for the names of the tests.
  static const char* const names[] = {"box", "cylinder", "sphere", "ramp", "plane"};
  *os << names[static_cast<int>(shape)];
}
}  // namespace engine

namespace {

using desktop::SceneRenderer;
using engine::Camera;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Light;
using engine::LineRenderer;
using engine::LogCapture;
using engine::LogLevel;
using engine::MeshData;
using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::Quat;
using engine::Vec3;
using window_test::DepthBuffer;
using window_test::Frame;
using window_test::Rgba;

// Fed to cameras, transforms, sizes and mesh colours below, where the renderer has to clamp or
// skip instead of passing them on to the GPU.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};
// Sky colours no shape in these tests is painted with.
constexpr Color kSkyTop{0.1f, 0.2f, 0.9f, 1};
constexpr Color kSkyHorizon{0.9f, 0.8f, 0.3f, 1};

// Rounds to the nearest byte, so 0.5 becomes 127.5 and then 128. Channels have to lie in 0 to 1,
// as nothing is clamped before the narrowing. The alpha given is dropped for 255, since the frames
// are cleared opaque.
Rgba toRgba(Color c) {
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
  return {byte(c.r), byte(c.g), byte(c.b), 255};
}

// Each channel has to be within the tolerance by itself, so a large error in one is not evened out
// by the others. Alpha is not compared.
bool near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// Pixels, right and top edges not included.
struct Box {
  // Half open, so a width is a plain difference: columns 5 to 7 are left 5, right 8, width 3. Rows
  // count upwards from the bottom of the frame, which is why top is the larger number.
  int left = 0, bottom = 0, right = 0, top = 0;
  bool empty() const { return right <= left || top <= bottom; }
  int width() const { return right - left; }
  int height() const { return top - bottom; }
};

using PixelTest = std::function<bool(Rgba)>;

// The colour is turned into bytes once and held by value in the returned test, which may therefore
// outlive the argument. The default tolerance of 2 levels leaves room for rounding on the GPU
// while the colours used here stay far apart.
PixelTest is(Color colour, int tolerance = 2) {
  return [c = toRgba(colour), tolerance](Rgba p) { return near(p, c, tolerance); };
}

int countWhere(const Frame& frame, const PixelTest& test) {
  int count = 0;
  for (const Rgba& p : frame.pixels) count += test(p);
  return count;
}

// Starts inside out, with the low edges at the frame's far side and the high ones at 0, so the
// first match sets all four: a lone match at (5, 7) gives 5, 7, 6, 8. It spans the outermost
// matches and says nothing of gaps between them.
Box boundsWhere(const Frame& frame, const PixelTest& test) {
  Box box{frame.width, frame.height, 0, 0};
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (!test(frame.at(x, y))) continue;
      box.left = std::min(box.left, x);
      box.bottom = std::min(box.bottom, y);
      box.right = std::max(box.right, x + 1);
      box.top = std::max(box.top, y + 1);
    }
  }
  // Without a match the edges are still inside out; callers get zeros instead, so that an empty
  // box has width and height 0 and not a negative size.
  return box.empty() ? Box{} : box;
}

// With an even size no pixel lies on the exact middle; this takes the one right of and above it,
// (32, 32) in a frame of 64 x 64.
Rgba centre(const Frame& frame) { return frame.at(frame.width / 2, frame.height / 2); }

// --- The fixture ---

class SceneRendererTest : public testing::Test {
 protected:
  // The order matters: the context has to be open before the renderer's init() can make its GL
  // objects. A failed ASSERT here also keeps the test's body from running. Fog is switched off so
  // that unlit paint comes back as the very colour it was given; the fog tests switch it on again.
  void SetUp() override {
    const std::string problem = gl_.open();
    ASSERT_TRUE(problem.empty()) << problem;
    std::string error;
    ASSERT_TRUE(renderer_.init(&error)) << error;
    auto& settings = engine_.renderSettings();
    settings.skyTop = kSkyTop;
    settings.skyHorizon = kSkyHorizon;
    settings.fog = false;
  }

  // Draws one frame into a framebuffer that lives only for this call, so no picture carries over
  // to the next, though the renderer's caches do. Afterwards lastDrawStats() describes this frame.
  // The checks are EXPECT and not ASSERT because ASSERT can only be used in functions returning
  // void.
  Frame render(int width = 64, int height = 64) {
    window_test::Framebuffer target(width, height);
    DepthBuffer depth(width, height);
    EXPECT_TRUE(target.complete());
    target.clear({0, 0, 0, 255});
    renderer_.draw(engine_, width, height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return target.read();
  }

  // With the defaults the camera stands at the origin and looks along +z, which is why most shapes
  // below are placed at a positive z.
  Camera& addCamera(Vec3 position = {}, Quat rotation = Quat::identity()) {
    GameObject& object = engine_.createObject("Camera");
    object.transform().setPosition(position);
    object.transform().setRotation(rotation);
    return object.addComponent<Camera>();
  }

  // Unlit by default, so that the paint can be looked for on screen as an exact colour without a
  // light or ambient term in it.
  MeshRenderer& addShape(Vec3 position, Color color, Vec3 size = Vec3::one(), bool unlit = true,
                         PrimitiveShape shape = PrimitiveShape::Box, GameObject* parent = nullptr) {
    GameObject& object = parent ? parent->createChild("Shape") : engine_.createObject("Shape");
    // Set after the parent is known and in world space: under a parent that is moved or scaled,
    // the position given is still where the shape ends up.
    object.transform().setPosition(position);
    auto& renderer = object.addComponent<MeshRenderer>();
    renderer.shape = shape;
    renderer.size = size;
    renderer.material = {"Paint", color, unlit};
    return renderer;
  }

  Light& addLight(Vec3 direction, Color color = kWhite, float intensity = 1) {
    GameObject& object = engine_.createObject("Sun");
    // The direction is the one the light travels in, not the one towards it: light along {1, 0, 0}
    // falls on faces that look to -x.
    object.transform().setRotation(Quat::lookRotation(direction));
    auto& light = object.addComponent<Light>();
    light.color = color;
    light.intensity = intensity;
    return light;
  }

  window_test::GlContext gl_;  // first in, last out: the others need its context
  SceneRenderer renderer_;
  Engine engine_;
};

// --- The sky ---

TEST_F(SceneRendererTest, WithoutACameraOnlyTheSkyIsDrawnTopToHorizon) {
  addShape({0, 0, 5}, kRed);  // nobody sees it
  const Frame frame = render();
  EXPECT_EQ(countWhere(frame, is(kRed)), 0);
  // The centre of the top row lies half a pixel below the frame's edge, so a little of the horizon
  // colour may be mixed in; hence the wider tolerance of 6.
  EXPECT_TRUE(near(frame.at(32, 63), toRgba(kSkyTop), 6))
      << testing::PrintToString(frame.at(32, 63));
  // Asking for exactly half the pixels checks both sides of the horizon: the lower 32 rows are one
  // flat colour, and no row above them is still within the tolerance of it.
  EXPECT_EQ(countWhere(frame, is(kSkyHorizon)), 64 * 32) << "the lower half is the horizon colour";
  // In between it blends: bluer going up.
  const Rgba low = frame.at(32, 36), mid = frame.at(32, 48);
  EXPECT_GT(mid.b, low.b);
  EXPECT_LT(mid.r, low.r);
  // Halfway up there has to be a real mixture; a sky that jumped from one colour to the other
  // would be at the top's red already.
  EXPECT_GT(mid.r, toRgba(kSkyTop).r + 10);
  // The one call is the sky itself, so the red box was not even submitted.
  EXPECT_EQ(renderer_.lastDrawStats().drawCalls, 1);
}

struct SkyCase {
  const char* name;
  Vec3 look;  // where the camera looks
  Color centre;
};

// GoogleTest calls this to show the parameter of a failing test; without it the raw bytes of the
// struct would be printed. The other case types below have one for the same reason.
void PrintTo(const SkyCase& c, std::ostream* os) { *os << c.name; }

class SkyFollowsTheCamera : public SceneRendererTest,
                            public testing::WithParamInterface<SkyCase> {};

// Sampled just below the middle of the screen, so at or under a level horizon.
TEST_P(SkyFollowsTheCamera, TheCentreShowsTheSkyWhereTheCameraLooks) {
  // Forward is given as the up direction because the first two cases look straight up and down,
  // along the usual up axis, where that axis could not settle how the camera is rolled.
  addCamera({}, Quat::lookRotation(GetParam().look, Vec3::forward()));
  const Rgba middle = render().at(32, 31);
  EXPECT_TRUE(near(middle, toRgba(GetParam().centre), 3)) << testing::PrintToString(middle);
}

INSTANTIATE_TEST_SUITE_P(Scene, SkyFollowsTheCamera,
                         testing::Values(SkyCase{"up", {0, 1, 0}, kSkyTop},
                                         SkyCase{"down", {0, -1, 0}, kSkyHorizon},
                                         SkyCase{"level", {0, 0, 1}, kSkyHorizon}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Where shapes land ---

TEST_F(SceneRendererTest, ABoxInFrontCoversTheCentreAndNotTheCorners) {
  // The near face is 4.5 m away. With the 60 degrees that the size tests below assume for an
  // untouched camera, 1 m there covers 64 / (2 * 4.5 * 0.577), about 12 of the 64 pixels: enough
  // for the centre and far from the corners.
  addCamera();
  addShape({0, 0, 5}, kRed);
  LogCapture log;
  const Frame frame = render();
  EXPECT_EQ(centre(frame), toRgba(kRed));
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
    EXPECT_NE(frame.at(x, y), toRgba(kRed)) << x << ", " << y;
  }
  // A sound scene has to draw without a warning; the bad input tests count warnings, which means
  // little if ordinary scenes log them too.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneRendererTest, ABoxBehindTheCameraIsNotDrawn) {
  addCamera();
  addShape({0, 0, -5}, kRed);
  EXPECT_EQ(countWhere(render(), is(kRed)), 0);
  // A pixel count alone cannot tell a shape that was left out from one that was sent and clipped
  // by the GPU; the statistics can.
  EXPECT_EQ(renderer_.lastDrawStats().culled, 1) << "not even sent";
  EXPECT_EQ(renderer_.lastDrawStats().objects, 0);
}

// Shapes just inside the edges of the view are drawn, however they are
// turned and scaled; only what is wholly outside is left out.
TEST_F(SceneRendererTest, ShapesAtTheEdgesOfTheViewAreKeptAndThoseBeyondAreLeftOut) {
  addCamera().fieldOfView = 90;     // the view's edges at 45 degrees, here x = +-10 at z = 10
  // Its inner side is at x = -9.8. At its near face, z = 9.5, the view ends at -9.5 and misses it;
  // at z = 10.5 the view reaches -10.5 and takes it in. Its middle is outside, so culling by the
  // middle alone would lose it.
  addShape({-10.3f, 0, 10}, kRed);  // its far corner reaches in
  MeshRenderer& right = addShape({10.6f, 0, 10}, kGreen);  // a long one, turned
  // Half its length is 1.5 m, so turned by 20 degrees it reaches in to x = 10.6 - 1.5 * 0.94,
  // about 9.2, while its middle stays outside. Culling has to take both the long size and the
  // rotation into account.
  right.size = {3, 0.5f, 0.5f};
  right.transform().setRotation(Quat::euler({0, 20, 0}));
  // Scaled by a half, its lower side is at y = 10.75, while the view's edge is only at 10.25 by
  // its far face at z = 10.25, so no part of it is inside.
  addShape({0, 11, 10}, kBlue).transform().setLocalScale({0.5f, 0.5f, 0.5f});  // just above
  addShape({0, -14, 10}, kBlue, {3, 3, 3});                                    // wholly below
  const Frame frame = render();
  EXPECT_GT(countWhere(frame, is(kRed)), 0);
  EXPECT_GT(countWhere(frame, is(kGreen)), 0);
  EXPECT_EQ(countWhere(frame, is(kBlue)), 0);
  // Kept and culled are asserted together, so that each of the four shapes is accounted for once.
  EXPECT_EQ(renderer_.lastDrawStats().objects, 2);
  EXPECT_EQ(renderer_.lastDrawStats().culled, 2);
}

struct LensCase {
  const char* name;
  float fieldOfView;
  int width, height;
  float distance;  // to the box's near face
  float size;      // of the box
};

void PrintTo(const LensCase& c, std::ostream* os) { *os << c.name; }

class PerspectiveSize : public SceneRendererTest, public testing::WithParamInterface<LensCase> {};

// The field of view is vertical, in degrees; the width follows the aspect.
TEST_P(PerspectiveSize, ABoxSpansWhatItsDistanceAndTheFieldOfViewSay) {
  const LensCase& c = GetParam();
  addCamera().fieldOfView = c.fieldOfView;
  // The centre is pushed back by half the size, so that the near face lies exactly at the distance
  // of the case. That face is the one that sets the outline on screen.
  addShape({0, 0, c.distance + c.size / 2}, kRed, Vec3::one() * c.size);
  const Box box = boundsWhere(render(c.width, c.height), is(kRed));
  // The view is 2 * d * tan(fov / 2) metres high at distance d. For fov60 that is 5.77 m on 128
  // rows, about 22 pixels per metre; for fov60Tall 4.62 m on 192 rows, so its 2 m box covers about
  // 83. Only the height enters, so a wider frame shows more and magnifies nothing.
  const float pixelsPerMetre =
      static_cast<float>(c.height) /
      (2 * c.distance * std::tan(c.fieldOfView * 0.5f * 3.14159265f / 180));
  // The outline falls between pixels while the count is whole, hence the margin of 1.5. The width
  // is held to the same scale as the height, which fails if the aspect is applied twice or not at
  // all.
  EXPECT_NEAR(box.height(), c.size * pixelsPerMetre, 1.5);
  EXPECT_NEAR(box.width(), c.size * pixelsPerMetre, 1.5);
  EXPECT_NEAR((box.left + box.right) / 2.0, c.width / 2.0, 1);
  EXPECT_NEAR((box.bottom + box.top) / 2.0, c.height / 2.0, 1);
}

INSTANTIATE_TEST_SUITE_P(Scene, PerspectiveSize,
                         testing::Values(LensCase{"fov60", 60, 128, 128, 5, 1},
                                         LensCase{"fov90", 90, 128, 128, 5, 1},
                                         LensCase{"fov30Wide", 30, 256, 128, 10, 1},
                                         LensCase{"fov60Tall", 60, 96, 192, 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OrthoCase {
  const char* name;
  float orthographicSize;
  float boxHeight;
  float distance;
  // The box's height over twice the orthographic size, times 128: 4 / (2 * 8) * 128 = 32 for the
  // last case.
  int expectedRows;  // of 128
};

void PrintTo(const OrthoCase& c, std::ostream* os) { *os << c.name; }

class OrthographicSize : public SceneRendererTest, public testing::WithParamInterface<OrthoCase> {};

TEST_P(OrthographicSize, HalfTheViewHeightIsTheSizeWhateverTheDistance) {
  const OrthoCase& c = GetParam();
  Camera& camera = addCamera();
  camera.orthographic = true;
  camera.orthographicSize = c.orthographicSize;
  // Half as wide as it is high, so a swap of the two axes shows up as well. The distance only
  // moves the box along the view and has to leave its outline alone: 10 m and 400 m both expect 64
  // rows.
  addShape({0, 0, c.distance}, kRed, {c.boxHeight * 0.5f, c.boxHeight, 1});
  const Frame frame = render(128, 128);
  const Box box = boundsWhere(frame, is(kRed));
  EXPECT_NEAR(box.height(), c.expectedRows, 1);
  EXPECT_NEAR(box.width(), c.expectedRows / 2.0, 1) << "square pixels";
}

INSTANTIATE_TEST_SUITE_P(Scene, OrthographicSize,
                         testing::Values(OrthoCase{"fillsTheHeight", 2, 4, 10, 128},
                                         OrthoCase{"halfTheHeight", 2, 2, 10, 64},
                                         OrthoCase{"halfTheHeightFarAway", 2, 2, 400, 64},
                                         OrthoCase{"aQuarterOfABiggerView", 8, 4, 10, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Which way the camera looks ---

enum class Place { Centre, Right, Left, Top, Bottom };

struct LookCase {
  const char* name;
  Quat cameraRotation;
  Vec3 box;
  Place expected;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class CameraDirection : public SceneRendererTest, public testing::WithParamInterface<LookCase> {};

// The camera looks along its forward with +x on the right, as the chase
// camera's lookRotation expects.
TEST_P(CameraDirection, ShapesLandWhereTheCameraFacesThem) {
  const LookCase& c = GetParam();
  addCamera({}, c.cameraRotation);
  // Small enough to lie wholly on one side of the middle when it is placed 1.5 m off the axis at 5
  // m, as the checks on its edges need.
  addShape(c.box, kRed, Vec3::one() * 0.5f);
  const Box box = boundsWhere(render(), is(kRed));
  // Has to stop the test here: the edges of an empty box are all 0, which would satisfy the checks
  // for Left and Bottom though nothing was drawn.
  ASSERT_FALSE(box.empty());
  const double x = (box.left + box.right) / 2.0, y = (box.bottom + box.top) / 2.0;
  switch (c.expected) {
    case Place::Centre:
      EXPECT_NEAR(x, 32, 1);
      EXPECT_NEAR(y, 32, 1);
      break;
    case Place::Right:
      // Checks the box's near edge and not its middle, so no part of it may reach across the
      // centre. The other axis has to stay put, which catches a camera that is rolled.
      EXPECT_GE(box.left, 33);
      EXPECT_NEAR(y, 32, 1);
      break;
    case Place::Left:
      EXPECT_LE(box.right, 31);
      EXPECT_NEAR(y, 32, 1);
      break;
    case Place::Top:
      EXPECT_GE(box.bottom, 33);
      EXPECT_NEAR(x, 32, 1);
      break;
    case Place::Bottom:
      EXPECT_LE(box.top, 31);
      EXPECT_NEAR(x, 32, 1);
      break;
  }
}

// Turned by 180 degrees the camera has -x on its right, and looking along +x it has -z there; a
// mirrored view would swap these sides and still pass the cases with the box straight ahead. A
// positive pitch looks down: the last box is 5 m along that direction, 5 * sin 30 below the camera
// and 5 * cos 30 ahead.
INSTANTIATE_TEST_SUITE_P(
    Scene, CameraDirection,
    testing::Values(
        LookCase{"ahead", Quat::identity(), {0, 0, 5}, Place::Centre},
        LookCase{"plusXIsRight", Quat::identity(), {1.5f, 0, 5}, Place::Right},
        LookCase{"minusXIsLeft", Quat::identity(), {-1.5f, 0, 5}, Place::Left},
        LookCase{"upIsTop", Quat::identity(), {0, 1.5f, 5}, Place::Top},
        LookCase{"turnedAroundSeesBehind", Quat::euler(0, 180, 0), {0, 0, -5}, Place::Centre},
        LookCase{"turnedAroundMinusXIsRight", Quat::euler(0, 180, 0), {-1.5f, 0, -5}, Place::Right},
        LookCase{"lookingAlongPlusX", Quat::lookRotation({1, 0, 0}), {5, 0, 0}, Place::Centre},
        LookCase{"lookingAlongPlusXMinusZIsRight",
                 Quat::lookRotation({1, 0, 0}),
                 {5, 0, -1.5f},
                 Place::Right},
        LookCase{"pitchedDownSeesBelow",
                 Quat::euler(30, 0, 0),
                 {0, -5 * 0.5f, 5 * 0.8660254f},
                 Place::Centre}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendererTest, TurnedAroundTheCameraSeesTheOtherBox) {
  Camera& camera = addCamera();
  addShape({0, 0, 5}, kRed);
  addShape({0, 0, -5}, kGreen);
  EXPECT_EQ(centre(render()), toRgba(kRed));
  // The same camera is turned between two frames, so the view has to be worked out anew for each
  // draw and not kept from the first.
  camera.transform().setRotation(Quat::euler(0, 180, 0));
  EXPECT_EQ(centre(render()), toRgba(kGreen));
}

// --- What covers what ---

struct DepthCase {
  const char* name;
  bool nearerFirst;  // in hierarchy, so in drawing order
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class Depth : public SceneRendererTest, public testing::WithParamInterface<DepthCase> {};

TEST_P(Depth, TheNearerBoxWinsWhicheverIsDrawnFirst) {
  addCamera();
  auto nearer = [&] { addShape({0, 0, 5}, kRed); };
  // Its near face is 3 m wide at 6.5 m, against 1 m at 4.5 m for the nearer box, so it looks about
  // twice as large and shows all round it.
  auto farther = [&] { addShape({0, 0, 8}, kGreen, Vec3::one() * 3); };
  // Both orders are needed: without a depth test the box drawn last would win, which happens to be
  // right when the farther one goes first.
  if (GetParam().nearerFirst) {
    nearer();
    farther();
  } else {
    farther();
    nearer();
  }
  const Frame frame = render();
  EXPECT_EQ(centre(frame), toRgba(kRed));
  EXPECT_GT(countWhere(frame, is(kGreen)), 0) << "the farther box shows around the nearer one";
}

INSTANTIATE_TEST_SUITE_P(Scene, Depth,
                         testing::Values(DepthCase{"nearerFirst", true},
                                         DepthCase{"fartherFirst", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InsideCase {
  const char* name;
  PrimitiveShape shape;
  // The ramp needs a point of its own, because its slope passes through the origin; {0, -1, 1} is
  // under that slope.
  Vec3 inside;  // a point inside the shape of size 4 at the origin
};

void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

class BackFaces : public SceneRendererTest, public testing::WithParamInterface<InsideCase> {};

// Front faces face out: from outside the shape covers the centre, from
// inside every face is a back face and culled.
TEST_P(BackFaces, AreCulledSoAShapeIsSeenOnlyFromOutside) {
  const InsideCase& c = GetParam();
  Camera& camera = addCamera({0, 0, -10});
  addShape({}, kRed, Vec3::one() * 4, true, c.shape);
  EXPECT_EQ(centre(render()), toRgba(kRed)) << "from outside";
  camera.transform().setPosition(c.inside);
  // The camera now stands within 2 m of the faces. A near plane beyond them would cut them away
  // and let the check below pass even if back faces were drawn.
  camera.nearClipPlane = 0.05f;
  // The whole frame is searched, since from inside a face would show in every direction.
  EXPECT_EQ(countWhere(render(), is(kRed)), 0) << "from inside";
}

INSTANTIATE_TEST_SUITE_P(Scene, BackFaces,
                         testing::Values(InsideCase{"box", PrimitiveShape::Box, {}},
                                         InsideCase{"cylinder", PrimitiveShape::Cylinder, {}},
                                         InsideCase{"sphere", PrimitiveShape::Sphere, {}},
                                         InsideCase{"ramp", PrimitiveShape::Ramp, {0, -1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendererTest, APlaneIsSeenFromAboveOnly) {
  Camera& camera = addCamera({0, 3, 0}, Quat::lookRotation({0, -1, 0}, Vec3::forward()));
  addShape({}, kRed, Vec3::one() * 4, true, PrimitiveShape::Plane);
  EXPECT_EQ(centre(render()), toRgba(kRed)) << "from above";
  // Moved below and turned to look up, the camera still has the plane in the middle of its view,
  // so only the plane facing away can make it vanish.
  camera.transform().setPosition({0, -3, 0});
  camera.transform().setRotation(Quat::lookRotation({0, 1, 0}, Vec3::forward()));
  EXPECT_EQ(countWhere(render(), is(kRed)), 0) << "from below";
}

// --- What is drawn ---

struct HiddenCase {
  const char* name;
  std::function<void(MeshRenderer&)> hide;
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class Hidden : public SceneRendererTest, public testing::WithParamInterface<HiddenCase> {};

TEST_P(Hidden, RenderersThatAreNotActiveAndEnabledAreNotDrawn) {
  addCamera();
  GameObject& parent = engine_.createObject("Parent");
  MeshRenderer& renderer =
      addShape({0, 0, 5}, kRed, Vec3::one(), true, PrimitiveShape::Box, &parent);
  // The shape has to be seen first; otherwise a scene that never showed it would pass the check
  // after hide().
  ASSERT_EQ(centre(render()), toRgba(kRed));
  GetParam().hide(renderer);
  EXPECT_EQ(countWhere(render(), is(kRed)), 0);
  EXPECT_EQ(renderer_.lastDrawStats().objects, 0);
}

// In the last case the object's own active flag stays set and only its parent's is cleared, so the
// renderer has to heed the whole chain of parents.
INSTANTIATE_TEST_SUITE_P(
    Scene, Hidden,
    testing::Values(HiddenCase{"disabled", [](MeshRenderer& r) { r.setEnabled(false); }},
                    HiddenCase{"inactiveObject",
                               [](MeshRenderer& r) { r.gameObject().setActive(false); }},
                    HiddenCase{"inactiveParent",
                               [](MeshRenderer& r) { r.gameObject().parent()->setActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendererTest, ShapesFollowTheirObjectsScaleCentreAndSize) {
  addCamera();
  GameObject& parent = engine_.createObject("Parent");
  parent.transform().setPosition({0, 0, 10});
  parent.transform().setLocalScale({2, 2, 2});
  // The position is in world space, so the shape is at z = 10 although its parent is there too.
  // The parent's scale of 2 still applies to the size: {1, 0.5, 1} becomes 2 x 1 x 2 m, which puts
  // the near face at 9 m.
  MeshRenderer& renderer =
      addShape({0, 0, 10}, kRed, {1, 0.5f, 1}, true, PrimitiveShape::Box, &parent);
  renderer.center = {0.5f, 0, 0};  // object space: 1 m to the right in the world
  // World: 2 m wide, 1 m tall, centred 1 m right of the axis, near face at 9 m.
  const Box box = boundsWhere(render(128, 128), is(kRed));
  // About 12.3 pixels per metre at the near face. The box is thus expected about 25 wide and 12
  // high, with its middle at 64 + 12.3, about column 76.
  const float pixelsPerMetre = 128 / (2 * 9 * std::tan(30 * 3.14159265f / 180));
  EXPECT_NEAR(box.width(), 2 * pixelsPerMetre, 1.5);
  EXPECT_NEAR(box.height(), 1 * pixelsPerMetre, 1.5);
  EXPECT_NEAR((box.left + box.right) / 2.0, 64 + pixelsPerMetre, 1.5);
}

// --- Light ---

struct LightCase {
  const char* name;
  std::vector<std::pair<Vec3, bool>> lights;  // direction, enabled; in order
  bool leftLit;                               // else the right face is lit
};

void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

class Lighting : public SceneRendererTest, public testing::WithParamInterface<LightCase> {};

// A box turned 45 degrees shows two faces, one left and one right of the
// centre; light along x falls on one at 45 degrees and misses the other.
TEST_P(Lighting, TheFaceTowardsTheFirstEnabledLightIsLitTheOtherGetsAmbient) {
  engine_.renderSettings().ambient = {0.2f, 0.2f, 0.2f, 1};
  addCamera();
  addShape({0, 0, 4}, kWhite, Vec3::one(), /*unlit=*/false)
      .transform()
      .setRotation(Quat::euler(0, 45, 0));
  // Created in the order of the list, which decides which light counts as the first.
  for (const auto& [direction, enabled] : GetParam().lights)
    addLight(direction).setEnabled(enabled);
  const Frame frame = render();
  // Six pixels to either side of the vertical edge that faces the camera. The box's outer corners
  // are about 10 pixels from the middle, so both samples lie well inside their faces.
  const Rgba left = frame.at(26, 32), right = frame.at(38, 32);
  // Ambient plus the cosine of 45 degrees: 0.2 + 0.7071 = 0.9071, or 231 of 255. The sum stays
  // under 1, so that clamping cannot hide a wrong term.
  const Rgba lit = toRgba({0.2f + 0.7071f, 0.2f + 0.7071f, 0.2f + 0.7071f, 1});
  const Rgba ambient = toRgba({0.2f, 0.2f, 0.2f, 1});
  EXPECT_TRUE(near(GetParam().leftLit ? left : right, lit, 3))
      << testing::PrintToString(left) << " " << testing::PrintToString(right);
  EXPECT_TRUE(near(GetParam().leftLit ? right : left, ambient, 3))
      << testing::PrintToString(left) << " " << testing::PrintToString(right);
}

// The two cases with two lights aim them at opposite faces, so a wrong choice of light swaps the
// lit side, and adding both would light the face that is expected to show only ambient.
INSTANTIATE_TEST_SUITE_P(
    Scene, Lighting,
    testing::Values(
        LightCase{"alongPlusX", {{{1, 0, 0}, true}}, true},
        LightCase{"alongMinusX", {{{-1, 0, 0}, true}}, false},
        LightCase{"aDisabledLightIsPassedOver", {{{1, 0, 0}, false}, {{-1, 0, 0}, true}}, false},
        LightCase{"onlyTheFirstCounts", {{{1, 0, 0}, true}, {{-1, 0, 0}, true}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendererTest, TheLightsColourAndIntensityScaleItAndUnlitIgnoresIt) {
  engine_.renderSettings().ambient = {0.1f, 0.1f, 0.1f, 1};
  addCamera();
  // On white paint each channel is ambient + intensity * light colour: red 0.1 + 0.5 * 1 = 0.6,
  // green 0.1 + 0.5 * 0.5 = 0.35 and blue 0.1 + 0, as expected below.
  addLight({0, 0, 1}, {1, 0.5f, 0, 1}, 0.5f);  // straight onto the faces the camera sees
  addShape({-1, 0, 5}, kWhite, Vec3::one(), /*unlit=*/false);
  addShape({1, 0, 5}, {0.3f, 0.6f, 0.9f, 1}, Vec3::one(), /*unlit=*/true);
  const Frame frame = render();
  // Columns 21 and 43 fall on the front faces of the left and the right box, whose middles are
  // about 12 pixels off the centre, and stay clear of the inner sides that perspective brings into
  // view.
  EXPECT_TRUE(near(frame.at(21, 32), toRgba({0.6f, 0.35f, 0.1f, 1}), 3))
      << testing::PrintToString(frame.at(21, 32));
  EXPECT_TRUE(near(frame.at(43, 32), toRgba({0.3f, 0.6f, 0.9f, 1}), 2))
      << testing::PrintToString(frame.at(43, 32));
}

struct MirrorCase {
  const char* name;
  Vec3 scale;
};

void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

class Mirrored : public SceneRendererTest, public testing::WithParamInterface<MirrorCase> {};

// A negative scale turns the triangles over; the box must still show its
// outside, lit the same.
TEST_P(Mirrored, ShapesShowTheirOutsideLitAsUsual) {
  engine_.renderSettings().ambient = {0.1f, 0.1f, 0.1f, 1};
  addCamera();
  addLight({0, 0, 1}, kWhite, 0.5f);
  addShape({0, 0, 5}, kWhite, Vec3::one(), false).transform().setLocalScale(GetParam().scale);
  // The light falls straight on the front: 0.1 + 0.5 * 1. A normal left unnormalised by the scale,
  // or pointing inwards after a mirroring, would give another value.
  const Rgba expected = toRgba({0.6f, 0.6f, 0.6f, 1});
  EXPECT_TRUE(near(centre(render()), expected, 3)) << testing::PrintToString(centre(render()));
}

// One or three negative factors reverse the winding, while two, as in turnedOver, amount to a half
// turn and leave it as it was. A renderer that looked for a single negative factor would get that
// case wrong; the sign of their product is what counts.
INSTANTIATE_TEST_SUITE_P(Scene, Mirrored,
                         testing::Values(MirrorCase{"plain", {1, 1, 1}},
                                         MirrorCase{"mirroredX", {-1, 1, 1}},
                                         MirrorCase{"turnedOver", {1, -1, -1}},
                                         MirrorCase{"mirroredAll", {-1, -1, -1}},
                                         MirrorCase{"stretched", {3, 0.5f, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Fog ---

struct FogCase {
  const char* name;
  bool on;
  float distance;
  float amount;  // of fog colour expected
};

void PrintTo(const FogCase& c, std::ostream* os) { *os << c.name; }

class Fog : public SceneRendererTest, public testing::WithParamInterface<FogCase> {};

TEST_P(Fog, FadesLinearlyFromStartToEnd) {
  const FogCase& c = GetParam();
  auto& settings = engine_.renderSettings();
  settings.fog = c.on;
  settings.fogColor = kBlue;
  settings.fogStart = 10;
  settings.fogEnd = 30;
  addCamera();
  // With 0.2 m per metre of distance the near face covers about 11 of the 64 rows in each case, so
  // the centre is on the box even at 40 m. As above, half the size is added so that the face
  // itself is at the distance.
  const float size = 0.2f * c.distance;  // about the same on screen at any distance
  addShape({0, 0, c.distance + size / 2}, kRed, Vec3::one() * size);
  // Fog mixes the paint towards its own colour by (distance - 10) / (30 - 10), held to 0 to 1: at
  // 15 m a quarter, so red 0.75 and blue 0.25; at 5 m none and at 40 m all of it.
  const Rgba expected = toRgba({1 - c.amount, 0, c.amount, 1});
  EXPECT_TRUE(near(centre(render()), expected, 3)) << testing::PrintToString(centre(render()));
}

INSTANTIATE_TEST_SUITE_P(Scene, Fog,
                         testing::Values(FogCase{"beforeTheStart", true, 5, 0},
                                         FogCase{"halfWay", true, 20, 0.5f},
                                         FogCase{"aQuarter", true, 15, 0.25f},
                                         FogCase{"pastTheEnd", true, 40, 1},
                                         FogCase{"off", false, 40, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Custom meshes ---

// A square facing the camera (seen along +z) at z, clockwise from the camera.
std::shared_ptr<MeshData> square(float z, float size, Color color, bool clockwise = true) {
  auto mesh = std::make_shared<MeshData>();
  const float h = size / 2;
  // Lower left, upper left, upper right, lower right as the camera sees them. No normals are
  // given, which the flat normal tests depend on.
  mesh->positions = {{-h, -h, z}, {-h, h, z}, {h, h, z}, {h, -h, z}};
  mesh->colors.assign(4, color);
  // Corners 0, 1, 2 go up the left side and then to the right, which is clockwise. The other list
  // swaps the last two corners of each triangle, turning it over without moving a vertex.
  mesh->indices = clockwise ? std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}
                            : std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2};
  return mesh;
}

MeshRenderer& addMesh(Engine& engine, std::shared_ptr<const MeshData> mesh, bool unlit = true) {
  auto& renderer = engine.createObject("Mesh").addComponent<MeshRenderer>();
  renderer.mesh = std::move(mesh);
  // White paint, so that the mesh's own colours come back as they were given.
  renderer.material = {"Ground", kWhite, unlit};
  return renderer;
}

TEST_F(SceneRendererTest, AMeshIsUploadedOnceAndAgainWhenItsRevisionChanges) {
  addCamera();
  auto mesh = square(5, 2, kRed);
  addMesh(engine_, mesh);
  EXPECT_EQ(centre(render()), toRgba(kRed));
  EXPECT_EQ(renderer_.lastDrawStats().meshUploads, 1);
  EXPECT_EQ(centre(render()), toRgba(kRed));
  // The statistics are those of the last draw alone, so 0 means that the second frame used the
  // copy already on the GPU.
  EXPECT_EQ(renderer_.lastDrawStats().meshUploads, 0);

  mesh->colors.assign(4, kGreen);
  // The mesh is edited in place and the renderer still holds the same pointer, so the raised
  // revision is the sign that its contents changed. Each edit in this test has to be followed by
  // one.
  ++mesh->revision;
  EXPECT_EQ(centre(render()), toRgba(kGreen));
  EXPECT_EQ(renderer_.lastDrawStats().meshUploads, 1);

  for (Vec3& p : mesh->positions) p.x += 2;  // out of the centre, to the right
  ++mesh->revision;
  const Box box = boundsWhere(render(), is(kGreen));
  // The square's left edge moves from x = -1 to x = 1, about 11 pixels right of the middle at 5 m,
  // so old positions kept with the new colour would fail here.
  EXPECT_GE(box.left, 33);
  // After three uploads of the one mesh a single entry is left: a new revision replaces the old
  // copy and does not add to it.
  EXPECT_EQ(renderer_.lastDrawStats().cachedMeshes, 1);
}

// A flat grid of `cells` x `cells` squares `size` metres across, facing up,
// in one colour.
std::shared_ptr<MeshData> grid(int cells, float size, Color color) {
  auto mesh = std::make_shared<MeshData>();
  const float step = size / static_cast<float>(cells);
  for (int r = 0; r <= cells; ++r) {
    for (int c = 0; c <= cells; ++c) {
      // Centred on the origin, so a grid of 400 m reaches 200 m to each side.
      mesh->positions.push_back({c * step - size / 2, 0, r * step - size / 2});
    }
  }
  mesh->colors.assign(mesh->positions.size(), color);
  // Vertices per row, one more than the cells, and thus the step from a vertex to the one in the
  // next row.
  const auto width = static_cast<std::uint32_t>(cells + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(cells); ++r) {
    for (std::uint32_t c = 0; c < static_cast<std::uint32_t>(cells); ++c) {
      // The cell's first corner and the one a row further on. With 2 cells a row has 3 vertices,
      // so the cell at r = 1, c = 0 has i = 3 and up = 6 and gives the triangles 3, 6, 4 and 4, 6,
      // 7, both facing up.
      const std::uint32_t i = r * width + c, up = i + width;
      mesh->indices.insert(mesh->indices.end(), {i, up, i + 1, i + 1, up, up + 1});
    }
  }
  return mesh;
}

// A big mesh sends only its pieces in view, and the picture is the same as
// when all of it is in view: the ground right up to the horizon.
TEST_F(SceneRendererTest, ABigMeshSendsOnlyThePiecesInViewAndLooksWhole) {
  addCamera({0, 2, 0});
  addMesh(engine_, grid(120, 400, kGreen));  // 28800 triangles around the camera
  const Frame frame = render();
  const int total = 120 * 120 * 2;
  EXPECT_GT(renderer_.lastDrawStats().triangles, 0);
  // The camera looks one way from the middle of the ground, so much of the grid is behind or
  // beside it. Pieces go out whole even when only a corner is in view, hence a generous limit of
  // 60%, 17280 triangles, rather than an exact count.
  EXPECT_LT(renderer_.lastDrawStats().triangles, total * 6 / 10);
  // Below the horizon is ground everywhere, above it sky.
  for (int x = 0; x < 64; x += 7) {
    EXPECT_TRUE(is(kGreen)(frame.at(x, 2))) << x;
    // Row 29 is under 3 pixels below the horizon and shows ground about 44 m away, row 2 ground
    // close by, and row 34 is above the horizon. Sampling across the width would show a piece that
    // was wrongly left out as a hole.
    EXPECT_TRUE(is(kGreen)(frame.at(x, 29))) << x;
    EXPECT_FALSE(is(kGreen)(frame.at(x, 34))) << x;
  }

  // Looking down from high above, all of it is in view and all of it is sent.
  engine_.findObjectOfType<Camera>()->transform().setPosition({0, 400, 0});
  // A pitch of 90 degrees looks straight down. From 400 m up, the view reaches 400 * tan 30 = 231
  // m to each side, more than the grid's 200 m, so no piece may be culled.
  engine_.findObjectOfType<Camera>()->transform().setRotation(Quat::euler({90, 0, 0}));
  render();
  EXPECT_EQ(renderer_.lastDrawStats().triangles, total);
}

// The coarsest look meant for the camera's distance from the mesh's middle
// is drawn, falling back to the mesh itself when a look cannot be drawn.
TEST_F(SceneRendererTest, ACoarseLookIsDrawnFromItsDistanceOn) {
  Camera& camera = addCamera();
  MeshRenderer& renderer = addMesh(engine_, square(0, 2, kRed));
  renderer.lods = {{30, square(0, 2, kGreen)}, {60, square(0, 2, kBlue)}};
  renderer.transform().setPosition({0, 0, 10});
  struct Case {
    float distance;
    Color seen;
    int coarse;
  };
  for (const Case& c : {Case{10, kRed, 0}, Case{29, kRed, 0}, Case{31, kGreen, 1},
                        Case{59, kGreen, 1}, Case{61, kBlue, 1}}) {
    // 12 degrees at 10 m and about 2 degrees at 61 m, which keeps the square almost as high as the
    // view. Since its size on screen hardly changes, the distance alone has to pick the look.
    camera.fieldOfView = 120.0f / c.distance;  // the square the same size on screen
    renderer.transform().setPosition({0, 0, c.distance});
    EXPECT_EQ(centre(render()), toRgba(c.seen)) << c.distance;
    EXPECT_EQ(renderer_.lastDrawStats().coarse, c.coarse) << c.distance;
  }
  auto broken = std::make_shared<MeshData>();
  broken->positions = {{0, 0, 0}};
  broken->indices = {0, 1, 2};  // past its positions
  // The renderer still stands at 61 m after the loop, where the second look is the one due. Its
  // fallback is the mesh itself, in red, and not the next finer look, which would be green.
  renderer.lods[1].mesh = broken;
  LogCapture log;
  EXPECT_EQ(centre(render()), toRgba(kRed)) << "at 61 m, its own mesh";
  EXPECT_EQ(log.count("not drawn"), 1);
}

TEST_F(SceneRendererTest, AMeshSharedByRenderersIsUploadedOnceAndLetGoWhenItIsGone) {
  addCamera();
  auto mesh = square(5, 2, kRed);
  MeshRenderer& first = addMesh(engine_, mesh);
  MeshRenderer& second = addMesh(engine_, mesh);
  // Raised by 3 m, its lower part is still in view: at 5 m the view reaches up to about 2.9 m and
  // this square starts at 2. It therefore counts as an object and is not culled.
  second.transform().setPosition({0, 3, 0});
  render();
  EXPECT_EQ(renderer_.lastDrawStats().meshUploads, 1);
  EXPECT_EQ(renderer_.lastDrawStats().objects, 2);
  EXPECT_EQ(renderer_.lastDrawStats().cachedMeshes, 1);

  first.mesh.reset();
  second.mesh.reset();
  // Without a mesh a renderer draws its primitive shape instead, so both are switched off to keep
  // boxes out of the frames that follow.
  first.setEnabled(false);
  second.setEnabled(false);
  // The last owner on the test's side. The renderer's cache must not keep the mesh alive itself,
  // and the next draw has to drop the copy belonging to it.
  mesh.reset();
  render();
  EXPECT_EQ(renderer_.lastDrawStats().cachedMeshes, 0);

  // A new mesh, maybe where the old one was, is a new upload.
  auto again = square(5, 2, kBlue);
  addMesh(engine_, again);
  EXPECT_EQ(centre(render()), toRgba(kBlue));
  // An upload is expected even if the allocator hands out the old address again; a cache keyed by
  // address alone that had kept its entry would show red.
  EXPECT_EQ(renderer_.lastDrawStats().meshUploads, 1);
}

struct WindingCase {
  const char* name;
  bool clockwise;
  bool drawn;
};

void PrintTo(const WindingCase& c, std::ostream* os) { *os << c.name; }

class MeshWinding : public SceneRendererTest, public testing::WithParamInterface<WindingCase> {};

TEST_P(MeshWinding, TrianglesFaceTheSideThatSeesThemClockwise) {
  addCamera();
  addMesh(engine_, square(5, 2, kRed, GetParam().clockwise));
  // One comparison serves both cases: the clockwise square has to be red at the centre, the other
  // must not be.
  EXPECT_EQ(centre(render()) == toRgba(kRed), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Scene, MeshWinding,
                         testing::Values(WindingCase{"clockwise", true, true},
                                         WindingCase{"counterClockwise", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FlatCase {
  const char* name;
  Vec3 light;
  float brightness;
};

void PrintTo(const FlatCase& c, std::ostream* os) { *os << c.name; }

class FlatNormals : public SceneRendererTest, public testing::WithParamInterface<FlatCase> {};

// Without normals a mesh gets one per triangle, on its front.
TEST_P(FlatNormals, AMeshWithoutNormalsIsLitOnItsFront) {
  engine_.renderSettings().ambient = {0.1f, 0.1f, 0.1f, 1};
  addCamera();
  addLight(GetParam().light, kWhite, 0.5f);
  // Lit, unlike the default of addMesh(), since only a lit mesh shows which way its normals point.
  addMesh(engine_, square(5, 2, kWhite), /*unlit=*/false);
  const float b = GetParam().brightness;
  EXPECT_TRUE(near(centre(render()), toRgba({b, b, b, 1}), 3))
      << testing::PrintToString(centre(render()));
}

// The front faces the camera, towards -z, so light along +z hits it fully: 0.1 + 0.5 = 0.6. Light
// from behind adds nothing and must not be subtracted, which leaves the ambient 0.1. At 45 degrees
// the light counts 0.7071 of its 0.5, about 0.45 in all.
INSTANTIATE_TEST_SUITE_P(Scene, FlatNormals,
                         testing::Values(FlatCase{"lightOnTheFront", {0, 0, 1}, 0.6f},
                                         FlatCase{"lightFromBehind", {0, 0, -1}, 0.1f},
                                         FlatCase{"grazing", {1, 0, 1}, 0.1f + 0.5f * 0.7071f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadMeshCase {
  const char* name;
  std::function<void(MeshData&)> spoil;
};

void PrintTo(const BadMeshCase& c, std::ostream* os) { *os << c.name; }

class InvalidMesh : public SceneRendererTest, public testing::WithParamInterface<BadMeshCase> {};

TEST_P(InvalidMesh, IsSkippedWithOneWarningAndTheRestIsDrawn) {
  addCamera();
  auto bad = square(5, 2, kRed);
  GetParam().spoil(*bad);
  // Makes sure that the case really spoils the mesh; a sound one would be drawn and the test would
  // fail for a misleading reason.
  ASSERT_FALSE(bad->valid());
  addMesh(engine_, bad);
  addShape({0, 2, 5}, kGreen);
  LogCapture log;
  Frame frame;
  // Several frames, because the warning has to be given once for the mesh and not once for each
  // draw.
  for (int i = 0; i < 3; ++i) frame = render();
  EXPECT_EQ(countWhere(frame, is(kRed)), 0);
  EXPECT_GT(countWhere(frame, is(kGreen)), 0);
  EXPECT_EQ(log.count("mesh"), 1);
}

// The square has 4 positions, 4 colours and 6 indices. The cases leave it with an index of 9, with
// 3 colours for 4 positions, and with 5 indices, which is not a multiple of three.
INSTANTIATE_TEST_SUITE_P(
    Scene, InvalidMesh,
    testing::Values(BadMeshCase{"indexPastTheEnd", [](MeshData& m) { m.indices[4] = 9; }},
                    BadMeshCase{"colourCountDisagrees", [](MeshData& m) { m.colors.pop_back(); }},
                    BadMeshCase{"halfATriangle", [](MeshData& m) { m.indices.pop_back(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Lines ---

struct LineCase {
  const char* name;
  bool worldSpace;
  Vec3 objectPosition;
  float rise;  // metres the band is drawn above the camera's axis
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class Lines : public SceneRendererTest, public testing::WithParamInterface<LineCase> {};

TEST_P(Lines, AreRibbonsTheirWidthAcrossInTheirColour) {
  const LineCase& c = GetParam();
  // With no ambient and no light in the scene, a line that was lit would come out black and the
  // search for its colour would find nothing.
  engine_.renderSettings().ambient = {0, 0, 0, 1};  // lines are not lit
  addCamera();
  GameObject& object = engine_.createObject("Guide");
  object.transform().setPosition(c.objectPosition);
  auto& line = object.addComponent<LineRenderer>();
  // At 5 m the view is not quite 3 m wide to each side, so the line runs off both edges and the
  // band has to span columns 0 to 64. Three points in a row also check that the joint leaves the
  // band's height as it is.
  line.positions = {{-10, 0, 5}, {0, 0, 5}, {10, 0, 5}};
  line.useWorldSpace = c.worldSpace;
  line.width = 0.5f;
  line.color = {0.8f, 0.4f, 0.2f, 1};
  const Box box = boundsWhere(render(), is(line.color));
  // About 11 pixels per metre at 5 m: the band is expected 5.5 rows high, and a rise of 1 m puts
  // its middle near row 43.
  const float pixelsPerMetre = 64 / (2 * 5 * std::tan(30 * 3.14159265f / 180));
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 64);
  EXPECT_NEAR(box.height(), 0.5f * pixelsPerMetre, 1.5);
  EXPECT_NEAR((box.bottom + box.top) / 2.0, 32 + c.rise * pixelsPerMetre, 1);
  EXPECT_EQ(renderer_.lastDrawStats().lineSegments, 2);
}

INSTANTIATE_TEST_SUITE_P(Scene, Lines,
                         testing::Values(LineCase{"worldSpaceIgnoresTheObject", true, {0, 1, 0}, 0},
                                         LineCase{"objectSpaceFollowsIt", false, {0, 1, 0}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendererTest, ALoopJoinsTheLastPointToTheFirst) {
  addCamera();
  auto& line = engine_.createObject("Loop").addComponent<LineRenderer>();
  line.positions = {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}};
  render();
  // An open line has one segment fewer than points; closing it adds the one from the last point
  // back to the first, 3 for these 3 points.
  EXPECT_EQ(renderer_.lastDrawStats().lineSegments, 2);
  line.loop = true;
  render();
  EXPECT_EQ(renderer_.lastDrawStats().lineSegments, 3);
}

// --- Batching ---

// A ball small on screen is drawn with fewer triangles, and still round and
// where it was.
TEST_F(SceneRendererTest, ABallFarAwayIsDrawnWithFewerTriangles) {
  addCamera();
  MeshRenderer& ball = addShape({0, 0, 3}, kRed, Vec3::one(), true, PrimitiveShape::Sphere);
  render(256, 256);
  // The triangle count of the close ball; within this test the name hides the colour comparison
  // near().
  const int near = renderer_.lastDrawStats().triangles;
  ball.transform().setPosition({0, 0, 30});
  const Frame frame = render(256, 256);
  // The coarser ball has to save more than half of the triangles, not just a few. The sky's share,
  // if counted, would be in both figures.
  EXPECT_LT(renderer_.lastDrawStats().triangles * 2, near);
  const Box box = boundsWhere(frame, is(kRed));
  EXPECT_NEAR(box.width(), 7, 1) << "1 m at 30 m through 60 degrees on 256 pixels";
  EXPECT_NEAR(box.height(), box.width(), 1);
  EXPECT_NEAR((box.left + box.right) / 2.0, 128, 1);
}

TEST_F(SceneRendererTest, HundredsOfShapesGoOutInOneCallPerMesh) {
  addCamera({0, 0, -30});
  for (int i = 0; i < 300; ++i) {
    // 20 columns and 15 rows, from -10 to 9 across and -7 to 7 up. From 30 m away the view reaches
    // about 17 m up and 30 m sideways, so none of the 300 is culled.
    const float x = static_cast<float>(i % 20) - 10, y = static_cast<float>(i / 20) - 7;
    // Colours, lit and unlit paint and the two shapes are mixed on purpose: only the shape may
    // split the shapes into calls, so the rest has to travel with each instance. Every third one,
    // starting with the first, is a sphere.
    addShape({x, y, 0}, {static_cast<float>(i % 7) / 7, 0.5f, 0.5f, 1}, Vec3::one() * 0.8f, i % 2,
             i % 3 ? PrimitiveShape::Box : PrimitiveShape::Sphere);
  }
  const Frame frame = render(320, 180);
  EXPECT_EQ(renderer_.lastDrawStats().objects, 300);
  EXPECT_EQ(renderer_.lastDrawStats().drawCalls, 3);  // sky, boxes, spheres
  // An empty scene would show the horizon colour over the whole lower half, 320 * 90 pixels; fewer
  // means that shapes really cover part of it.
  EXPECT_LT(countWhere(frame, is(kSkyHorizon)), 320 * 90);
}

// --- Bad input ---

struct BadCameraCase {
  const char* name;
  std::function<void(Camera&)> spoil;
  bool centreCovered;  // by the box ahead, once the camera is clamped
};

void PrintTo(const BadCameraCase& c, std::ostream* os) { *os << c.name; }

class BadCamera : public SceneRendererTest, public testing::WithParamInterface<BadCameraCase> {};

TEST_P(BadCamera, IsClampedWithOneWarning) {
  GetParam().spoil(addCamera());
  // A box 2 m across with its near face at 14 m. The clamped near and far planes have to leave
  // this range visible, also when they were given the wrong way round.
  addShape({0, 0, 15}, kRed, Vec3::one() * 2);
  LogCapture log;
  Frame frame;
  // The camera stays bad for all three frames, but the warning may come only once.
  for (int i = 0; i < 3; ++i) frame = render();
  EXPECT_EQ(log.count("camera"), 1);
  // False means that the centre is not checked, not that it has to be empty: for a very wide view
  // the box may be too small to hit the pixel, and for a camera without a proper position there is
  // no telling where it looks from.
  if (GetParam().centreCovered) {
    EXPECT_EQ(centre(frame), toRgba(kRed));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scene, BadCamera,
    testing::Values(
        BadCameraCase{"fieldOfViewZero", [](Camera& c) { c.fieldOfView = 0; }, true},
        BadCameraCase{"fieldOfViewNegative", [](Camera& c) { c.fieldOfView = -5; }, true},
        BadCameraCase{"fieldOfViewTooWide", [](Camera& c) { c.fieldOfView = 200; }, false},
        BadCameraCase{"fieldOfViewNaN", [](Camera& c) { c.fieldOfView = kNaN; }, true},
        BadCameraCase{"nearPastFar",
                      [](Camera& c) {
                        c.nearClipPlane = 10;
                        c.farClipPlane = 1;
                      },
                      true},
        BadCameraCase{"nearNegative", [](Camera& c) { c.nearClipPlane = -1; }, true},
        BadCameraCase{"farNaN", [](Camera& c) { c.farClipPlane = kNaN; }, true},
        BadCameraCase{"orthographicSizeZero",
                      [](Camera& c) {
                        c.orthographic = true;
                        c.orthographicSize = 0;
                      },
                      true},
        BadCameraCase{"orthographicSizeNaN",
                      [](Camera& c) {
                        c.orthographic = true;
                        c.orthographicSize = kNaN;
                      },
                      true},
        BadCameraCase{"positionNaN",
                      [](Camera& c) {
                        c.transform().setPosition({kNaN, 0, 0});
                      },
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadTransformCase {
  const char* name;
  std::function<void(MeshRenderer&)> spoil;
};

void PrintTo(const BadTransformCase& c, std::ostream* os) { *os << c.name; }

class BadTransform : public SceneRendererTest,
                     public testing::WithParamInterface<BadTransformCase> {};

TEST_P(BadTransform, SkipsTheShapeWithOneWarning) {
  addCamera();
  GetParam().spoil(addShape({0, 0, 5}, kRed));
  // A sound neighbour, which shows that one bad transform costs only its own shape and not the
  // rest of the frame.
  addShape({0, 2, 5}, kGreen);
  LogCapture log;
  Frame frame;
  for (int i = 0; i < 3; ++i) frame = render();
  EXPECT_EQ(countWhere(frame, is(kRed)), 0);
  EXPECT_GT(countWhere(frame, is(kGreen)), 0);
  // The infinite scale is reported in the same words as the NaN cases, so one search serves the
  // whole list.
  EXPECT_EQ(log.count("not a number"), 1);
}

// The cases spoil the object's transform as well as the renderer's own size and centre, since each
// of them goes into the matrix that places the shape and one bad number is enough to ruin it.
INSTANTIATE_TEST_SUITE_P(
    Scene, BadTransform,
    testing::Values(BadTransformCase{"positionNaN",
                                     [](MeshRenderer& r) {
                                       r.transform().setPosition({0, kNaN, 5});
                                     }},
                    BadTransformCase{"rotationNaN",
                                     [](MeshRenderer& r) {
                                       r.transform().setRotation({kNaN, 0, 0, 1});
                                     }},
                    BadTransformCase{"scaleInfinite",
                                     [](MeshRenderer& r) {
                                       r.transform().setLocalScale({kInf, 1, 1});
                                     }},
                    BadTransformCase{"sizeNaN",
                                     [](MeshRenderer& r) {
                                       r.size = {1, kNaN, 1};
                                     }},
                    BadTransformCase{"centreNaN",
                                     [](MeshRenderer& r) {
                                       r.center = {kNaN, 0, 0};
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendererTest, AViewOfNoSizeIsSkippedWithOneWarning) {
  addCamera();
  addShape({0, 0, 5}, kRed);
  LogCapture log;
  for (auto [w, h] : {std::pair{0, 64}, {64, 0}, {-5, -5}}) {
    // Called directly rather than through render(), which would first make a framebuffer of the
    // same impossible size. No GL error may come of it either.
    renderer_.draw(engine_, w, h);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(renderer_.lastDrawStats().drawCalls, 0);
  }
  EXPECT_EQ(log.count("not drawn"), 1);
  // The skipped draws must not leave the renderer in a state that spoils the next proper one.
  EXPECT_EQ(centre(render()), toRgba(kRed)) << "a proper view afterwards";
}

TEST_F(SceneRendererTest, WithoutInitOrItsContextNothingIsDrawnWithOneWarning) {
  // Left without init() on purpose; the fixture's renderer_ is ready and would draw.
  SceneRenderer fresh;
  window_test::Framebuffer target(16, 16);
  target.clear({0, 0, 0, 255});
  LogCapture log;
  fresh.draw(engine_, 16, 16);
  fresh.draw(engine_, 16, 16);
  EXPECT_EQ(log.count("not drawn"), 1);
  // The target was cleared to black, so a sum other than 0 would be a pixel that the renderer had
  // touched, the sky included.
  EXPECT_EQ(countWhere(target.read(), [](Rgba p) { return p.sum() != 0; }), 0);
}

// --- Camera pictures ---

// A camera that draws into a texture: its picture is drawn when the game asks
// (render()), kept until it asks again, and shown by the raw image naming it;
// the screen's camera never shows what it sees.
class PictureTest : public SceneRendererTest {
 protected:
  void SetUp() override {
    // The base has to run first: the UI renderer needs the open context, and the callback below
    // needs the scene renderer.
    SceneRendererTest::SetUp();
    std::string error;
    ASSERT_TRUE(
        ui_.init(desktop::findFont(std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets"), &error))
        << error;
    // The UI asks for the texture by name each time it needs it, which is why a redrawn or dropped
    // picture shows without further wiring. The callback holds this fixture; ui_ is a member of
    // the derived class and is destroyed before renderer_ and the context.
    ui_.setPictures([this](const std::string& name) { return renderer_.pictureTexture(name); });
    addCamera();  // the screen's, looking at the empty sky along +z
    GameObject& snap = engine_.createObject("Snap");
    // 100 m behind the screen's camera, which looks the other way. What the two cameras see does
    // not overlap, so red on screen can only have come through the picture.
    snap.transform().setPosition({0, 0, -100});
    photoCamera_ = &snap.addComponent<Camera>();
    photoCamera_->targetTexture = photo_;
    photo_->name = "Speed/Photo";
    photo_->width = photo_->height = 32;
    // The near face is 4.5 m from the photo camera, where the view is about 5.2 m high. Its 20 m
    // fill the picture even when it is later made twice as wide as high.
    subject_ = &addShape({0, 0, -95}, kRed, {20, 20, 1});  // fills the photo camera's view

    GameObject& canvas = engine_.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::RectTransform>().size = engine::kReferenceScreenSize;
    GameObject& shown = canvas.createChild("CameraView");
    shown.addComponent<engine::RectTransform>().size = {400, 400};  // the middle fifth
    image_ = &shown.addComponent<engine::RawImage>();
    image_->texture = photo_->name;
    image_->color = kWhite;  // tints the picture; shown alone until there is one
  }

  // The screen: the scene, then the UI over it.
  Frame show() {
    window_test::Framebuffer target(192, 108);
    DepthBuffer depth(192, 108);
    target.clear({0, 0, 0, 255});
    renderer_.draw(engine_, 192, 108);
    // After the scene, since the UI lies over it and shows pictures which renderer_.draw() has
    // just brought up to date.
    ui_.draw(engine_, desktop::ReferenceView::fit(192, 108), {});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return target.read();
  }

  desktop::UiRenderer ui_;
  std::shared_ptr<engine::RenderTexture> photo_ = std::make_shared<engine::RenderTexture>();
  Camera* photoCamera_ = nullptr;
  MeshRenderer* subject_ = nullptr;
  engine::RawImage* image_ = nullptr;
};

TEST_F(PictureTest, IsDrawnWhenAskedShownInItsRawImageAndKeptUntilAskedAgain) {
  Frame frame = show();
  EXPECT_EQ(centre(frame), toRgba(kWhite)) << "not asked yet: the image's colour";
  // 0 is no texture. The UI then shows the image in its plain colour, white, as the check above
  // found.
  EXPECT_EQ(renderer_.pictureTexture(photo_->name), 0u);

  photoCamera_->render();
  frame = show();
  EXPECT_EQ(centre(frame), toRgba(kRed));
  const Box shown = boundsWhere(frame, is(kRed));
  // The image is 400 units wide on the reference screen and the frame is drawn at a tenth of that
  // scale, hence 40 pixels.
  EXPECT_NEAR(shown.width(), 40, 1);
  EXPECT_NEAR(shown.height(), 40, 1);
  EXPECT_EQ(renderer_.lastDrawStats().pictures, 1);
  EXPECT_EQ(renderer_.lastDrawStats().objects, 0) << "the screen's figures, not the picture's";

  // The subject changes; the photo does not until the next render().
  subject_->material.color = kGreen;
  // Still red although the subject is green by now: without a new request the old picture has to
  // be kept, however many frames are drawn.
  EXPECT_EQ(centre(show()), toRgba(kRed));
  photoCamera_->render();
  EXPECT_EQ(centre(show()), toRgba(kGreen));

  // Another picture size is drawn at that size, tinted by the image.
  photo_->width = 64;
  photoCamera_->render();
  // Yellow lets red and green through, so the green subject still looks green. The white subject
  // that follows is what shows the tint, as its blue is taken away.
  image_->color = {1, 1, 0, 1};
  EXPECT_EQ(centre(show()), toRgba(kGreen));
  subject_->material.color = kWhite;
  photoCamera_->render();
  EXPECT_EQ(centre(show()), toRgba({1, 1, 0, 1}));
  // Back to white, the colour that the image has to show by itself once the picture is gone.
  image_->color = kWhite;

  // Once its texture is gone, the picture goes too.
  photoCamera_->targetTexture.reset();
  photo_.reset();
  frame = show();
  EXPECT_EQ(renderer_.lastDrawStats().pictures, 0);
  EXPECT_EQ(centre(frame), toRgba(kWhite));
}

TEST_F(PictureTest, APictureOfNoSizeIsNotDrawnWithOneWarning) {
  photo_->width = 0;
  photoCamera_->render();
  LogCapture log;
  EXPECT_EQ(centre(show()), toRgba(kWhite));
  // Asked for again without a change, so the warning must not be repeated.
  photoCamera_->render();
  show();
  EXPECT_EQ(log.count("is not drawn"), 1);
  EXPECT_EQ(renderer_.pictureTexture(photo_->name), 0u);
}

// --- The primitives ---

const PrimitiveShape kShapes[] = {PrimitiveShape::Box, PrimitiveShape::Cylinder,
                                  PrimitiveShape::Sphere, PrimitiveShape::Ramp,
                                  PrimitiveShape::Plane};

class SceneMeshes : public testing::TestWithParam<PrimitiveShape> {};

// Every triangle faces where its normals point, and out of the shape.
TEST_P(SceneMeshes, PrimitivesAreWoundOutwardsAndFitTheUnitCube) {
  const desktop::SceneMesh mesh = desktop::primitiveMesh(GetParam());
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  // Starts the low corner high and the high corner low, beyond what a unit cube can hold, so that
  // the first vertex replaces both.
  Vec3 low{1, 1, 1}, high{-1, -1, -1};
  for (const auto& v : mesh.vertices) {
    low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y),
           std::min(low.z, v.position.z)};
    high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y),
            std::max(high.z, v.position.z)};
    EXPECT_NEAR(v.normal.length(), 1, 1e-4);
  }
  const bool flat = GetParam() == PrimitiveShape::Plane;
  EXPECT_TRUE(engine::nearlyEqual(low, {-0.5f, flat ? 0 : -0.5f, -0.5f}, 1e-5f));
  EXPECT_TRUE(engine::nearlyEqual(high, {0.5f, flat ? 0 : 0.5f, 0.5f}, 1e-5f));
  // The centre of the ramp's bounds lies on its slope; measure from inside.
  const Vec3 inside = GetParam() == PrimitiveShape::Ramp ? Vec3{0, -0.25f, 0.25f} : Vec3{};
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    const auto& a = mesh.vertices[mesh.indices[t]];
    const auto& b = mesh.vertices[mesh.indices[t + 1]];
    const auto& c = mesh.vertices[mesh.indices[t + 2]];
    const Vec3 face = Vec3::cross(b.position - a.position, c.position - a.position);
    // The cross product points to the side from which the triangle looks clockwise. It has to
    // agree with the normals at the corners, or the visible side would be lit as if it faced away.
    EXPECT_GT(Vec3::dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << t / 3;
    const Vec3 middle = (a.position + b.position + c.position) / 3;
    // For a convex shape, a face points outwards when it looks away from a point inside. A plane
    // has no inside, so there up is asked for instead.
    EXPECT_GT(Vec3::dot(face, flat ? Vec3::up() : middle - inside), 0) << "triangle " << t / 3;
  }
}

std::string shapeName(const testing::TestParamInfo<PrimitiveShape>& info) {
  // Goes through the PrintTo() at the top, whose names hold only letters, as GoogleTest requires
  // of a test's name.
  return testing::PrintToString(info.param);
}

INSTANTIATE_TEST_SUITE_P(Scene, SceneMeshes, testing::ValuesIn(kShapes), shapeName);

TEST(SceneMeshShapes, TheRampRisesToFullHeightAtPlusZ) {
  for (const auto& v : desktop::primitiveMesh(PrimitiveShape::Ramp).vertices) {
    // The slope is y = z, so no vertex may be above it; those at full height have to lie on the
    // far edge.
    EXPECT_LE(v.position.y, v.position.z + 1e-5f);
    if (v.position.y > 0.49f) {
      EXPECT_NEAR(v.position.z, 0.5f, 1e-5);
    }
  }
}

// Near and far alike; the far ones with fewer triangles.
TEST(SceneMeshShapes, RoundShapesAreRound) {
  using desktop::PrimitiveDetail;
  for (PrimitiveDetail detail : {PrimitiveDetail::Full, PrimitiveDetail::Far}) {
    for (const auto& v : desktop::primitiveMesh(PrimitiveShape::Sphere, detail).vertices) {
      EXPECT_NEAR(v.position.length(), 0.5f, 1e-5);
    }
    for (const auto& v : desktop::primitiveMesh(PrimitiveShape::Cylinder, detail).vertices) {
      const float radius = std::hypot(v.position.x, v.position.z);
      // A vertex is either on the rim's radius or in the plane of a cap, which allows for points
      // within the caps, such as one at the middle.
      EXPECT_TRUE(std::fabs(radius - 0.5f) < 1e-5f ||
                  std::fabs(std::fabs(v.position.y) - 0.5f) < 1e-6f)
          << "side or cap";
    }
  }
  for (PrimitiveShape shape : {PrimitiveShape::Sphere, PrimitiveShape::Cylinder}) {
    // Compares the number of indices, three to a triangle: the far version has to be cheaper by
    // more than half.
    EXPECT_LT(desktop::primitiveMesh(shape, PrimitiveDetail::Far).indices.size() * 2,
              desktop::primitiveMesh(shape).indices.size());
  }
}

// The triangles of a mesh as sorted corner triples.
std::vector<std::array<std::uint32_t, 3>> trianglesOf(const desktop::SceneMesh& mesh) {
  std::vector<std::array<std::uint32_t, 3>> triangles;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    // The corners keep their order; only the list of triples is sorted. A triangle that was turned
    // over or given other vertices therefore still shows as a difference. As the triples hold
    // vertex numbers, chunkMesh() has to leave the vertices in their places.
    triangles.push_back({mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});
  }
  std::sort(triangles.begin(), triangles.end());
  return triangles;
}

struct ChunkCase {
  const char* name;
  int cells;
  std::size_t maxTriangles;
  std::size_t chunks;  // at least
};
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

class MeshChunks : public testing::TestWithParam<ChunkCase> {};

// Reordered, every triangle is still there once with its corners in order;
// the chunks tile the indices, stay near their size, and their spheres
// hold their vertices.
TEST_P(MeshChunks, TileTheTrianglesAndBoundTheirVertices) {
  const ChunkCase& c = GetParam();
  desktop::SceneMesh mesh = desktop::meshFromData(*grid(c.cells, 100, kRed));
  // Taken before chunkMesh() runs, because that reorders the indices of the mesh in place.
  const auto before = trianglesOf(mesh);
  const std::vector<desktop::MeshChunk> chunks = desktop::chunkMesh(mesh, c.maxTriangles);
  EXPECT_EQ(trianglesOf(mesh), before);
  ASSERT_GE(chunks.size(), c.chunks);
  std::uint32_t next = 0;
  for (const desktop::MeshChunk& chunk : chunks) {
    // Each chunk has to begin where the last one ended. With the total checked after the loop,
    // this means no gap, no overlap and no index left over.
    EXPECT_EQ(chunk.firstIndex, next);
    EXPECT_GT(chunk.indexCount, 0u);
    EXPECT_EQ(chunk.indexCount % 3, 0u);
    // The size asked for is a guide: a chunk may hold up to twice as many, so tiny_chunks, with 1,
    // may put two triangles together.
    EXPECT_LE(chunk.indexCount / 3, c.maxTriangles * 2) << "about the size asked for";
    next += chunk.indexCount;
    for (std::uint32_t i = chunk.firstIndex; i < chunk.firstIndex + chunk.indexCount; ++i) {
      EXPECT_LE(Vec3::distance(mesh.vertices[mesh.indices[i]].position, chunk.centre),
                chunk.radius + 1e-4f);
    }
    if (chunks.size() > 1) {
      // The grid is 100 m across, so a sphere round the whole of it has a radius of 50 * 1.414,
      // about 70.7. Staying under 70 shows that the bounds were worked out for the piece.
      EXPECT_LT(chunk.radius, 100 * 0.7f) << "a piece, not the whole";
    }
  }
  EXPECT_EQ(next, mesh.indices.size());
}

// A grid has two triangles per cell: 16 x 16 cells give 512, which fit a limit of 512 and have to
// be split at 511. The terrain's 20000 need at least 20 chunks of 1024, and the 200 of tiny_chunks
// at least 100, at two apiece.
INSTANTIATE_TEST_SUITE_P(Scene, MeshChunks,
                         testing::Values(ChunkCase{"small_is_one_chunk", 4, 1024, 1},
                                         ChunkCase{"just_fits", 16, 512, 1},  // 512 triangles
                                         ChunkCase{"one_over", 16, 511, 2},
                                         ChunkCase{"a_terrain", 100, 1024, 20},
                                         ChunkCase{"tiny_chunks", 10, 1, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneMeshShapes, AnEmptyMeshHasNoChunks) {
  desktop::SceneMesh empty;
  // An empty list and not one chunk of no indices, which would break the rule above that a chunk
  // holds something.
  EXPECT_TRUE(desktop::chunkMesh(empty, 1024).empty());
}

TEST(SceneMeshShapes, MeshDataWithoutNormalsGetsFlatOnesAndItsColours) {
  MeshData data;
  data.positions = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  // The last colour covers the odd inputs: 0.5 rounds to 128, NaN becomes 0 and 2 is clamped to
  // 255, as the check on the last corner expects.
  data.colors = {kRed, kGreen, kBlue, {0.5f, kNaN, 2, 1}};
  data.indices = {0, 1, 2, 0, 2, 3};
  const desktop::SceneMesh mesh = desktop::meshFromData(data);
  // Two triangles of three corners each: corners 0 and 2 are used by both and have to be doubled,
  // since a flat normal belongs to one triangle.
  ASSERT_EQ(mesh.vertices.size(), 6u) << "corners of their own";
  ASSERT_EQ(mesh.indices.size(), 6u);
  for (const auto& v : mesh.vertices) {
    EXPECT_TRUE(engine::nearlyEqual(v.normal, {0, 0, -1})) << "clockwise seen from -z";
  }
  // The sixth index is the last corner of the second triangle, which was position 3 in the data,
  // so position and colour have to have been carried over together.
  const auto& last = mesh.vertices[mesh.indices[5]];
  EXPECT_EQ(last.position, Vec3(1, 0, 0));
  EXPECT_EQ((Rgba{last.r, last.g, last.b, last.a}), (Rgba{128, 0, 255, 255}));

  // With normals given there is no need to split corners, so the 4 vertices and the indices have
  // to come through unchanged.
  data.normals.assign(4, {0, 1, 0});
  const desktop::SceneMesh smooth = desktop::meshFromData(data);
  EXPECT_EQ(smooth.vertices.size(), 4u) << "shared corners kept";
  EXPECT_EQ(smooth.indices, data.indices);
  EXPECT_EQ(smooth.vertices[2].normal, Vec3(0, 1, 0));
}

}  // namespace
