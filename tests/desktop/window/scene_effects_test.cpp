// What the scene renderer blends over the opaque scene, read back pixel by
// pixel from an offscreen framebuffer: see-through materials (mixed with
// what is behind, far ones first, hidden behind nearer solid ones),
// particles (round camera-facing spots, mixed or added, one call per
// system) and the shadow blobs under the renderers that cast one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/scene_renderer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/physics/collider.h"
#include "engine/render.h"
#include "desktop/window/gl_context.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::MeshRenderer;
using engine::ParticleSystem;
using engine::Vec3;
using window_test::DepthBuffer;
using window_test::Frame;
using window_test::Rgba;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kSky{0.2f, 0.2f, 0.2f, 1};

bool near(Rgba pixel, int r, int g, int b, int tolerance = 4) {
  return std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance &&
         std::abs(pixel.b - b) <= tolerance;
}

class SceneEffectsTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string problem = gl_.open();
    ASSERT_TRUE(problem.empty()) << problem;
    std::string error;
    ASSERT_TRUE(renderer_.init(&error)) << error;
    auto& settings = engine_.renderSettings();
    settings.skyTop = settings.skyHorizon = kSky;
    settings.fog = false;
  }

  Frame render() {
    window_test::Framebuffer target(64, 64);
    DepthBuffer depth(64, 64);
    EXPECT_TRUE(target.complete());
    target.clear({0, 0, 0, 255});
    renderer_.draw(engine_, 64, 64);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return target.read();
  }

  // Looking from `position` at `target`.
  void addCamera(Vec3 position = {}, Vec3 target = {0, 0, 1}) {
    GameObject& object = engine_.createObject("Camera");
    object.transform().setPosition(position);
    object.transform().setRotation(engine::Quat::lookRotation(target - position));
    object.addComponent<engine::Camera>();
  }

  MeshRenderer& addBox(Vec3 position, Color color, Vec3 size = Vec3::one()) {
    GameObject& object = engine_.createObject("Box");
    object.transform().setPosition(position);
    auto& renderer = object.addComponent<MeshRenderer>();
    renderer.size = size;
    renderer.material = {"Paint", color, /*unlit=*/true};
    return renderer;
  }

  // A system that only makes what emit() asks for, still and of one look.
  ParticleSystem& addParticles(Vec3 position, Color color, float size) {
    GameObject& object = engine_.createObject("Particles");
    object.transform().setPosition(position);
    auto& system = object.addComponent<ParticleSystem>();
    system.emissionRate = 0;
    system.startSpeed = {0, 0};
    system.startSize = system.endSize = size;
    system.startColor = system.endColor = color;
    return system;
  }

  Rgba centre(const Frame& frame) const { return frame.at(32, 32); }

  window_test::GlContext gl_;  // first in, last out: the others need its context
  desktop::SceneRenderer renderer_;
  engine::Engine engine_;
};

// --- See-through materials ---

TEST_F(SceneEffectsTest, AHalfClearBoxMixesWithWhatIsBehindItAndHidesBehindSolidOnes) {
  addCamera();
  addBox({0, 0, 6}, kRed, {3, 3, 1});
  addBox({0, 0, 3}, {0, 0, 1, 0.5f}, {0.6f, 0.6f, 0.2f});
  addBox({0, 0, 9}, {0, 1, 0, 0.5f}, {20, 20, 1});  // behind the red one: only around it
  engine::LogCapture log;
  const Frame frame = render();
  EXPECT_TRUE(near(centre(frame), 128, 0, 128)) << testing::PrintToString(centre(frame));
  // Beside the red box, the far green one over the sky.
  const Rgba rim = frame.at(2, 32);
  EXPECT_TRUE(near(rim, 26, 153, 26)) << testing::PrintToString(rim);
  EXPECT_EQ(renderer_.lastDrawStats().seeThrough, 2);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneEffectsTest, SeeThroughBoxesAreBlendedFarToNearWhateverOrderTheyWereMadeIn) {
  addCamera();
  addBox({0, 0, 8}, kRed, {4, 4, 1});
  addBox({0, 0, 3}, {0, 0, 1, 0.5f}, {1, 1, 0.1f});  // near, made first
  addBox({0, 0, 5}, {0, 1, 0, 0.5f}, {2, 2, 0.1f});
  // Far first: blue over (green over red). The other order would give (64, 128, 64).
  EXPECT_TRUE(near(centre(render()), 64, 64, 128)) << testing::PrintToString(centre(render()));
}

TEST_F(SceneEffectsTest, AWhollyClearBoxIsNotDrawn) {
  addCamera();
  addBox({0, 0, 5}, {1, 0, 0, 0});
  const Frame frame = render();
  EXPECT_TRUE(near(centre(frame), 51, 51, 51));
  EXPECT_EQ(renderer_.lastDrawStats().objects, 0);
}

// --- Particles ---

TEST_F(SceneEffectsTest, ParticlesAreRoundSpotsFacingTheCameraOneCallPerSystem) {
  addCamera();
  ParticleSystem& white = addParticles({0, 0, 5}, kWhite, 2);
  white.emit(1);
  ParticleSystem& spray = addParticles({0, 3, 5}, kWhite, 0.5f);
  spray.emitterRadius = 0.5f;
  spray.emit(40);
  engine::LogCapture log;
  const Frame frame = render();
  EXPECT_TRUE(near(centre(frame), 255, 255, 255)) << testing::PrintToString(centre(frame));
  // Its square's corners are outside the round spot.
  const int corner = 32 + static_cast<int>(32 * 0.9f / (5 * 0.577f));
  EXPECT_TRUE(near(frame.at(corner, corner), 51, 51, 51))
      << testing::PrintToString(frame.at(corner, corner));
  EXPECT_EQ(renderer_.lastDrawStats().particles, 41);
  EXPECT_EQ(renderer_.lastDrawStats().drawCalls, 3);  // sky and one per system
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneEffectsTest, ParticlesBehindASolidShapeAreHidden) {
  addCamera();
  addBox({0, 0, 4}, kRed);
  addParticles({0, 0, 6}, kWhite, 2).emit(1);
  EXPECT_TRUE(near(centre(render()), 255, 0, 0));
}

struct BlendCase {
  const char* name;
  bool additive;
  int r, g, b;  // the centre: red particles at half alpha over a blue box
};

TEST_F(SceneEffectsTest, ParticlesMixWithWhatIsBehindOrAddTheirLight) {
  const std::vector<BlendCase> cases = {
      {"mixed", false, 128, 0, 128},
      {"added", true, 128, 0, 255},
  };
  addCamera();
  addBox({0, 0, 8}, kBlue, {4, 4, 1});
  for (const BlendCase& row : cases) {
    SCOPED_TRACE(row.name);
    ParticleSystem& system = addParticles({0, 0, 5}, {1, 0, 0, 0.5f}, 2);
    system.additive = row.additive;
    system.emit(1);
    EXPECT_TRUE(near(centre(render()), row.r, row.g, row.b))
        << testing::PrintToString(centre(render()));
    system.gameObject().setActive(false);  // and with it its particles
  }
  EXPECT_TRUE(near(centre(render()), 0, 0, 255)) << "inactive systems draw nothing";
}

// --- Shadows ---

struct ShadowCase {
  const char* name;
  bool castShadow;
  float height;  // of the caster's bottom above the ground, metres
  bool dark;     // the ground right under it shows darker
};

TEST_F(SceneEffectsTest, AShadowLiesOnTheGroundUnderACasterAndFadesWithHeight) {
  const std::vector<ShadowCase> cases = {
      {"low", true, 1, true},
      {"no shadow wanted", false, 1, false},
      {"too high", true, 7, false},
  };
  // The ground is white and solid; the camera looks down at 45 degrees at
  // the point under the caster, past the caster's side.
  addCamera({0, 6, -6}, {0, 0, 0});
  GameObject& ground = addBox({0, -0.1f, 0}, kWhite, {40, 0.2f, 40}).gameObject();
  ground.addComponent<engine::BoxCollider>().setSize({40, 0.2f, 40});
  for (const ShadowCase& row : cases) {
    SCOPED_TRACE(row.name);
    MeshRenderer& caster = addBox({0, row.height + 0.5f, 0}, kRed);
    caster.castShadow = row.castShadow;
    const Rgba under = centre(render());
    if (row.dark) {
      EXPECT_LT(under.sum(), 3 * 200) << testing::PrintToString(under);
      EXPECT_TRUE(under.r == under.g && under.g == under.b) << "grey, not coloured";
      EXPECT_EQ(renderer_.lastDrawStats().shadows, 1);
    } else {
      EXPECT_TRUE(near(under, 255, 255, 255)) << testing::PrintToString(under);
      EXPECT_EQ(renderer_.lastDrawStats().shadows, 0);
    }
    caster.gameObject().setActive(false);
  }
}

// --- Quality ---

// What the quality cuts: a far box beyond its view distance, shadows, a
// share of the particles; at full quality all of it is drawn.
TEST_F(SceneEffectsTest, TheQualityCutsTheViewDistanceShadowsAndParticles) {
  struct Case {
    const char* name;
    engine::RenderQuality quality;
    int objects;    // of the near box on its shadow-casting ground and the far box
    int shadows;
    int particles;  // of 30
  };
  engine::RenderQuality shortView;
  shortView.viewDistance = 100;
  shortView.shadows = false;
  shortView.particleShare = 1.0f / 3;
  const std::vector<Case> cases = {
      {"full", engine::RenderQuality{}, 3, 1, 30},
      {"short", shortView, 2, 0, 10},
  };
  addCamera({0, 3, -6}, {0, 0, 10});
  GameObject& ground = addBox({0, -0.1f, 0}, kWhite, {40, 0.2f, 40}).gameObject();
  ground.addComponent<engine::BoxCollider>().setSize({40, 0.2f, 40});
  addBox({0, 0.7f, 0}, kRed).castShadow = true;
  addBox({0, 5, 160}, kBlue, Vec3::one() * 10);
  ParticleSystem& spray = addParticles({2, 2, 4}, kWhite, 0.3f);
  spray.emitterRadius = 1;
  spray.emit(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.renderQuality() = c.quality;
    const Frame frame = render();
    EXPECT_EQ(renderer_.lastDrawStats().objects, c.objects);
    EXPECT_EQ(renderer_.lastDrawStats().shadows, c.shadows);
    EXPECT_EQ(renderer_.lastDrawStats().particles, c.particles);
    const int blue = static_cast<int>(std::count_if(frame.pixels.begin(), frame.pixels.end(),
                                                    [](Rgba p) { return p.b > 150 && p.r < 80; }));
    if (c.objects == 3) {
      EXPECT_GT(blue, 0) << "the far box is seen";
    } else {
      EXPECT_EQ(blue, 0) << "nothing beyond the view distance";
    }
  }
}

}  // namespace
