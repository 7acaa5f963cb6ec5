#pragma once
// The minimap: a corner map of the world on the HUD, north up. It draws the
// roads and tracks it is given (SetRoads) and patches of ground (water,
// landmarks; SetAreas), keeps the player's marker (an arrow that turns with
// the vehicle) at the map's centre and moves the map under it, and shows
// markers for points of interest: objects it follows (shown while the object
// is active in the hierarchy, so an armed trigger's marker child is a good
// target) or fixed points. A marker whose point lies outside the view is
// hidden, unless it is pinned to the edge (the running mission's goal), where
// it stays at the border along its bearing; one just inside is drawn whole
// inside the frame.
//
// It is UI only: strokes (engine::UiLines) and coloured rects (engine::Image)
// under its own Canvas, rebuilt every frame from the world, so tests read
// where everything is drawn. Show(false) disables the canvas (hidden and out
// of hit tests) and stops the work until it is shown again.
//
// Units: the world in metres on the ground plane (x east, z north; heights
// ignored); the map in reference pixels (1920 × 1080 screen) from the map's
// centre, x right and y up.
//
// buildMinimap makes the whole thing:
//   Minimap           Canvas (sortingOrder), the component
//     Map             RectTransform at `corner`, `size`; Image (the frame)
//       Ground        Image (the land colour)
//       Areas         one Image per area in view
//       Roads         UiLines, clipped to the map
//       Markers       one Image per marker
//       North         a dark chip with the Text "N", at the top
//       Player        UiLines: the arrow

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/ui_lines.h"

namespace kits {

enum class MinimapMarkerKind {
  Challenge,    // an armed challenge trigger
  FuelStation,
  Goal,         // the running mission's goal
  Other,
  Opponent,     // a race opponent (a marker on its car goes with it)
};

// A road or track: a polyline on the ground, `width` metres across.
struct MinimapRoad {
  std::vector<engine::Vec3> points;
  float width = 8;         // metres; drawn at least 6 pixels across (a track 4)
  bool offRoad = false;    // a dirt track: drawn in the track colour
};

// A patch of ground drawn as a rect: from `min` to `max` on the ground plane.
struct MinimapArea {
  engine::Vec3 min, max;  // corners; x and z are used
  engine::Color color;
};

class Minimap : public engine::Behaviour<Minimap> {
 public:
  // Colours of the map.
  static constexpr engine::Color kGroundColor{0.27f, 0.36f, 0.22f, 0.92f};
  static constexpr engine::Color kFrameColor{0.05f, 0.06f, 0.08f, 0.9f};
  static constexpr engine::Color kRoadColor{0.86f, 0.84f, 0.78f, 1};
  static constexpr engine::Color kTrackColor{0.62f, 0.47f, 0.3f, 1};
  static constexpr engine::Color kWaterColor{0.2f, 0.45f, 0.75f, 1};
  static constexpr engine::Color kPlayerColor{1, 1, 1, 1};

  struct Marker {
    int id = 0;
    MinimapMarkerKind kind = MinimapMarkerKind::Other;
    engine::Ref<engine::GameObject> target;  // followed; empty: `position` is used
    bool followsTarget = false;              // made on an object (dropped when it goes)
    engine::Vec3 position;                   // world metres, when there is no target
    bool pinToEdge = false;                  // outside the view: at the border, not hidden
    bool shown = true;                       // the game's own switch for it
    // --- Worked out every frame ---
    bool visible = false;      // drawn this frame
    engine::Vec2 mapPosition;  // reference pixels from the map's centre
    engine::Ref<engine::GameObject> icon;
  };

  Minimap();

  // --- Set by the game ---
  // The vehicle (or any object) the map is centred on and whose marker turns
  // with it; empty: the map stays where it was and the arrow is hidden.
  engine::Ref<engine::GameObject> player;
  // Metres of the world the map shows across its width (and, in proportion,
  // its height), centred on the player. 0 or less: the whole world, fixed.
  float viewSize = 320;
  // The world's extent (ground plane), for the whole-world view.
  engine::Vec3 worldMin{-500, 0, -500}, worldMax{500, 0, 500};
  float markerSize = 22;       // reference pixels
  float playerArrowSize = 30;  // reference pixels from tip to tail

  // --- Operations ---
  void SetPlayer(engine::GameObject* target) { player = target; }
  void SetRoads(std::vector<MinimapRoad> roads);
  void SetAreas(std::vector<MinimapArea> areas);
  // A marker on an object; it is drawn while the object is active in the
  // hierarchy and forgotten once the object is destroyed. Returns its id.
  int AddMarker(MinimapMarkerKind kind, engine::GameObject& target, bool pinToEdge = false);
  // A marker on a fixed point. Returns its id.
  int AddMarker(MinimapMarkerKind kind, engine::Vec3 position, bool pinToEdge = false);
  void MoveMarker(int id, engine::Vec3 position);
  void ShowMarker(int id, bool shown);
  void RemoveMarker(int id);
  // Takes every marker of a kind away (the goal when a mission ends).
  void RemoveMarkers(MinimapMarkerKind kind);
  // Shows or hides the whole map (enables or disables its Canvas).
  void Show(bool shown);
  void ShowMap() { Show(true); }
  void HideMap() { Show(false); }
  bool isShown() const;

  // --- Reading ---
  const std::vector<Marker>& markers() const { return markers_; }
  const Marker* marker(int id) const;
  // Where a world point is drawn, in reference pixels from the map's centre,
  // for the view of the last frame (before any is drawn: the view the player
  // stands at now).
  engine::Vec2 worldToMap(engine::Vec3 world) const;
  // The world point (ground plane) at the centre of the map.
  engine::Vec3 viewCentre() const { return centre_; }
  // Reference pixels per metre in the current view.
  float scale() const;
  // The player's arrow: where it points (radians clockwise from north).
  float playerHeading() const { return heading_; }
  const std::vector<MinimapRoad>& roads() const { return roads_; }

  // --- UI parts, filled by buildMinimap ---
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::RectTransform> map;
  engine::Ref<engine::GameObject> areasRoot, markersRoot;
  engine::Ref<engine::UiLines> roadLines, playerArrow;

  void lateUpdate() override;

  // Redraws at once (the engine does it after every frame's update).
  void Refresh();

 private:
  void layoutAreas();
  void layoutRoads();
  void layoutMarkers();
  void layoutPlayer();
  engine::GameObject* iconFor(Marker& marker);
  engine::Vec2 mapHalfSize() const;

  std::vector<MinimapRoad> roads_;
  // Each road's extent on the ground plane (x, z), its half width included.
  struct Bounds {
    float minX, minZ, maxX, maxZ;
  };
  std::vector<Bounds> roadBounds_;
  std::vector<MinimapArea> areas_;
  std::vector<Marker> markers_;
  std::vector<engine::Ref<engine::GameObject>> areaIcons_;
  int nextId_ = 1;
  engine::Vec3 centre_;
  float heading_ = 0;
  bool hasCentre_ = false;
};

// The colour a marker of this kind is drawn in.
engine::Color markerColor(MinimapMarkerKind kind);

// Builds the minimap on a canvas object of its own under `parent` (or at the
// scene's root when `parent` is null): a `size` map whose centre sits at
// `corner` (reference pixels from the screen's centre; the default sits at
// the left edge, under the HUD's coin and level chips and above the steering
// buttons).
Minimap& buildMinimap(engine::Engine& engine, engine::GameObject* parent,
                      engine::Vec2 corner = {-770, 170}, engine::Vec2 size = {300, 300},
                      int sortingOrder = 5);

}  // namespace kits
