#pragma once
// The layers of the draw-line scene and their masks. Layer names are looked
// up with NameToLayer, as the drawing tool finds "DontDrawLine".

#include <string_view>

namespace drawline {

inline constexpr int kDefaultLayer = 0;       // the course: ground, walls, blocks
inline constexpr int kPlayerLayer = 8;        // the cars and their wheels
inline constexpr int kLineLayer = 9;          // a line while it is drawn
inline constexpr int kDontDrawLineLayer = 10;  // no-draw zones, and every finished line
inline constexpr int kHazardLayer = 11;       // failure zones and the finish

constexpr int maskOf(int layer) { return 1 << layer; }

// The layer of that name ("Default", "Player", "Line", "DontDrawLine",
// "Hazard"); -1 for any other name.
int NameToLayer(std::string_view name);

}  // namespace drawline
