/*
 * Turns a level's roads, hills and placed things into ground heights and then into scene objects.
 * Building a LevelGround rounds the road lines, cuts them into segments and files the segments in
 * a grid of square cells; the height and road questions then search that grid outwards from a
 * point in rings. The road shapes the terrain, not the reverse: away from roads the natural height
 * rules, and near one it is blended into a bed just under the strip. buildGround samples the
 * terrain once and uses those samples for both the collider and the looks, then lays strips and
 * bridges along the same rounded lines. It looks lines up by road index, so it needs the level the
 * LevelGround was built from.
 */
#include "content/levels/level_ground.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "content/levels/level_palette.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "kits/vehicle/vehicle_templates.h"

namespace content {

using engine::Color;
using engine::MeshData;
using engine::Vec3;

namespace {

// Degrees in one radian: multiply by it to get degrees, divide by it to get radians.
constexpr float kDegrees = 180 / std::numbers::pi_v<float>;

// Drops the height, so that lengths and headings are measured on the ground plane.
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Eases from 0 to 1 with no slope at either end, so blended ground meets its neighbours without a
// crease. For example 0.25 gives 0.0625 * 2.5, about 0.16.
float smoothstep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Replaces every corner of the line with a curve that leaves and meets the
// straight parts along them, at most `radius` round and never using more
// than 45 % of either neighbouring straight.
std::vector<Vec3> roundCorners(const std::vector<Vec3>& points, float radius) {
  // Without a middle point there is no corner to round. This also keeps an empty line away from
  // front() and back().
  if (points.size() < 3) return points;
  std::vector<Vec3> out{points.front()};
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const Vec3 a = points[i - 1], p = points[i], b = points[i + 1];
    const float len1 = flat(p - a).length(), len2 = flat(b - p).length();
    // A leg under a millimetre long on the plane has no usable direction, and dividing by its
    // length would spoil the curve, so the corner stays as it is.
    if (len1 < 1e-3f || len2 < 1e-3f) {
      out.push_back(p);
      continue;
    }
    const Vec3 d1 = flat(p - a) / len1, d2 = flat(b - p) / len2;
    // Rounding can carry the dot product of two unit vectors slightly past 1, where acos gives
    // NaN; hence the clamp.
    const float turn = std::acos(std::clamp(Vec3::dot(d1, d2), -1.0f, 1.0f));
    // Bends under 2 degrees stay single points, which saves vertices where a curve would hardly
    // show.
    if (turn < 2 / kDegrees) {
      out.push_back(p);
      continue;
    }
    // The distance from the corner at which an arc of this radius touches both legs. A right angle
    // at radius 22 asks for 22 m, but with 40 m legs the cap gives 18 m. As two corners sharing a
    // leg take at most 45 % each, a tenth of it stays straight between them.
    const float tangent = std::min({radius * std::tan(turn / 2), 0.45f * len1, 0.45f * len2});
    // The full vectors, height included, are scaled by the share of the plane length, so both
    // curve ends lie on the sloping legs.
    const Vec3 start = p + (a - p) * (tangent / len1);
    const Vec3 end = p + (b - p) * (tangent / len2);
    // A quadratic curve with the corner as its control point.
    const float length = 2 * tangent;
    // The curve is no longer on the plane than its two tangents, so this keeps points at most 2 m
    // apart there: an 18 m tangent gives 36 m and 18 steps.
    const int steps = std::max(3, static_cast<int>(std::ceil(length / 2)));
    for (int k = 0; k <= steps; ++k) {
      const float u = static_cast<float>(k) / static_cast<float>(steps);
      out.push_back(start * ((1 - u) * (1 - u)) + p * (2 * u * (1 - u)) + end * (u * u));
    }
  }
  out.push_back(points.back());
  return out;
}

// Flat ground reaching well beyond everything a level places.
TerrainSpec groundAround(const LevelSpec& level) {
  // The box starts at the spawn point, so a level with nothing else in it still gets a valid area.
  float minX = level.spawn.position.x, maxX = minX;
  float minZ = level.spawn.position.z, maxZ = minZ;
  auto grow = [&](Vec3 p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  };
  for (const auto& point : level.route) grow(point.position);
  for (const auto& road : level.roads) {
    for (Vec3 p : road.points) grow(p);
  }
  for (const auto& prop : level.props) grow(prop.position);
  for (const auto& trigger : level.triggers) grow(trigger.position);
  TerrainSpec spec;
  // Metres added on each side; a level with just a spawn point gets a square of 160 m, or 32 cells
  // of 5 m a side.
  const float margin = 80;
  spec.minX = minX - margin;
  spec.maxX = maxX + margin;
  spec.minZ = minZ - margin;
  spec.maxZ = maxZ + margin;
  spec.cellSize = 5;
  return spec;
}

// Where the strip's edges run at each point of a centre line: the unit
// direction across to the right (the mean of the neighbouring pieces).
std::vector<Vec3> rightVectors(const std::vector<Vec3>& line) {
  std::vector<Vec3> rights(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    // At the first and last points the index is held in range, so the one adjoining piece gives
    // the direction.
    const Vec3 from = line[i == 0 ? 0 : i - 1];
    const Vec3 to = line[std::min(i + 1, line.size() - 1)];
    const Vec3 along = flat(to - from).normalized();
    // A quarter turn on the plane: a line heading along +z has its right at +x.
    rights[i] = {along.z, 0, -along.x};
  }
  return rights;
}

// Builds the strip piece by piece: three bands on top, two sides, and a cap at each end. The line
// needs at least two points, since the caps take their directions from the first and last pairs.
MeshData roadMesh(const std::vector<Vec3>& line, const RoadSpec& road) {
  MeshData mesh;
  const std::vector<Vec3> rights = rightVectors(line);
  const float half = road.width / 2;
  // The border is 0.45 m wide, or an eighth of the road on narrow ones, so that the lane keeps
  // most of the width: a 2.4 m road gets borders of 0.3 m.
  const float edge = std::min(0.45f, half / 4);
  const float across[4] = {-half, -half + edge, half - edge, half};
  const Color lane = palette::roadColor(road.surface);
  const Color border = palette::roadEdgeColor(road.surface);
  const Color strips[3] = {border, lane, border};
  const Color side = road.bridge ? palette::kConcrete : palette::kVerge;
  const float depth = road.bridge ? LevelGround::kDeckThickness : LevelGround::kRoadThickness;
  const Vec3 down{0, -depth, 0};
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec3 p0 = line[i], p1 = line[i + 1];
    const Vec3 r0 = rights[i], r1 = rights[i + 1];
    auto top0 = [&](int k) { return p0 + r0 * across[k]; };
    auto top1 = [&](int k) { return p1 + r1 * across[k]; };
    for (int k = 0; k < 3; ++k) {
      mesh.addQuad(top0(k), top0(k + 1), top1(k + 1), top1(k), Vec3::up(), strips[k]);
    }
    // The sum of the right vectors at both ends points out of the piece on the right; negated, it
    // serves the left side.
    mesh.addQuad(top0(0), top1(0), top1(0) + down, top0(0) + down, -(r0 + r1), side);
    mesh.addQuad(top0(3), top1(3), top1(3) + down, top0(3) + down, r0 + r1, side);
    // A plain road needs no underside: its sides reach 0.35 m down, while the terrain bed lies
    // 0.03 m below the surface and covers the bottom.
    if (road.bridge) {
      mesh.addQuad(top0(0) + down, top0(3) + down, top1(3) + down, top1(0) + down, -Vec3::up(),
                   side);
    }
  }
  // End caps.
  auto cap = [&](std::size_t i, Vec3 outward) {
    const Vec3 l = line[i] - rights[i] * half, r = line[i] + rights[i] * half;
    mesh.addQuad(l, r, r + down, l + down, outward, side);
  };
  cap(0, line[0] - line[1]);
  cap(line.size() - 1, line.back() - line[line.size() - 2]);
  mesh.revision = 1;
  return mesh;
}

// The centre is the middle of the box in the parent's space, not its foot. Collider and look share
// one size, so what is seen is what is hit.
engine::GameObject& solidBox(engine::GameObject& parent, std::string name, Vec3 center, Vec3 size,
                             float yawDegrees, const engine::Material& material) {
  engine::GameObject& object = parent.createChild(std::move(name));
  object.transform().setLocalPosition(center);
  object.transform().setLocalRotation(engine::Quat::euler(0, yawDegrees, 0));
  object.addComponent<engine::BoxCollider>().setSize(size);
  auto& look = object.addComponent<engine::MeshRenderer>();
  look.size = size;
  look.material = material;
  return object;
}

// Rails along both edges and piers down to the terrain.
void addBridgeParts(engine::GameObject& bridge, const std::vector<Vec3>& line, const RoadSpec& road,
                    const LevelGround& ground) {
  const std::vector<Vec3> rights = rightVectors(line);
  const float half = road.width / 2;
  const engine::Material rail{"Rail", palette::kRail};
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec3 along = line[i + 1] - line[i];
    const float length = along.length();
    // Skips pieces too short to show, and keeps the division by length below away from zero.
    if (length < 0.05f) continue;
    const float yaw = std::atan2(along.x, along.z) * kDegrees;
    // Negative for a climbing piece: a rise of 1 m over a length of 10 m gives about -5.7 degrees.
    // The clamp guards asin against rounding.
    const float pitch = -std::asin(std::clamp(along.y / length, -1.0f, 1.0f)) * kDegrees;
    for (float sideSign : {-1.0f, 1.0f}) {
      // The mean of both ends' right vectors keeps the rail centred along its piece where the line
      // bends.
      const Vec3 right = (rights[i] + rights[i + 1]).normalized();
      const Vec3 middle =
          (line[i] + line[i + 1]) * 0.5f + right * (sideSign * (half - 0.15f)) + Vec3{0, 0.45f, 0};
      engine::GameObject& piece = bridge.createChild("Rail");
      piece.transform().setLocalPosition(middle);
      piece.transform().setLocalRotation(engine::Quat::euler(pitch, yaw, 0));
      // The extra 5 cm makes neighbouring boxes overlap a little at the joints. The box is 0.9 m
      // high with its middle 0.45 m up, so it stands on the deck.
      piece.addComponent<engine::BoxCollider>().setSize({0.2f, 0.9f, length + 0.05f});
      auto& look = piece.addComponent<engine::MeshRenderer>();
      look.size = {0.2f, 0.9f, length + 0.05f};
      look.material = rail;
    }
  }
  // Piers every 14 m or so, where the ground lies well below the deck.
  float travelled = 0;
  // Piers stand on points of the line, so 14 m is the least spacing and not an exact one: with
  // points 10 m apart, they come every 20 m.
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    travelled += flat(line[i + 1] - line[i]).length();
    if (travelled < 14) continue;
    travelled = 0;
    const Vec3 at = line[i + 1];
    // The foot goes 1 m into the ground, so that a slope under the pier does not bare its bottom
    // edge.
    const float base = ground.terrainHeight(at.x, at.z) - 1;
    const float top = at.y - LevelGround::kDeckThickness;
    // With the buried metre counted in, this leaves out piers where the deck's underside is less
    // than half a metre above the terrain.
    if (top - base < 1.5f) continue;
    // Takes the heading across the pieces before and after the point, so the pier faces the middle
    // of a bend; at the line's end just the last piece is used.
    const Vec3 along = line[std::min(i + 2, line.size() - 1)] - line[i];
    const float yaw = std::atan2(along.x, along.z) * kDegrees;
    solidBox(bridge, "Pier", {at.x, (top + base) / 2, at.z}, {road.width * 0.6f, top - base, 1.2f},
             yaw, {"Concrete", palette::kConcrete});
  }
}

}  // namespace

// Lines are added in the order of the level's roads, one for each, even one too short to give a
// segment; roadLine and the segments' road numbers rely on that.
LevelGround::LevelGround(const LevelSpec& level)
    : terrain_(level.terrain ? *level.terrain : groundAround(level)) {
  for (std::size_t r = 0; r < level.roads.size(); ++r) {
    const RoadSpec& road = level.roads[r];
    lines_.push_back(roundCorners(road.points, kCornerRadius));
    // This reference holds just for this turn of the loop, as the next push_back may move the
    // lines.
    const std::vector<Vec3>& line = lines_.back();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      segments_.push_back({line[i], line[i + 1], road.width / 2, road.bridge, static_cast<int>(r)});
    }
  }
  // Without segments the grid stays empty, which visitNear takes as nothing to visit, so the
  // terrain keeps its natural height.
  if (segments_.empty()) return;
  float minX = segments_[0].a.x, maxX = minX, minZ = segments_[0].a.z, maxZ = minZ;
  for (const Segment& s : segments_) {
    minX = std::min({minX, s.a.x, s.b.x});
    maxX = std::max({maxX, s.a.x, s.b.x});
    minZ = std::min({minZ, s.a.z, s.b.z});
    maxZ = std::max({maxZ, s.a.z, s.b.z});
    maxHalfWidth_ = std::max(maxHalfWidth_, s.halfWidth);
  }
  gridX_ = minX;
  gridZ_ = minZ;
  // The extra column takes points exactly on the far edge: a span of 64 m gives 64 / 32 + 1 = 3
  // columns, and a point at 64 m falls in column 2.
  columns_ = static_cast<int>((maxX - minX) / kCell) + 1;
  rows_ = static_cast<int>((maxZ - minZ) / kCell) + 1;
  cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const Segment& s = segments_[i];
    // A segment is filed in each cell its bounding box touches, so a query may meet it several
    // times. Visitors must therefore give the same result on repeats, as taking a minimum or
    // maximum does. The differences are not negative here, so the cast rounds down.
    const int c0 = static_cast<int>((std::min(s.a.x, s.b.x) - gridX_) / kCell);
    const int c1 = static_cast<int>((std::max(s.a.x, s.b.x) - gridX_) / kCell);
    const int r0 = static_cast<int>((std::min(s.a.z, s.b.z) - gridZ_) / kCell);
    const int r1 = static_cast<int>((std::max(s.a.z, s.b.z) - gridZ_) / kCell);
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        cells_[static_cast<std::size_t>(r) * columns_ + c].push_back(static_cast<int>(i));
      }
    }
  }
}

template <class Visit>
void LevelGround::visitRing(float x, float z, int ring, Visit&& visit) const {
  // floor matters for points before the grid's corner: 10 m outside must be cell -1, whereas a
  // plain cast would give 0 and make the ring distances wrong.
  const int cx = static_cast<int>(std::floor((x - gridX_) / kCell));
  const int cz = static_cast<int>(std::floor((z - gridZ_) / kCell));
  for (int r = cz - ring; r <= cz + ring; ++r) {
    if (r < 0 || r >= rows_) continue;
    const bool edgeRow = r == cz - ring || r == cz + ring;
    // The top and bottom rows of the ring are walked in full, the rows between just at their two
    // ends. Ring 0 needs the step of 1, since a step of 2 * 0 would never end.
    for (int c = cx - ring; c <= cx + ring; c += (edgeRow || ring == 0) ? 1 : 2 * ring) {
      if (c < 0 || c >= columns_) continue;
      for (int index : cells_[static_cast<std::size_t>(r) * columns_ + c]) visit(index);
    }
  }
}

template <class Visit, class Done>
void LevelGround::visitNear(float x, float z, Visit&& visit, Done&& done) const {
  if (cells_.empty()) return;
  // The rings that can hold any cell of the grid at all.
  const float outX = std::max(gridX_ - x, x - (gridX_ + columns_ * kCell));
  const float outZ = std::max(gridZ_ - z, z - (gridZ_ + rows_ * kCell));
  // Ends the search even if `done` stays false, as when terrainHeight meets nothing but bridges.
  // The distance outside the grid plus the grid's whole size reaches its far corner: 320 m beside
  // a grid of 3 by 2 cells gives 10 + 3 + 2 + 2 = 17.
  const int last = static_cast<int>(std::max(outX, outZ) / kCell) + columns_ + rows_ + 2;
  for (int ring = 0; ring <= last; ++ring) {
    visitRing(x, z, ring, visit);
    // A segment first met in a later ring lies in a cell at least `ring`
    // cells beyond the point's own cell, so at least that far away.
    if (done(static_cast<float>(ring) * kCell)) return;
  }
}

float LevelGround::distanceTo(const Segment& s, float x, float z, float& roadHeight) {
  const float abx = s.b.x - s.a.x, abz = s.b.z - s.a.z;
  const float length2 = abx * abx + abz * abz;
  // The share of the way from a to b nearest the point; a segment with no length on the plane
  // counts as its point a.
  float t = length2 > 1e-9f ? ((x - s.a.x) * abx + (z - s.a.z) * abz) / length2 : 0;
  // Beyond an end the nearest point is that end, so strips count as round-ended. For a segment
  // from x 0 to 10 rising from 0 to 2 m, a point at x 13, z 4 gets t = 1, distance 5 and height 2.
  t = std::clamp(t, 0.0f, 1.0f);
  roadHeight = s.a.y + (s.b.y - s.a.y) * t;
  const float dx = x - (s.a.x + abx * t), dz = z - (s.a.z + abz * t);
  return std::sqrt(dx * dx + dz * dz);
}

float LevelGround::naturalHeight(float x, float z) const {
  float height = terrain_.height;
  for (const HillSpec& hill : terrain_.hills) {
    const float dx = x - hill.x, dz = z - hill.z;
    const float d2 = (dx * dx + dz * dz) / (hill.radius * hill.radius);
    // Full height at the middle, falling to nothing with no slope at the radius; at half the
    // radius d2 is 0.25 and 56 % of the height is left. Without the test the square would grow
    // again outside. Overlapping hills add up.
    if (d2 < 1) height += hill.height * (1 - d2) * (1 - d2);
  }
  // The swell stays within 0.75 of the roughness up or down.
  if (terrain_.roughness > 0) {
    // Long, even swells: the same for every run, no random source needed.
    height += terrain_.roughness * 0.5f *
              (std::sin(x * 0.061f + 0.7f) * std::cos(z * 0.047f - 0.3f) +
               0.5f * std::sin(x * 0.023f - z * 0.031f + 1.1f));
  }
  return height;
}

float LevelGround::terrainHeight(float x, float z) const {
  const float natural = naturalHeight(x, z);
  float nearest = std::numeric_limits<float>::max();
  float road = 0, half = 0;
  int chosen = -1;
  // The nearest segment, the first of equals in the list (as a scan finds it).
  visitNear(
      x, z,
      [&](int index) {
        const Segment& s = segments_[static_cast<std::size_t>(index)];
        // Bridges do not shape the ground, so the terrain runs on beneath them.
        if (s.bridge) return;
        float height;
        const float d = distanceTo(s, x, z, height);
        // Cells are met in ring order, not list order, so ties go by index to keep the answer
        // independent of the grid. The stop test below is strict for the same reason: an equally
        // near segment in a later ring must still be seen.
        if (d < nearest || (d == nearest && index < chosen)) {
          nearest = d;
          road = height;
          half = s.halfWidth;
          chosen = index;
        }
      },
      [&](float beyond) { return nearest < beyond; });
  if (nearest == std::numeric_limits<float>::max()) return natural;
  // The bed is level across the road and its verge. For a road 8 m wide it is flat to 5.5 m from
  // the centre line and back to natural height at 15.5 m; at 10.5 m the height is midway between
  // the two.
  const float inner = half + kShoulder;
  const float bed = road - kTerrainBelowRoad;
  if (nearest <= inner) return bed;
  const float t = smoothstep((nearest - inner) / kBlend);
  return bed + (natural - bed) * t;
}

float LevelGround::roadClearance(float x, float z) const {
  float clearance = std::numeric_limits<float>::max();
  visitNear(
      x, z,
      [&](int index) {
        const Segment& s = segments_[static_cast<std::size_t>(index)];
        float height;
        // The nearest edge need not belong to the nearest centre line: 11 m from a road of half
        // width 5 leaves 6 m, while 10 m from one of half width 2 leaves 8. The stop test
        // therefore allows for the widest road. Bridges count here too.
        clearance = std::min(clearance, distanceTo(s, x, z, height) - s.halfWidth);
      },
      [&](float beyond) { return clearance < beyond - maxHalfWidth_; });
  return clearance;
}

int LevelGround::roadAt(float x, float z) const {
  int found = -1, foundIndex = -1;
  float best = -std::numeric_limits<float>::max();
  // The highest strip over (x, z), the first of equals in the list.
  visitNear(
      x, z,
      [&](int index) {
        const Segment& s = segments_[static_cast<std::size_t>(index)];
        float height;
        if (distanceTo(s, x, z, height) > s.halfWidth) return;
        // The higher strip wins, so where a bridge crosses a road the answer is the bridge.
        if (height > best || (height == best && index < foundIndex)) {
          best = height;
          found = s.road;
          foundIndex = index;
        }
      },
      [&](float beyond) { return beyond > maxHalfWidth_; });
  return found;
}

float LevelGround::surfaceHeight(float x, float z) const {
  float surface = terrainHeight(x, z);
  visitNear(
      x, z,
      [&](int index) {
        const Segment& s = segments_[static_cast<std::size_t>(index)];
        float height;
        // Strips can raise the result but not lower it. On a lone road the strip wins by the 0.03
        // m it lies above its bed; under a bridge the result is the deck, not the ground.
        if (distanceTo(s, x, z, height) <= s.halfWidth) surface = std::max(surface, height);
      },
      [&](float beyond) { return beyond > maxHalfWidth_; });
  return surface;
}

Vec3 LevelGround::onSurface(Vec3 position) const {
  return {position.x, surfaceHeight(position.x, position.z) + position.y, position.z};
}

// For a place below a bridge, where onSurface would lift the position onto the deck.
Vec3 LevelGround::onTerrain(Vec3 position) const {
  return {position.x, terrainHeight(position.x, position.z) + position.y, position.z};
}

namespace {

// The terrain's samples: height, normal and colour at every grid point.
struct TerrainGrid {
  int columns = 0, rows = 0;
  float cellSize = 1;
  std::vector<Vec3> positions;  // from the terrain's corner (minX, minZ)
  std::vector<Vec3> normals;
  std::vector<Color> colors;

  // Samples run row by row, with the column changing fastest; the collider's heights and the
  // looks' vertices follow this order.
  std::size_t at(int c, int r) const { return static_cast<std::size_t>(r * columns + c); }
};

TerrainGrid sampleTerrain(const LevelGround& ground) {
  const TerrainSpec& t = ground.terrain();
  TerrainGrid grid;
  // Counts grid lines, one more than cells: 160 m at 5 m gives 33. A remainder shorter than a cell
  // is left off the far side.
  grid.columns = static_cast<int>(std::floor((t.maxX - t.minX) / t.cellSize)) + 1;
  grid.rows = static_cast<int>(std::floor((t.maxZ - t.minZ) / t.cellSize)) + 1;
  grid.cellSize = t.cellSize;
  // Heights are worked out first for the whole grid, because a normal needs the samples on both
  // sides of its point.
  std::vector<float> heights(static_cast<std::size_t>(grid.columns * grid.rows));
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      heights[grid.at(c, r)] = ground.terrainHeight(t.minX + static_cast<float>(c) * t.cellSize,
                                                    t.minZ + static_cast<float>(r) * t.cellSize);
    }
  }
  auto h = [&](int c, int r) {
    // Past the border the border sample itself stands in for the missing neighbour.
    return heights[grid.at(std::clamp(c, 0, grid.columns - 1), std::clamp(r, 0, grid.rows - 1))];
  };
  grid.positions.reserve(heights.size());
  grid.normals.reserve(heights.size());
  grid.colors.reserve(heights.size());
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      const float x = static_cast<float>(c) * t.cellSize, z = static_cast<float>(r) * t.cellSize;
      grid.positions.push_back({x, h(c, r), z});
      // The normal comes from the height differences across two cells. With 5 m cells and ground
      // rising 2 m between the neighbours in x, it is (-2, 10, 0) before scaling, leaning away
      // from the climb.
      const Vec3 normal =
          Vec3{h(c - 1, r) - h(c + 1, r), 2 * t.cellSize, h(c, r - 1) - h(c, r + 1)}.normalized();
      grid.normals.push_back(normal);
      const float wx = t.minX + x, wz = t.minZ + z;
      // Verge colour reaches 2.5 m from the road's edge, a metre past the flat shoulder. Bridges
      // count as well, so the ground beneath them is coloured the same way.
      const bool verge = ground.roadClearance(wx, wz) < LevelGround::kShoulder + 1;
      grid.colors.push_back(palette::groundColor(wx, wz, normal.y, verge));
    }
  }
  return grid;
}

// first, first + step, ... up to and always ending on last.
std::vector<int> every(int first, int last, int step) {
  std::vector<int> lines;
  // From 0 to 10 by 4 this gives 0, 4, 8, 10: the last gap may be shorter, but the piece still
  // reaches its border.
  for (int i = first; i < last; i += step) lines.push_back(i);
  lines.push_back(last);
  return lines;
}

// The grid's cells between columns c0..c1 and rows r0..r1, sampled every
// `step` grid lines (and on the last ones), with a skirt of `skirt` metres
// hanging down along its four sides, facing out, to close the gaps where a
// neighbouring piece is sampled more coarsely.
MeshData terrainLook(const TerrainGrid& grid, int c0, int c1, int r0, int r1, int step,
                     float skirt) {
  MeshData mesh;
  const std::vector<int> columns = every(c0, c1, step), rows = every(r0, r1, step);
  const auto width = static_cast<std::uint32_t>(columns.size());
  for (int r : rows) {
    for (int c : columns) {
      mesh.positions.push_back(grid.positions[grid.at(c, r)]);
      mesh.normals.push_back(grid.normals[grid.at(c, r)]);
      mesh.colors.push_back(grid.colors[grid.at(c, r)]);
    }
  }
  // A copy of vertex `top`, `skirt` metres lower.
  auto below = [&](std::uint32_t top) {
    // The lower vertex keeps the normal and colour of the upper one, so the skirt is shaded like
    // the ground it hangs from.
    mesh.positions.push_back(mesh.positions[top] - Vec3{0, skirt, 0});
    mesh.normals.push_back(mesh.normals[top]);
    mesh.colors.push_back(mesh.colors[top]);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
  };
  for (std::uint32_t r = 0; r + 1 < rows.size(); ++r) {
    for (std::uint32_t c = 0; c + 1 < width; ++c) {
      const std::uint32_t i = r * width + c;
      const std::uint32_t right = i + 1, up = i + width, diagonal = up + 1;
      // Seen from above: clockwise.
      mesh.indices.insert(mesh.indices.end(), {i, up, right, right, up, diagonal});
    }
  }
  // Each side as its top vertices in order, and the way out of the piece.
  auto side = [&](std::vector<std::uint32_t> top, Vec3 outward) {
    for (std::size_t k = 0; k + 1 < top.size(); ++k) {
      const std::uint32_t a = top[k], b = top[k + 1];
      const std::uint32_t a2 = below(a), b2 = below(b);
      // Clockwise seen from outside: cross(b - a, c - a) points out.
      const Vec3 face = Vec3::cross(mesh.positions[b] - mesh.positions[a],
                                    mesh.positions[a2] - mesh.positions[a]);
      // The winding is picked by this test, so a side may list its top vertices in either
      // direction. South and north are both listed by rising x and end up wound opposite ways.
      if (Vec3::dot(face, outward) >= 0) {
        mesh.indices.insert(mesh.indices.end(), {a, b, a2, b, b2, a2});
      } else {
        mesh.indices.insert(mesh.indices.end(), {a, a2, b, b, a2, b2});
      }
    }
  };
  const auto height = static_cast<std::uint32_t>(rows.size());
  std::vector<std::uint32_t> south, north, west, east;
  for (std::uint32_t c = 0; c < width; ++c) {
    south.push_back(c);
    north.push_back((height - 1) * width + c);
  }
  for (std::uint32_t r = 0; r < height; ++r) {
    west.push_back(r * width);
    east.push_back(r * width + width - 1);
  }
  side(south, {0, 0, -1});
  side(north, {0, 0, 1});
  side(west, {-1, 0, 0});
  side(east, {1, 0, 0});
  mesh.revision = 1;
  return mesh;
}

std::vector<TerrainPiece> piecesOf(const TerrainGrid& grid) {
  std::vector<TerrainPiece> pieces;
  const float pieceSize = grid.cellSize * static_cast<float>(kTerrainPieceCells);
  const float halfDiagonal = pieceSize * std::numbers::sqrt2_v<float> * 0.5f;
  // Stops before the last grid line, so no piece is without cells: 33 lines give pieces starting
  // at 0 and 16.
  for (int r0 = 0; r0 + 1 < grid.rows; r0 += kTerrainPieceCells) {
    for (int c0 = 0; c0 + 1 < grid.columns; c0 += kTerrainPieceCells) {
      // The end line is also the next piece's first, so neighbours at full detail meet in the very
      // same samples.
      const int c1 = std::min(c0 + kTerrainPieceCells, grid.columns - 1);
      const int r1 = std::min(r0 + kTerrainPieceCells, grid.rows - 1);
      TerrainPiece& piece = pieces.emplace_back();
      piece.name = "Piece" + std::to_string(c0 / kTerrainPieceCells) + "_" +
                   std::to_string(r0 / kTerrainPieceCells);
      const float skirt = grid.cellSize * kTerrainSkirtCells;
      piece.look = terrainLook(grid, c0, c1, r0, r1, 1, skirt);
      for (int level = 1; level <= kTerrainCoarseLooks; ++level) {
        // Steps of 2, 4 and 8 grid lines. With 5 m cells a full piece is 80 m wide and its half
        // diagonal about 56.6 m, so the coarse looks start at about 257, 457 and 857 m from its
        // middle.
        const int step = 1 << level;
        piece.coarse.push_back(
            {halfDiagonal + static_cast<float>(step) * grid.cellSize * kTerrainCoarseCellDistance,
             terrainLook(grid, c0, c1, r0, r1, step, skirt)});
      }
    }
  }
  return pieces;
}

}  // namespace

// Samples the ground afresh and needs no scene; buildGround calls piecesOf itself, to share one
// sampling with the collider.
std::vector<TerrainPiece> terrainPieces(const LevelGround& ground) {
  return piecesOf(sampleTerrain(ground));
}

engine::GameObject& buildGround(engine::Scene& scene, const LevelSpec& level,
                                const LevelGround& ground) {
  engine::GameObject& root = scene.createObject("Ground");
  const TerrainSpec& t = ground.terrain();

  engine::GameObject& terrain = root.createChild("Terrain");
  terrain.setTag("Road");
  terrain.setLayer(kTerrainLayer);
  scene.engine().physics().setLayersCollide(kits::kMudTriggerLayer, kTerrainLayer, false);
  // Samples are measured from the terrain's corner in x and z, so the object is moved there; their
  // heights are already the level's own, hence the 0.
  terrain.transform().setPosition({t.minX, 0, t.minZ});
  const TerrainGrid grid = sampleTerrain(ground);
  std::vector<float> heights;
  heights.reserve(grid.positions.size());
  for (Vec3 p : grid.positions) heights.push_back(p.y);
  terrain.addComponent<engine::TerrainCollider>().setHeights(grid.columns, grid.rows, t.cellSize,
                                                             std::move(heights));
  for (TerrainPiece& piece : piecesOf(grid)) {
    auto& look = terrain.createChild(piece.name).addComponent<engine::MeshRenderer>();
    look.mesh = std::make_shared<const MeshData>(std::move(piece.look));
    for (auto& [from, mesh] : piece.coarse) {
      look.lods.push_back({from, std::make_shared<const MeshData>(std::move(mesh))});
    }
    // The ground's colours are in the mesh's vertices, so the material stays white.
    look.material = {"Terrain", Color::white()};
  }

  for (std::size_t r = 0; r < level.roads.size(); ++r) {
    const RoadSpec& spec = level.roads[r];
    // The number is the road's index in the level, counted over roads and bridges together, so
    // Road0 may be followed by Bridge1.
    engine::GameObject& road =
        root.createChild((spec.bridge ? "Bridge" : "Road") + std::to_string(r));
    road.setTag("Road");
    MeshData strip = roadMesh(ground.roadLine(r), spec);
    // The terrain is cut to a road's surface, so vehicles drive on the
    // terrain there; only a bridge's deck needs a collider of its own.
    if (spec.bridge) {
      // The collider's copy must be made before the strip is moved into the look below, which
      // leaves the mesh's contents unusable.
      std::vector<int> triangles(strip.indices.begin(), strip.indices.end());
      road.addComponent<engine::MeshCollider>().setMesh(strip.positions, std::move(triangles));
    }
    auto& stripLook = road.addComponent<engine::MeshRenderer>();
    stripLook.mesh = std::make_shared<const MeshData>(std::move(strip));
    stripLook.material = {"Road", Color::white()};
    if (spec.bridge) addBridgeParts(road, ground.roadLine(r), spec, ground);
  }
  return root;
}

}  // namespace content
