/*
 * Gives the level builders opaque colours, either as compile-time constants or worked out from a
 * road surface or a point on the ground. Props fall back on the constants when the level sets no
 * colour for them, and use others directly for fixed details such as wheels and windows. The two
 * road functions turn one surface into a colour for the road and one for its edge, while
 * groundColor layers grass, verge and rock through mix. No state is kept, so the order of calls
 * doesn't matter.
 */
#pragma once
// The colours of the levels' placeholder looks: dirt roads, grass, rock,
// water, painted markings and the signal colours of the triggers.

#include <algorithm>
#include <cmath>

#include "content/levels/level_file.h"
#include "engine/color.h"

namespace content::palette {

inline constexpr engine::Color kGrass{0.34f, 0.53f, 0.24f, 1};
inline constexpr engine::Color kGrassDark{0.27f, 0.45f, 0.20f, 1};
inline constexpr engine::Color kVerge{0.47f, 0.40f, 0.28f, 1};
inline constexpr engine::Color kRock{0.48f, 0.46f, 0.43f, 1};
inline constexpr engine::Color kRockDark{0.38f, 0.36f, 0.34f, 1};
inline constexpr engine::Color kDirt{0.58f, 0.45f, 0.30f, 1};
inline constexpr engine::Color kDirtEdge{0.50f, 0.39f, 0.26f, 1};
inline constexpr engine::Color kGravel{0.60f, 0.58f, 0.54f, 1};
inline constexpr engine::Color kAsphalt{0.24f, 0.24f, 0.26f, 1};
inline constexpr engine::Color kAsphaltEdge{0.85f, 0.85f, 0.80f, 1};
inline constexpr engine::Color kMud{0.36f, 0.27f, 0.18f, 1};
inline constexpr engine::Color kMudWet{0.27f, 0.20f, 0.13f, 1};
inline constexpr engine::Color kWater{0.22f, 0.45f, 0.62f, 1};
inline constexpr engine::Color kShallowWater{0.36f, 0.58f, 0.72f, 1};
inline constexpr engine::Color kConcrete{0.62f, 0.61f, 0.58f, 1};
inline constexpr engine::Color kRail{0.72f, 0.72f, 0.74f, 1};
inline constexpr engine::Color kTrunk{0.40f, 0.28f, 0.17f, 1};
inline constexpr engine::Color kCrown{0.20f, 0.42f, 0.18f, 1};
inline constexpr engine::Color kWood{0.55f, 0.40f, 0.25f, 1};
inline constexpr engine::Color kWall{0.80f, 0.74f, 0.62f, 1};
inline constexpr engine::Color kRoof{0.55f, 0.20f, 0.15f, 1};
inline constexpr engine::Color kConeOrange{1.0f, 0.45f, 0.05f, 1};
inline constexpr engine::Color kBarrelBlue{0.15f, 0.35f, 0.60f, 1};
inline constexpr engine::Color kPaint{0.95f, 0.95f, 0.90f, 1};
inline constexpr engine::Color kSignYellow{0.95f, 0.80f, 0.10f, 1};
inline constexpr engine::Color kSignBlack{0.08f, 0.08f, 0.08f, 1};
inline constexpr engine::Color kCheckpointGreen{0.15f, 0.70f, 0.30f, 1};
inline constexpr engine::Color kFinishRed{0.85f, 0.12f, 0.10f, 1};
inline constexpr engine::Color kGold{1.0f, 0.80f, 0.15f, 1};
inline constexpr engine::Color kMagnetRed{0.85f, 0.10f, 0.10f, 1};
inline constexpr engine::Color kSteel{0.55f, 0.57f, 0.60f, 1};
inline constexpr engine::Color kGlass{0.16f, 0.20f, 0.26f, 1};
// Parked cars take turns with these.
inline constexpr engine::Color kCarColors[] = {{0.20f, 0.35f, 0.70f, 1},
                                               {0.90f, 0.90f, 0.88f, 1},
                                               {0.85f, 0.70f, 0.10f, 1},
                                               {0.25f, 0.25f, 0.27f, 1},
                                               {0.60f, 0.10f, 0.12f, 1}};

inline engine::Color roadColor(RoadSurface surface) {
  switch (surface) {
    case RoadSurface::Gravel:
      return kGravel;
    case RoadSurface::Asphalt:
      return kAsphalt;
    case RoadSurface::Mud:
      return kMud;
    default:
      return kDirt;
  }
}

// Has the same cases as roadColor, and the two must grow together: a surface added to only one of
// them would be paired with the other's dirt default.
inline engine::Color roadEdgeColor(RoadSurface surface) {
  switch (surface) {
    case RoadSurface::Gravel:
      return kRock;
    case RoadSurface::Asphalt:
      return kAsphaltEdge;
    case RoadSurface::Mud:
      return kMudWet;
    default:
      return kDirtEdge;
  }
}

// Alpha is set to 1 whatever the inputs hold. t is not clamped, so callers must keep it within 0
// to 1; red 0.34 mixed with 0.47 at 0.75 gives 0.4375.
inline engine::Color mix(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Grass with a gentle patchwork, dirt beside the roads, rock where it is steep.
inline engine::Color groundColor(float x, float z, float upness, bool verge) {
  // The product of sine and cosine stays within -1 to 1, so patch runs from 0 (all kGrass) to 1
  // (all kGrassDark) and is a valid weight for mix.
  const float patch = 0.5f + 0.5f * std::sin(x * 0.11f + std::cos(z * 0.07f) * 2.0f) *
                                 std::cos(z * 0.09f - x * 0.03f);
  engine::Color color = mix(kGrass, kGrassDark, patch);
  if (verge) color = mix(color, kVerge, 0.75f);
  // Rock comes last so that it also covers a steep verge. It fades in from nothing at 0.85, is
  // half mixed at 0.725 and full from 0.6 down, which avoids a hard edge at the threshold.
  if (upness < 0.85f) color = mix(color, kRock, std::clamp((0.85f - upness) * 4, 0.0f, 1.0f));
  return color;
}

}  // namespace content::palette
