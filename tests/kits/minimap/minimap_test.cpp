// The minimap: where world points land on the map, the player's arrow
// following a driven vehicle, markers on objects and points, and the roads
// cut to the map.

#include "kits/minimap/minimap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/log.h"
#include "kits/vehicle/autopilot_course.h"

namespace kits {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;
// The default map is 300 pixels square with a 6-pixel frame: 288 inside.
constexpr float kInner = 288, kHalf = kInner / 2;

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class MinimapTest : public test::AutopilotCourse {
 protected:
  MinimapTest() : minimap(buildMinimap(engine, nullptr)) {}

  engine::GameObject& playerAt(Vec3 position, float yawDegrees = 0) {
    engine::GameObject& object = engine.createObject("Player");
    object.transform().setPosition(position);
    object.transform().setRotation(engine::Quat::euler(0, yawDegrees, 0));
    return object;
  }
  static Vec2 iconAt(const Minimap::Marker& marker) {
    return marker.icon->getComponent<engine::RectTransform>()->anchoredPosition;
  }
  static bool iconShown(const Minimap::Marker& marker) {
    return marker.icon && marker.icon->activeInHierarchy();
  }

  Minimap& minimap;
};

// World points on the map: the whole world fixed, or a view centred on the
// player; a point outside the view is hidden unless it is pinned to the edge.
TEST_F(MinimapTest, PlacesWorldPointsOnTheMapAndHidesOrPinsThoseOutsideTheView) {
  struct Case {
    const char* name;
    float viewSize;  // metres across; 0: the whole world
    Vec3 player;
    Vec3 point;
    bool pinned;
    bool visible;
    Vec2 expected;  // reference pixels from the map's centre
  };
  const float whole = kInner / 1000;  // the world is 1000 m across
  const float near = kInner / 320;
  const Case cases[] = {
      {"whole world: the centre", 0, {300, 0, 300}, {0, 0, 0}, false, true, {0, 0}},
      {"whole world: east and north", 0, {0, 0, 0}, {250, 7, 400}, false, true,
       {250 * whole, 400 * whole}},
      {"whole world: the south-west corner", 0, {0, 0, 0}, {-450, 0, -450}, false, true,
       {-450 * whole, -450 * whole}},
      {"whole world: at the edge, kept inside the frame", 0, {0, 0, 0}, {495, 0, 0}, false, true,
       {kHalf - 11, 0}},
      {"centred: ahead and to the left", 320, {100, 0, -50}, {60, 0, 30}, false, true,
       {-40 * near, 80 * near}},
      {"centred: the player's own spot", 320, {100, 0, -50}, {100, 5, -50}, false, true, {0, 0}},
      {"centred: out of view", 320, {100, 0, -50}, {100, 0, 300}, false, false,
       {0, 350 * near}},
      {"centred: pinned north", 320, {100, 0, -50}, {100, 0, 300}, true, true,
       {0, kHalf - 11}},
      {"centred: pinned north-east, along its bearing", 320, {0, 0, 0}, {400, 0, 200}, true, true,
       {kHalf - 11, (kHalf - 11) / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    minimap.viewSize = c.viewSize;
    engine::GameObject& player = playerAt(c.player);
    minimap.SetPlayer(&player);
    const int id = minimap.AddMarker(MinimapMarkerKind::Goal, c.point, c.pinned);
    engine.tick(0.02);
    const Minimap::Marker& marker = *minimap.marker(id);
    EXPECT_EQ(marker.visible, c.visible);
    EXPECT_EQ(iconShown(marker), c.visible);
    if (c.visible) {
      expectNear(marker.mapPosition, c.expected);
      expectNear(iconAt(marker), c.expected);
    } else {
      expectNear(minimap.worldToMap(c.point), c.expected);
    }
    minimap.RemoveMarker(id);
    engine.destroy(player);
    engine.tick(0.02);
  }
}

// A vehicle driven round a bend: every frame the map is centred on it, a
// fixed marker sits where its offset from the vehicle says, and the arrow
// points the way the vehicle faces.
TEST_F(MinimapTest, FollowsADrivenVehicleAndTurnsItsArrowWithIt) {
  test::makeRoad(engine);
  VehicleController& car = spawnFromCatalog(kMedium);
  test::attachAutopilot(car, {{{0, 0, 40}}, {{40, 0, 80}}, {{80, 0, 80}}}, 45);
  minimap.SetPlayer(&car.gameObject());
  const Vec3 station{30, 0, 50};
  const int id = minimap.AddMarker(MinimapMarkerKind::FuelStation, station);
  const float scale = kInner / minimap.viewSize;
  EXPECT_FLOAT_EQ(minimap.scale(), scale);
  float turned = 0;
  for (int frame = 0; frame < 400; ++frame) {
    engine.tick(0.02);
    const Vec3 at = car.transform().position();
    const Vec3 forward = car.transform().forward();
    expectNear(Vec2{minimap.viewCentre().x, minimap.viewCentre().z}, Vec2{at.x, at.z});
    const Minimap::Marker& marker = *minimap.marker(id);
    ASSERT_TRUE(marker.visible);
    expectNear(iconAt(marker), {(station.x - at.x) * scale, (station.z - at.z) * scale}, 0.05f);
    EXPECT_NEAR(minimap.playerHeading(), std::atan2(forward.x, forward.z), 1e-3f);
    turned = std::max(turned, minimap.playerHeading());
    // The arrow's tip: at the centre, ahead along the heading.
    const auto& strokes = minimap.playerArrow->strokes;
    ASSERT_FALSE(strokes.empty());
    const Vec2 tip = strokes.front().from;
    EXPECT_GT(tip.x * forward.x + tip.y * forward.z, 0.5f * minimap.playerArrowSize * 0.6f);
  }
  EXPECT_GT(turned, kPi / 4) << "the drive should turn east";
  EXPECT_GT(car.transform().position().z, 40);
}

// Markers on objects show while their object is active, follow it, and go
// with it; the map can be hidden and shown, and kinds of markers cleared.
TEST_F(MinimapTest, MarkersOnObjectsFollowTheirObjectAndTheMapShowsAndHides) {
  minimap.viewSize = 0;  // the whole world: nothing moves but the markers
  engine::GameObject& trigger = engine.createObject("Trigger");
  engine::GameObject& flag = trigger.createChild("Flag");
  trigger.transform().setPosition({100, 0, 0});
  const int onTrigger = minimap.AddMarker(MinimapMarkerKind::Challenge, flag);
  const int station = minimap.AddMarker(MinimapMarkerKind::FuelStation, Vec3{-200, 0, 0});
  const int goal = minimap.AddMarker(MinimapMarkerKind::Goal, Vec3{0, 0, 200}, true);
  engine.tick(0.02);
  const float scale = kInner / 1000;
  EXPECT_TRUE(iconShown(*minimap.marker(onTrigger)));
  expectNear(iconAt(*minimap.marker(onTrigger)), {100 * scale, 0});
  EXPECT_EQ(minimap.marker(onTrigger)->icon->getComponent<engine::Image>()->color,
            markerColor(MinimapMarkerKind::Challenge));
  // Every kind has a colour of its own.
  const MinimapMarkerKind kinds[] = {MinimapMarkerKind::Challenge, MinimapMarkerKind::FuelStation,
                                     MinimapMarkerKind::Goal, MinimapMarkerKind::Other,
                                     MinimapMarkerKind::Opponent};
  for (MinimapMarkerKind a : kinds) {
    for (MinimapMarkerKind b : kinds) {
      if (a != b) {
        EXPECT_NE(markerColor(a), markerColor(b));
      }
    }
  }

  trigger.transform().setPosition({0, 0, -300});
  engine.tick(0.02);
  expectNear(iconAt(*minimap.marker(onTrigger)), {0, -300 * scale});

  flag.setActive(false);  // the trigger is used: its marker child is hidden
  engine.tick(0.02);
  EXPECT_FALSE(iconShown(*minimap.marker(onTrigger)));
  flag.setActive(true);
  engine.tick(0.02);
  EXPECT_TRUE(iconShown(*minimap.marker(onTrigger)));

  minimap.ShowMarker(station, false);
  engine.tick(0.02);
  EXPECT_FALSE(iconShown(*minimap.marker(station)));

  minimap.Show(false);
  EXPECT_FALSE(minimap.isShown());
  EXPECT_FALSE(minimap.canvas->enabled());
  trigger.transform().setPosition({200, 0, 0});
  engine.tick(0.02);
  minimap.Show(true);
  EXPECT_TRUE(minimap.isShown());
  expectNear(iconAt(*minimap.marker(onTrigger)), {200 * scale, 0});

  minimap.RemoveMarkers(MinimapMarkerKind::Goal);
  EXPECT_EQ(minimap.marker(goal), nullptr);
  engine.destroy(trigger);
  engine.tick(0.02);
  engine.tick(0.02);
  EXPECT_EQ(minimap.marker(onTrigger), nullptr);
  ASSERT_EQ(minimap.markers().size(), 1u);
  EXPECT_EQ(minimap.markers().front().id, station);
}

// Roads are strokes cut to the map, tracks under roads; bad roads are
// refused with a log line.
TEST_F(MinimapTest, DrawsRoadsCutToTheMapAndRefusesBadOnes) {
  minimap.viewSize = 320;
  engine::GameObject& player = playerAt({0, 0, 0});
  minimap.SetPlayer(&player);
  engine::LogCapture log;
  minimap.SetRoads({
      {{{-1000, 0, 0}, {1000, 0, 0}}, 10, false},           // across the whole map
      {{{0, 0, 50}, {0, 0, 100}}, 6, true},                  // a track inside
      {{{500, 0, 500}, {600, 0, 500}}, 8, false},            // far away
      {{{0, 0, 0}, {std::nanf(""), 0, 10}}, 8, false},       // not a number
      {{{0, 0, 0}}, 8, false},                               // one point
  });
  EXPECT_EQ(minimap.roads().size(), 3u);
  EXPECT_EQ(log.count("not drawn"), 2);
  EXPECT_TRUE(minimap.roads().front().offRoad) << "tracks are drawn first";
  engine.tick(0.02);
  const auto& strokes = minimap.roadLines->strokes;
  ASSERT_EQ(strokes.size(), 2u);
  const float scale = kInner / 320;
  // The track: where it lies, in its colour and width.
  expectNear(strokes[0].from, {0, 50 * scale});
  expectNear(strokes[0].to, {0, 100 * scale});
  EXPECT_FLOAT_EQ(strokes[0].width, 6 * scale);
  EXPECT_FLOAT_EQ(strokes[1].width, 10 * scale);
  EXPECT_EQ(strokes[0].color, Minimap::kTrackColor);
  // The road: cut at the map's sides.
  expectNear(strokes[1].from, {-kHalf, 0});
  expectNear(strokes[1].to, {kHalf, 0});
  EXPECT_EQ(strokes[1].color, Minimap::kRoadColor);

  // Driving north moves the road down the map; far enough, it leaves it.
  player.transform().setPosition({0, 0, 100});
  engine.tick(0.02);
  ASSERT_EQ(strokes.size(), 2u);
  expectNear(strokes[1].from, {-kHalf, -100 * scale});
  player.transform().setPosition({0, 0, 400});
  engine.tick(0.02);
  EXPECT_TRUE(strokes.empty());
}

}  // namespace
}  // namespace kits
