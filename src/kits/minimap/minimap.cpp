/*
 * Draws a top-down map of the world: roads, coloured areas, markers and an arrow for the player,
 * with world x to the right and world z upwards. The setters only store content in world
 * coordinates. Each late update runs Refresh, which settles the map's centre and the player's
 * heading first, because the layout steps after it turn world points into map pixels from that
 * centre and the current scale. Two pairs of lists are matched by index, roads with their bounds
 * and areas with their icons, so they must be rebuilt together. buildMinimap makes the widgets and
 * hands them to the component.
 */
#include "kits/minimap/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace kits {

using engine::Vec2;
using engine::Vec3;

namespace {

// The frame around the map, reference pixels.
constexpr float kFrame = 6;
// Thinnest a road and a track are drawn, reference pixels: wide enough to
// read at a glance, whatever the scale.
constexpr float kThinnestRoad = 6, kThinnestTrack = 4;
constexpr engine::Color kArrowOutline{0.05f, 0.05f, 0.06f, 1};

// Height is checked as well, although the map itself only uses x and z.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Cuts the segment a→b to the rect |x| ≤ half.x, |y| ≤ half.y (Liang–Barsky);
// false when nothing of it is inside.
bool clip(Vec2& a, Vec2& b, Vec2 half) {
  // t0..t1 is the part of the segment still inside, as fractions from a to b. For each edge p is
  // the movement towards it and q the room left before it. With half 10, a line from (-20, 0) to
  // (20, 0) enters at -10 / -40 = 0.25 and leaves at 30 / 40 = 0.75, which gives (-10, 0) to (10,
  // 0).
  float t0 = 0, t1 = 1;
  const Vec2 d = b - a;
  const float p[4] = {-d.x, d.x, -d.y, d.y};
  const float q[4] = {a.x + half.x, half.x - a.x, a.y + half.y, half.y - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this edge never crosses it and would divide by zero. It is either
    // wholly outside, or not limited by this edge.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const float t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    // Leaving one edge before entering another means a miss. A segment that only touches the rect
    // has t0 equal to t1 and is kept with no length.
    if (t0 > t1) return false;
  }
  // Both new ends are measured from the old a, which the next line overwrites.
  const Vec2 start = a;
  a = start + d * t0;
  b = start + d * t1;
  return true;
}

void show(engine::GameObject& object, bool shown) {
  if (object.activeSelf() != shown) object.setActive(shown);
}

// Adds the RectTransform when the object has none, so the same call serves for building a widget
// and for moving it on each refresh.
engine::RectTransform& rectOn(engine::GameObject& object, Vec2 position, Vec2 size) {
  auto* rect = object.getComponent<engine::RectTransform>();
  if (!rect) rect = &object.addComponent<engine::RectTransform>();
  rect->anchoredPosition = position;
  rect->size = size;
  return *rect;
}

}  // namespace

engine::Color markerColor(MinimapMarkerKind kind) {
  switch (kind) {
    case MinimapMarkerKind::Challenge:
      return {1.0f, 0.62f, 0.1f, 1};
    case MinimapMarkerKind::FuelStation:
      return {0.2f, 0.85f, 0.35f, 1};
    case MinimapMarkerKind::Goal:
      return {0.95f, 0.2f, 0.25f, 1};
    case MinimapMarkerKind::Opponent:
      return {0.75f, 0.35f, 0.95f, 1};
    // Shares the colour below with any value that has no case of its own.
    case MinimapMarkerKind::Other:
      break;
  }
  return {0.3f, 0.75f, 1.0f, 1};
}

Minimap::Minimap() {
  registerOperation("Refresh", &Minimap::Refresh);
  registerOperation("ShowMap", &Minimap::ShowMap);
  registerOperation("HideMap", &Minimap::HideMap);
}

// --- Content -------------------------------------------------------------------

void Minimap::SetRoads(std::vector<MinimapRoad> roads) {
  roads_.clear();
  for (std::size_t i = 0; i < roads.size(); ++i) {
    MinimapRoad& road = roads[i];
    const auto bad = std::find_if(road.points.begin(), road.points.end(),
                                  [](Vec3 point) { return !finite(point); });
    // One bad point drops the whole road. The check also guarantees the points[0] read for the
    // bounds below, and at least one piece to draw.
    if (bad != road.points.end() || road.points.size() < 2) {
      engine::log::error("minimap '" + gameObject().path() + "': road " + std::to_string(i) +
                         " needs two or more finite points; not drawn");
      continue;
    }
    // An unusable width falls back to the default of MinimapRoad instead of losing the road.
    if (!std::isfinite(road.width) || road.width <= 0) road.width = MinimapRoad{}.width;
    roads_.push_back(std::move(road));
  }
  // Tracks under roads, so a road crossing a track stays whole.
  std::stable_partition(roads_.begin(), roads_.end(),
                        [](const MinimapRoad& road) { return road.offRoad; });
  // Built only after the reordering above, because layoutRoads looks up roadBounds_[r] for
  // roads_[r].
  roadBounds_.clear();
  for (const MinimapRoad& road : roads_) {
    // Starts at the road's own first point, since starting from zero would stretch every box to
    // the world's origin.
    Bounds b{road.points[0].x, road.points[0].z, road.points[0].x, road.points[0].z};
    for (const Vec3& p : road.points) {
      b = {std::min(b.minX, p.x), std::min(b.minZ, p.z), std::max(b.maxX, p.x),
           std::max(b.maxZ, p.z)};
    }
    // The box covers the road's width, not just its centre line: a road along z at x = 100 with
    // width 8 spans x from 96 to 104.
    const float half = road.width / 2;
    roadBounds_.push_back({b.minX - half, b.minZ - half, b.maxX + half, b.maxZ + half});
  }
}

void Minimap::SetAreas(std::vector<MinimapArea> areas) {
  areas_.clear();
  for (const MinimapArea& area : areas) {
    // Areas with a corner that is not finite are left out without a log entry.
    if (finite(area.min) && finite(area.max)) areas_.push_back(area);
  }
  for (const auto& icon : areaIcons_) {
    if (engine::GameObject* object = icon.get()) engine().destroy(*object);
  }
  areaIcons_.clear();
  engine::GameObject* root = areasRoot.get();
  // Without a root the areas stay stored but get no icons, and layoutAreas then has nothing to
  // place.
  if (!root) return;
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    engine::GameObject& object = root->createChild("Area" + std::to_string(i + 1));
    // The rect has no size until layoutAreas gives it one.
    rectOn(object, {}, {});
    auto& image = object.addComponent<engine::Image>();
    image.color = areas_[i].color;
    image.raycastTarget = false;
    areaIcons_.push_back(object);
  }
}

int Minimap::AddMarker(MinimapMarkerKind kind, engine::GameObject& target, bool pinToEdge) {
  Marker marker;
  marker.id = nextId_++;
  marker.kind = kind;
  marker.target = target;
  // Stays true after the target is destroyed. That is how layoutMarkers tells a marker that lost
  // its object from one that was placed at a fixed point.
  marker.followsTarget = true;
  marker.position = target.transform().position();
  marker.pinToEdge = pinToEdge;
  markers_.push_back(marker);
  return marker.id;
}

// Returns 0 when the point is refused.
int Minimap::AddMarker(MinimapMarkerKind kind, Vec3 position, bool pinToEdge) {
  if (!finite(position)) {
    engine::log::error("minimap '" + gameObject().path() +
                       "': a marker at a point that is not finite; not added");
    return 0;
  }
  Marker marker;
  marker.id = nextId_++;
  marker.kind = kind;
  marker.position = position;
  marker.pinToEdge = pinToEdge;
  markers_.push_back(marker);
  return marker.id;
}

void Minimap::MoveMarker(int id, Vec3 position) {
  for (Marker& marker : markers_) {
    if (marker.id == id && finite(position)) {
      marker.position = position;
      // The marker becomes a fixed one. Both fields must change together: with followsTarget still
      // set and no target, the next layoutMarkers would remove the marker.
      marker.target.reset();
      marker.followsTarget = false;
    }
  }
}

void Minimap::ShowMarker(int id, bool shown) {
  for (Marker& marker : markers_) {
    // This is the caller's wish only. layoutMarkers combines it with the target's state and the
    // view, so the icon changes at the next refresh.
    if (marker.id == id) marker.shown = shown;
  }
}

void Minimap::RemoveMarker(int id) {
  std::erase_if(markers_, [&](Marker& marker) {
    if (marker.id != id) return false;
    // The icon is a separate scene object that would stay on the map if only the entry were
    // erased.
    if (engine::GameObject* icon = marker.icon.get()) engine().destroy(*icon);
    return true;
  });
}

void Minimap::RemoveMarkers(MinimapMarkerKind kind) {
  std::erase_if(markers_, [&](Marker& marker) {
    if (marker.kind != kind) return false;
    if (engine::GameObject* icon = marker.icon.get()) engine().destroy(*icon);
    return true;
  });
}

// The result points into markers_, and a refresh can erase entries there, so look the marker up
// again by its id instead of keeping the pointer.
const Minimap::Marker* Minimap::marker(int id) const {
  for (const Marker& marker : markers_) {
    if (marker.id == id) return &marker;
  }
  return nullptr;
}

void Minimap::Show(bool shown) {
  // The canvas has to be enabled before Refresh, which returns at once while the map is hidden.
  if (engine::Canvas* c = canvas.get()) c->setEnabled(shown);
  if (shown) Refresh();
}

bool Minimap::isShown() const {
  const engine::Canvas* c = canvas.get();
  return c && c->isActiveAndEnabled();
}

// --- The view ------------------------------------------------------------------

Vec2 Minimap::mapHalfSize() const {
  const engine::RectTransform* rect = map.get();
  if (!rect) return {0, 0};
  // The frame takes its width from both sides: a map 212 wide has 200 inside, so half is 100. A
  // map smaller than its frame yields 0, not a negative size.
  const Vec2 inner = rect->size - Vec2{2 * kFrame, 2 * kFrame};
  return {std::max(inner.x, 0.0f) / 2, std::max(inner.y, 0.0f) / 2};
}

float Minimap::scale() const {
  const Vec2 half = mapHalfSize();
  // Map pixels per world unit. A positive viewSize is the stretch of world shown across the map's
  // width: 200 pixels for 400 units gives 0.5.
  if (viewSize > 0 && std::isfinite(viewSize)) return 2 * half.x / viewSize;
  // Otherwise the whole world has to fit, so the tighter direction decides: 1000 by 500 units on
  // 200 by 200 pixels gives min(0.2, 0.4) = 0.2. The floor of 1 avoids dividing by zero for an
  // empty world.
  const float width = std::max(worldMax.x - worldMin.x, 1.0f);
  const float depth = std::max(worldMax.z - worldMin.z, 1.0f);
  return std::min(2 * half.x / width, 2 * half.y / depth);
}

Vec2 Minimap::worldToMap(Vec3 world) const {
  Vec3 centre = centre_;
  // Before the first refresh there is no stored centre, so one is worked out here for callers that
  // ask early.
  if (!hasCentre_) {
    const bool follows = viewSize > 0 && player.get();
    centre = follows ? player->transform().position() : (worldMin + worldMax) * 0.5f;
  }
  const float s = scale();
  return {(world.x - centre.x) * s, (world.z - centre.z) * s};
}

void Minimap::lateUpdate() { Refresh(); }

void Minimap::Refresh() {
  if (!isShown() || !map.get()) return;
  engine::GameObject* followed = player.get();
  // When the view follows a player that is gone, neither branch runs and the map stays where it
  // was.
  if (viewSize > 0 && followed) {
    centre_ = followed->transform().position();
  } else if (viewSize <= 0) {
    centre_ = (worldMin + worldMax) * 0.5f;
  }
  hasCentre_ = true;
  if (followed) {
    const Vec3 forward = followed->transform().forward();
    // A vehicle pointing straight up or down has no direction on the ground, so the last heading
    // is kept. Heading 0 is along +z, and a forward of (1, 0, 0) gives a quarter turn, to the
    // right on the map.
    if (std::fabs(forward.x) + std::fabs(forward.z) > 1e-4f) {
      heading_ = std::atan2(forward.x, forward.z);
    }
  }
  layoutAreas();
  layoutRoads();
  layoutMarkers();
  layoutPlayer();
}

void Minimap::layoutAreas() {
  const Vec2 half = mapHalfSize();
  for (std::size_t i = 0; i < areas_.size() && i < areaIcons_.size(); ++i) {
    engine::GameObject* icon = areaIcons_[i].get();
    if (!icon) continue;
    Vec2 a = worldToMap(areas_[i].min), b = worldToMap(areas_[i].max);
    // The corners are sorted, so they may come in either order, then cut to the map. With half.x
    // at 100, an area from -150 to 50 becomes -100 to 50: centre -25, width 150.
    const Vec2 low{std::max(std::min(a.x, b.x), -half.x), std::max(std::min(a.y, b.y), -half.y)};
    const Vec2 high{std::min(std::max(a.x, b.x), half.x), std::min(std::max(a.y, b.y), half.y)};
    const bool inView = high.x > low.x && high.y > low.y;
    show(*icon, inView);
    if (inView) rectOn(*icon, (low + high) * 0.5f, high - low);
  }
}

void Minimap::layoutRoads() {
  engine::UiLines* lines = roadLines.get();
  if (!lines) return;
  const Vec2 half = mapHalfSize();
  const float s = scale();
  lines->strokes.clear();
  // A map without inner width has scale 0, which would divide by zero below. The strokes are
  // already cleared, so no old roads remain.
  if (s <= 0) return;
  // The view on the ground, for leaving out roads wholly outside it.
  const float reachX = half.x / s, reachZ = half.y / s;
  const float viewMinX = centre_.x - reachX, viewMaxX = centre_.x + reachX;
  const float viewMinZ = centre_.z - reachZ, viewMaxZ = centre_.z + reachZ;
  for (std::size_t r = 0; r < roads_.size(); ++r) {
    const MinimapRoad& road = roads_[r];
    const Bounds& b = roadBounds_[r];
    if (b.maxX < viewMinX || b.minX > viewMaxX || b.maxZ < viewMinZ || b.minZ > viewMaxZ) {
      continue;
    }
    // Far zoomed out, roads keep a readable width: 8 units at scale 0.5 would be 4 pixels, so a
    // road is drawn 6 wide.
    const float width = std::max(road.width * s, road.offRoad ? kThinnestTrack : kThinnestRoad);
    const engine::Color color = road.offRoad ? kTrackColor : kRoadColor;
    for (std::size_t i = 1; i < road.points.size(); ++i) {
      Vec2 a = worldToMap(road.points[i - 1]), b = worldToMap(road.points[i]);
      // Each piece reaches half a width past its joints, so corners stay closed.
      const Vec2 d = b - a;
      const float length = d.length();
      // A piece with practically no length has no direction to extend along.
      if (length > 1e-4f) {
        const Vec2 extend = d * (width / 2 / length);
        // Only inner joints are extended; the road's first and last points stay where they are.
        if (i > 1) a = a - extend;
        if (i + 1 < road.points.size()) b = b + extend;
      }
      // Clipping comes last because the extension may have pushed an end past the border.
      if (clip(a, b, half)) lines->strokes.push_back({a, b, width, color});
    }
  }
}

engine::GameObject* Minimap::iconFor(Marker& marker) {
  // Icons are made the first time a marker is visible and then reused, so the kind's colour is set
  // just once.
  if (engine::GameObject* icon = marker.icon.get()) return icon;
  engine::GameObject* root = markersRoot.get();
  if (!root) return nullptr;
  engine::GameObject& icon = root->createChild("Marker" + std::to_string(marker.id));
  rectOn(icon, {}, {markerSize, markerSize});
  auto& image = icon.addComponent<engine::Image>();
  image.color = markerColor(marker.kind);
  image.raycastTarget = false;
  marker.icon = icon;
  return &icon;
}

void Minimap::layoutMarkers() {
  // Markers whose object is gone are forgotten.
  std::erase_if(markers_, [&](Marker& marker) {
    if (!marker.followsTarget || marker.target.get()) return false;
    if (engine::GameObject* icon = marker.icon.get()) engine().destroy(*icon);
    return true;
  });
  const Vec2 half = mapHalfSize();
  // Where an icon's centre may lie with the whole icon inside: half 100 and markerSize 20 leave
  // 90.
  const Vec2 inner{std::max(half.x - markerSize / 2, 0.0f), std::max(half.y - markerSize / 2, 0.0f)};
  for (Marker& marker : markers_) {
    const engine::GameObject* target = marker.target.get();
    if (target) marker.position = target->transform().position();
    // A marker whose target is inactive is hidden but kept, and returns when the target does.
    bool visible = marker.shown && (!target || target->activeInHierarchy());
    Vec2 at = worldToMap(marker.position);
    const bool inside = std::fabs(at.x) <= half.x && std::fabs(at.y) <= half.y;
    if (visible && !inside && !marker.pinToEdge) visible = false;
    if (visible && (std::fabs(at.x) > inner.x || std::fabs(at.y) > inner.y)) {
      if (!inside) {
        // Pinned: on the border, along its bearing from the centre.
        const float fit = std::min(inner.x / std::max(std::fabs(at.x), 1e-6f),
                                   inner.y / std::max(std::fabs(at.y), 1e-6f));
        // Scaling both axes by one factor keeps the direction: with inner at 90, a marker at (300,
        // 150) has fit 0.3 and lands at (90, 45).
        at = at * fit;
      } else {
        // Close to the border: the whole icon stays inside the frame.
        at = {std::clamp(at.x, -inner.x, inner.x), std::clamp(at.y, -inner.y, inner.y)};
      }
    }
    // Stored for readers of marker(); the position is updated even while the marker is hidden.
    marker.visible = visible;
    marker.mapPosition = at;
    engine::GameObject* icon = visible ? iconFor(marker) : marker.icon.get();
    if (!icon) continue;
    show(*icon, visible);
    if (visible) rectOn(*icon, at, {markerSize, markerSize});
  }
}

void Minimap::layoutPlayer() {
  engine::UiLines* arrow = playerArrow.get();
  if (!arrow) return;
  // Cleared before the early returns, so the arrow disappears when the player is gone or off the
  // map.
  arrow->strokes.clear();
  const engine::GameObject* followed = player.get();
  if (!followed) return;
  const Vec2 half = mapHalfSize();
  const Vec2 at = worldToMap(followed->transform().position());
  if (std::fabs(at.x) > half.x || std::fabs(at.y) > half.y) return;
  // A chevron pointing along the heading, outlined so it reads on a road.
  const Vec2 ahead{std::sin(heading_), std::cos(heading_)};
  // The direction to the right of the heading: ahead (0, 1) gives side (1, 0).
  const Vec2 side{ahead.y, -ahead.x};
  const float length = playerArrowSize;
  // For a length of 20 at the centre, heading up, the tip is (0, 12), the rear corners (-7.6, -8)
  // and (7.6, -8), and the notch (0, -3).
  const Vec2 tip = at + ahead * (length * 0.6f);
  const Vec2 left = at - ahead * (length * 0.4f) - side * (length * 0.38f);
  const Vec2 right = at - ahead * (length * 0.4f) + side * (length * 0.38f);
  const Vec2 notch = at - ahead * (length * 0.15f);
  // The whole outline goes in before the fill, so the fill lies over it and leaves 2 pixels of
  // dark edge on each side.
  for (const auto& [width, color] :
       {std::pair{9.0f, kArrowOutline}, std::pair{5.0f, kPlayerColor}}) {
    arrow->strokes.push_back({tip, left, width, color});
    arrow->strokes.push_back({tip, right, width, color});
    arrow->strokes.push_back({left, notch, width, color});
    arrow->strokes.push_back({right, notch, width, color});
  }
}

// --- Building ------------------------------------------------------------------

Minimap& buildMinimap(engine::Engine& engine, engine::GameObject* parent, Vec2 corner, Vec2 size,
                      int sortingOrder) {
  engine::GameObject& root = parent ? parent->createChild("Minimap") : engine.createObject("Minimap");
  auto& canvas = root.addComponent<engine::Canvas>();
  canvas.sortingOrder = sortingOrder;
  auto& minimap = root.addComponent<Minimap>();
  minimap.canvas = canvas;

  engine::GameObject& frame = root.createChild("Map");
  minimap.map = rectOn(frame, corner, size);
  auto& frameImage = frame.addComponent<engine::Image>();
  frameImage.color = Minimap::kFrameColor;
  frameImage.raycastTarget = false;

  // The same inner area that mapHalfSize measures. The layers are centred on it, so results of
  // worldToMap serve directly as their positions.
  const Vec2 inner{std::max(size.x - 2 * kFrame, 0.0f), std::max(size.y - 2 * kFrame, 0.0f)};
  engine::GameObject& ground = frame.createChild("Ground");
  rectOn(ground, {}, inner);
  auto& groundImage = ground.addComponent<engine::Image>();
  groundImage.color = Minimap::kGroundColor;
  groundImage.raycastTarget = false;

  engine::GameObject& areas = frame.createChild("Areas");
  rectOn(areas, {}, inner);
  minimap.areasRoot = areas;
  engine::GameObject& roads = frame.createChild("Roads");
  rectOn(roads, {}, inner);
  minimap.roadLines = roads.addComponent<engine::UiLines>();
  engine::GameObject& markers = frame.createChild("Markers");
  rectOn(markers, {}, inner);
  minimap.markersRoot = markers;
  // "N" on a dark chip at the top, readable over a road.
  engine::GameObject& north = frame.createChild("North");
  // The chip's centre is 14 below the top edge and its half height is 13, which leaves a gap of 1
  // pixel.
  rectOn(north, {0, inner.y / 2 - 14}, {26, 26});
  auto& chip = north.addComponent<engine::Image>();
  chip.color = Minimap::kFrameColor;
  chip.raycastTarget = false;
  engine::GameObject& northLetter = north.createChild("Letter");
  rectOn(northLetter, {}, {26, 26});
  auto& letter = northLetter.addComponent<engine::Text>();
  letter.text = "N";
  letter.fontSize = 22;
  letter.color = {1, 1, 1, 0.9f};
  letter.raycastTarget = false;
  engine::GameObject& arrow = frame.createChild("Player");
  rectOn(arrow, {}, inner);
  minimap.playerArrow = arrow.addComponent<engine::UiLines>();
  return minimap;
}

}  // namespace kits
