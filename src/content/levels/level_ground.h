#pragma once
// The ground of a level: the terrain height field, cut and filled to meet
// the roads, and the road strips on it, as heights (for placing things and
// for spawn points, without building anything) and as scene objects with
// colliders and placeholder looks.
//
// Road corners are rounded (arcs of up to kCornerRadius) so that strips
// never fold; the roads' centre lines below are the rounded ones. The
// terrain and the roads are tagged "Road": trolley loads that touch them
// count as fallen.

#include <string>
#include <utility>
#include <vector>

#include "content/levels/level_file.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/scene.h"

namespace content {

class LevelGround {
 public:
  static constexpr float kCornerRadius = 22;  // metres, at most
  static constexpr float kShoulder = 1.5f;    // metres of flat verge beside a road
  static constexpr float kBlend = 10;         // metres over which the verge meets the terrain
  static constexpr float kTerrainBelowRoad = 0.03f;  // metres: the strip's look sits above it
  static constexpr float kRoadThickness = 0.35f;     // metres of side below a road's surface
  static constexpr float kDeckThickness = 0.8f;      // metres: a bridge deck

  explicit LevelGround(const LevelSpec& level);

  const TerrainSpec& terrain() const { return terrain_; }
  // A road's rounded centre line, by road index of the level.
  const std::vector<engine::Vec3>& roadLine(std::size_t road) const { return lines_[road]; }
  std::size_t roadCount() const { return lines_.size(); }

  // The terrain's height at (x, z): hills and rolling, cut and filled to
  // meet the roads that are not bridges. Metres.
  float terrainHeight(float x, float z) const;
  // The height of whatever stands at (x, z): a road's surface or the terrain.
  float surfaceHeight(float x, float z) const;
  // A level position (y above what is underneath) in world metres.
  engine::Vec3 onSurface(engine::Vec3 position) const;
  // The same measured from the terrain, whatever bridge passes over it.
  engine::Vec3 onTerrain(engine::Vec3 position) const;
  // The road (index) whose strip covers (x, z), or -1.
  int roadAt(float x, float z) const;
  // Metres from (x, z) to the edge of the nearest road (negative on it; very
  // large without roads).
  float roadClearance(float x, float z) const;

 private:
  struct Segment {
    engine::Vec3 a, b;
    float halfWidth;
    bool bridge;
    int road;
  };
  // The terrain before the roads change it.
  float naturalHeight(float x, float z) const;
  // Distance on the ground plane from (x, z) to the segment, and the road's height there.
  static float distanceTo(const Segment& s, float x, float z, float& roadHeight);
  // Calls `visit(index)` for the segments of the cells at ring `ring` (cells
  // `ring` steps away, by the larger of the two axes) round the cell of (x, z).
  template <class Visit>
  void visitRing(float x, float z, int ring, Visit&& visit) const;
  // Visits segments in rings outwards from (x, z) until `done(ringDistance)`
  // says nothing farther can matter, where ringDistance is the least distance
  // any segment not yet visited can have; every segment when there is no grid.
  template <class Visit, class Done>
  void visitNear(float x, float z, Visit&& visit, Done&& done) const;

  TerrainSpec terrain_;
  std::vector<std::vector<engine::Vec3>> lines_;
  std::vector<Segment> segments_;
  // The segments by square cells of the ground plane, so a question about a
  // point looks at the roads near it (the answers are those of a full scan).
  static constexpr float kCell = 32;  // metres
  float gridX_ = 0, gridZ_ = 0;       // the grid's corner
  int columns_ = 0, rows_ = 0;
  float maxHalfWidth_ = 0;
  std::vector<std::vector<int>> cells_;
};

// The terrain (a height field collider and its look) and the roads, as
// children of one root "Ground". The terrain is cut to each road's surface,
// so it is what vehicles drive on; a road adds its look (a strip just above
// the terrain), and a bridge its deck's mesh collider, rails and piers.
engine::GameObject& buildGround(engine::Scene& scene, const LevelSpec& level,
                                const LevelGround& ground);

// The terrain's look, in square pieces of kTerrainPieceCells cells of its
// collider's grid (fewer at the far edges), in the terrain's own space (from
// its corner at minX, minZ). Each piece has its full look and coarser ones
// that sample every 2nd, 4th, ... grid line, for the renderer to draw from
// afar; every look has a skirt hanging down its sides that hides the gaps
// between pieces drawn at different coarseness.
constexpr int kTerrainPieceCells = 16;

// The layer of a level's terrain. The vehicle's mud trigger does not meet it:
// the box round the wheels is sunk in the ground all the way, nothing in a
// level acts on that overlap, and working it out against the terrain's
// triangles every step was a quarter of a trolley level's time.
inline constexpr int kTerrainLayer = 17;
constexpr int kTerrainCoarseLooks = 3;
// A coarse look whose cells are w metres wide is drawn once the camera is
// this many times w from the piece's nearest part (its middle less half its
// diagonal).
constexpr float kTerrainCoarseCellDistance = 20;
// How deep the skirts hang, in cells.
constexpr float kTerrainSkirtCells = 4;

struct TerrainPiece {
  std::string name;  // "Piece<column>_<row>"
  engine::MeshData look;
  std::vector<std::pair<float, engine::MeshData>> coarse;  // from (metres), look
};

std::vector<TerrainPiece> terrainPieces(const LevelGround& ground);

}  // namespace content
