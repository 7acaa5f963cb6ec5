// Static batches: scenery that stays put goes out in one call per placement
// and paint, drawn to the pixel as each piece would be alone (a renderer
// that has never batched anything is the reference), and a piece that moves,
// is repainted, edited, hidden or destroyed is drawn as it now is.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/scene_batches.h"
#include "desktop/scene_renderer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "desktop/window/gl_context.h"

namespace {

using desktop::SceneRenderer;
using engine::Color;
using engine::GameObject;
using engine::MeshData;
using engine::MeshRenderer;
using engine::Quat;
using engine::Vec3;
using window_test::Frame;

constexpr int kSide = 6;  // pieces along each side of the terrain
constexpr int kPieces = kSide * kSide;
constexpr int kFrameSize = 96;

// A flat tile `size` metres across from `corner`, facing up, split into
// `cells` x `cells` squares, in `color` with a darker stripe along one edge
// (so that a tile turned or moved shows it).
std::shared_ptr<MeshData> tile(float size, int cells, Color color, Vec3 corner = {}) {
  auto mesh = std::make_shared<MeshData>();
  const float step = size / static_cast<float>(cells);
  for (int r = 0; r <= cells; ++r) {
    for (int c = 0; c <= cells; ++c) {
      mesh->positions.push_back(corner + Vec3{c * step, 0, r * step});
      const float shade = r == 0 ? 0.5f : 1.0f;
      mesh->colors.push_back({color.r * shade, color.g * shade, color.b * shade, 1});
    }
  }
  const auto width = static_cast<std::uint32_t>(cells + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(cells); ++r) {
    for (std::uint32_t c = 0; c < static_cast<std::uint32_t>(cells); ++c) {
      const std::uint32_t i = r * width + c, up = i + width;
      mesh->indices.insert(mesh->indices.end(), {i, up, i + 1, i + 1, up, up + 1});
    }
  }
  mesh->revision = 1;
  return mesh;
}

class StaticBatchTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string problem = gl_.open();
    ASSERT_TRUE(problem.empty()) << problem;
    std::string error;
    ASSERT_TRUE(renderer_.init(&error)) << error;
    engine_.renderSettings().fog = false;
    GameObject& camera = engine_.createObject("Camera");
    camera.transform().setPosition({20, 14, -6});
    camera.transform().setRotation(Quat::lookRotation(Vec3{20, 0, 22} - Vec3{20, 14, -6}));
    camera_ = &camera.addComponent<engine::Camera>();
  }

  // A terrain of pieces 10 m across under one parent, lit, each with a
  // coarser look (in blue) from 30 m on; as a level's terrain, the pieces
  // sit where their parent does and their vertices in its space.
  GameObject& addTerrain(Vec3 position = {}, Vec3 scale = Vec3::one()) {
    GameObject& terrain = engine_.createObject("Terrain");
    terrain.transform().setPosition(position);
    terrain.transform().setLocalScale(scale);
    for (int i = 0; i < kPieces; ++i) {
      GameObject& piece = terrain.createChild("Piece" + std::to_string(i));
      const Vec3 corner{10.0f * static_cast<float>(i % kSide), 0,
                        10.0f * static_cast<float>(i / kSide)};
      auto& look = piece.addComponent<MeshRenderer>();
      const float shade = 0.4f + 0.6f * static_cast<float>(i) / kPieces;
      look.mesh = tile(10, 4, {shade, 0.8f, 0.3f, 1}, corner);
      look.lods = {{30, tile(10, 1, {0.2f, 0.3f, 0.9f, 1}, corner)}};
      look.material = {"Terrain", Color::white()};
      pieces_.push_back(&look);
    }
    return terrain;
  }

  Frame render(SceneRenderer& renderer) {
    window_test::Framebuffer target(kFrameSize, kFrameSize);
    window_test::DepthBuffer depth(kFrameSize, kFrameSize);
    EXPECT_TRUE(target.complete());
    target.clear({0, 0, 0, 255});
    renderer.draw(engine_, kFrameSize, kFrameSize);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return target.read();
  }
  Frame render() { return render(renderer_); }

  // Draws frames until whatever stayed put since the last one has settled
  // into its batch, and the frame after that.
  Frame settle() {
    for (std::uint64_t i = 0; i <= desktop::scene::kSettleFrames; ++i) render();
    return render();
  }

  // The scene as a renderer that has never batched anything draws it.
  Frame alone() {
    SceneRenderer fresh;
    std::string error;
    EXPECT_TRUE(fresh.init(&error)) << error;
    Frame frame = render(fresh);
    fresh_ = fresh.lastDrawStats();
    return frame;
  }

  const desktop::SceneDrawStats& stats() const { return renderer_.lastDrawStats(); }

  window_test::GlContext gl_;  // first in, last out: the others need its context
  SceneRenderer renderer_;
  engine::Engine engine_;
  engine::Camera* camera_ = nullptr;
  std::vector<MeshRenderer*> pieces_;
  desktop::SceneDrawStats fresh_;
};

TEST_F(StaticBatchTest, PiecesThatStayPutGoOutInOneCallAndLookTheSameToThePixel) {
  addTerrain();
  const Frame first = render();
  const desktop::SceneDrawStats before = stats();
  EXPECT_EQ(before.batched, 0) << "nothing has settled yet";
  EXPECT_GT(before.coarse, 0) << "the far pieces take their coarser look";
  EXPECT_GT(before.culled, 0) << "some pieces are out of sight";
  EXPECT_GT(before.drawCalls, 8);

  const Frame batched = settle();
  EXPECT_EQ(stats().drawCalls, 2) << "the sky and the terrain";
  EXPECT_EQ(stats().batched, before.objects);
  EXPECT_EQ(stats().objects, before.objects);
  EXPECT_EQ(stats().culled, before.culled);
  EXPECT_EQ(stats().coarse, before.coarse);
  EXPECT_EQ(stats().triangles, before.triangles);
  EXPECT_TRUE(batched.pixels == first.pixels);
}

// The camera moving changes which pieces are in sight and which take their
// coarser look; the batch follows, as each piece alone would.
TEST_F(StaticBatchTest, ThePiecesInSightAndTheirLooksFollowTheCamera) {
  addTerrain();
  settle();
  for (Vec3 at : {Vec3{5, 30, -30}, Vec3{35, 6, 20}, Vec3{-20, 3, 5}}) {
    camera_->transform().setPosition(at);
    camera_->transform().setRotation(Quat::lookRotation(Vec3{20, 0, 20} - at));
    const Frame frame = render();
    EXPECT_GT(stats().batched, 0) << at.x;
    EXPECT_EQ(stats().batched, stats().objects) << at.x;
    EXPECT_TRUE(frame.pixels == alone().pixels) << at.x;
    EXPECT_EQ(stats().culled, fresh_.culled) << at.x;
    EXPECT_EQ(stats().coarse, fresh_.coarse) << at.x;
    EXPECT_EQ(stats().triangles, fresh_.triangles) << at.x;
  }
}

struct ChangeCase {
  const char* name;
  std::function<void(engine::Engine&, MeshRenderer&)> change;
  int drawnAfter;  // of the pieces in sight before
  bool rejoins;    // it settles into the batch again
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ABatchedPiece : public StaticBatchTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ABatchedPiece, IsDrawnAsItNowIsTheFrameItChanges) {
  addTerrain();
  settle();
  const int inSight = stats().objects;
  ASSERT_EQ(stats().batched, inSight);
  // The piece nearest the camera, in sight and at full detail.
  MeshRenderer& piece = *pieces_[1];
  GetParam().change(engine_, piece);

  const Frame frame = render();
  EXPECT_TRUE(frame.pixels == alone().pixels);
  EXPECT_EQ(stats().objects, inSight + GetParam().drawnAfter);
  EXPECT_EQ(stats().batched, inSight - 1);

  const Frame later = settle();
  EXPECT_TRUE(later.pixels == alone().pixels);
  EXPECT_EQ(stats().batched, inSight - 1 + (GetParam().rejoins ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ABatchedPiece,
    testing::Values(
        ChangeCase{"moved",
                   [](engine::Engine&, MeshRenderer& piece) {
                     piece.transform().setLocalPosition(piece.transform().localPosition() +
                                                        Vec3{2, 1, 0});
                   },
                   0, true},
        ChangeCase{"turned",
                   [](engine::Engine&, MeshRenderer& piece) {
                     piece.transform().setLocalRotation(Quat::euler({0, 30, 0}));
                   },
                   0, true},
        ChangeCase{"repainted",
                   [](engine::Engine&, MeshRenderer& piece) {
                     piece.material.color = {1, 0.2f, 0.2f, 1};
                   },
                   0, true},
        ChangeCase{"made unlit",
                   [](engine::Engine&, MeshRenderer& piece) { piece.material.unlit = true; }, 0,
                   true},
        ChangeCase{"its mesh edited",
                   [](engine::Engine&, MeshRenderer& piece) {
                     auto edited = std::const_pointer_cast<MeshData>(piece.mesh);
                     for (Vec3& p : edited->positions) p.y += 1.5f;
                     ++edited->revision;
                   },
                   0, true},
        ChangeCase{"its mesh replaced",
                   [](engine::Engine&, MeshRenderer& piece) {
                     piece.mesh = tile(6, 2, {1, 1, 0, 1}, {10, 0.5f, 0});
                   },
                   0, true},
        ChangeCase{"its coarser look dropped",
                   [](engine::Engine&, MeshRenderer& piece) { piece.lods.clear(); }, 0, true},
        ChangeCase{"made a shadow caster",
                   [](engine::Engine&, MeshRenderer& piece) { piece.castShadow = true; }, 0,
                   false},
        ChangeCase{"made see-through",
                   [](engine::Engine&, MeshRenderer& piece) { piece.material.color.a = 0.5f; },
                   0, false},
        ChangeCase{"disabled",
                   [](engine::Engine&, MeshRenderer& piece) { piece.setEnabled(false); }, -1,
                   false},
        ChangeCase{"hidden with its object",
                   [](engine::Engine&, MeshRenderer& piece) {
                     piece.gameObject().setActive(false);
                   },
                   -1, false},
        ChangeCase{"destroyed",
                   [](engine::Engine& engine, MeshRenderer& piece) {
                     engine.destroy(piece.gameObject());
                     engine.runFrames(1);
                   },
                   -1, false}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == ' ' || c == '-') c = '_';
      }
      return name;
    });

// A piece shown again after being hidden is drawn at once, from its batch
// when nothing else about it changed.
TEST_F(StaticBatchTest, APieceShownAgainIsDrawnFromItsBatch) {
  addTerrain();
  settle();
  const int inSight = stats().objects;
  pieces_[1]->setEnabled(false);
  render();
  pieces_[1]->setEnabled(true);
  const Frame frame = render();
  EXPECT_EQ(stats().batched, inSight);
  EXPECT_TRUE(frame.pixels == alone().pixels);
}

struct PlacementCase {
  const char* name;
  Vec3 position, scale;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class ATerrainPlaced : public StaticBatchTest,
                       public testing::WithParamInterface<PlacementCase> {};

// Mirrored terrains show their outside; two terrains are a batch each.
TEST_P(ATerrainPlaced, IsBatchedAndDrawnAsAlone) {
  addTerrain(GetParam().position, GetParam().scale);
  addTerrain(GetParam().position + Vec3{0, -3, 0}, GetParam().scale);
  const Frame batched = settle();
  EXPECT_EQ(stats().batched, stats().objects);
  EXPECT_EQ(stats().drawCalls, 3) << "the sky and a call per terrain";
  EXPECT_TRUE(batched.pixels == alone().pixels);
}

INSTANTIATE_TEST_SUITE_P(Placements, ATerrainPlaced,
                         testing::Values(PlacementCase{"plain", {}, Vec3::one()},
                                         PlacementCase{"mirrored", {40, 0, 0}, {-1, 1, 1}},
                                         PlacementCase{"scaled", {5, 0, 5}, {0.5f, 2, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// What cannot be batched is drawn alone however long it stays put: shapes
// (already one call per shape), shadow casters, see-through meshes, big cut-up
// meshes and meshes that cannot be drawn.
TEST_F(StaticBatchTest, WhatCannotJoinIsDrawnAloneAsBefore) {
  auto& box = engine_.createObject("Box").addComponent<MeshRenderer>();
  box.transform().setPosition({18, 0, 10});
  box.material = {"Paint", {1, 0, 0, 1}};
  auto addMesh = [&](Vec3 at, std::shared_ptr<const MeshData> mesh) -> MeshRenderer& {
    auto& renderer = engine_.createObject("Mesh").addComponent<MeshRenderer>();
    renderer.transform().setPosition(at);
    renderer.mesh = std::move(mesh);
    renderer.material = {"Ground", Color::white()};
    return renderer;
  };
  addMesh({10, 0, 5}, tile(6, 2, {0, 1, 0, 1})).castShadow = true;
  addMesh({20, 0, 5}, tile(6, 2, {0, 1, 0, 1})).material.color.a = 0.5f;
  addMesh({0, -1, 0}, tile(60, 30, {0.5f, 0.5f, 0.5f, 1}));  // 1800 triangles
  auto broken = std::make_shared<MeshData>();
  broken->positions = {{0, 0, 0}};
  broken->indices = {0, 1, 2};
  addMesh({}, broken);
  const Frame first = render();
  const desktop::SceneDrawStats before = stats();
  const Frame later = settle();
  EXPECT_EQ(stats().batched, 0);
  EXPECT_EQ(stats().drawCalls, before.drawCalls);
  EXPECT_EQ(stats().objects, before.objects);
  EXPECT_TRUE(later.pixels == first.pixels);
}

}  // namespace
