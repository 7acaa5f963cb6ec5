#pragma once
// One palette and one set of layout constants for every screen: the menus,
// the mode and level selection, the showroom and the gameplay HUD. A screen
// keeps only the few colours that belong to it alone (a card's own colour, a
// tag); everything shared (the dimmer behind a pop-up, windows, bars, the
// button colours, gold and failure texts) comes from here, so two screens
// never disagree on what a window or a button looks like.

#include "engine/color.h"
#include "engine/math.h"
#include "engine/ui.h"

namespace content::ui {

using engine::Color;
using engine::Vec2;

// --- Surfaces ---
inline constexpr Color kDim{0, 0, 0, 0.7f};  // behind a pop-up; keeps presses off what is under it
inline constexpr Color kWindow{0.08f, 0.10f, 0.14f, 0.97f};
inline constexpr Color kHeader{0.14f, 0.17f, 0.21f, 1};  // a window's title strip
inline constexpr Color kBar{0.03f, 0.04f, 0.05f, 0.72f};  // top and bottom bars
inline constexpr Color kLoading{0.03f, 0.04f, 0.05f, 1};  // the loading screen
inline constexpr Color kClear{0, 0, 0, 0};

// --- Buttons ---
inline constexpr Color kPrimary{0.16f, 0.60f, 0.24f, 1};
inline constexpr Color kSecondary{0.20f, 0.27f, 0.36f, 1};
inline constexpr Color kOffer{0.98f, 0.72f, 0.12f, 1};  // costs a video, or marks a choice
inline constexpr Color kDanger{0.78f, 0.20f, 0.16f, 1};

// --- Texts ---
inline constexpr Color kWhite = Color::white();
inline constexpr Color kGold{1.0f, 0.80f, 0.15f, 1};      // coins and their icons
inline constexpr Color kGoldText{1.0f, 0.84f, 0.3f, 1};   // titles of good news
inline constexpr Color kDarkText{0.08f, 0.07f, 0.05f, 1};  // on light buttons
inline constexpr Color kMuted{0.72f, 0.76f, 0.82f, 1};     // captions
inline constexpr Color kFailRed{1.0f, 0.38f, 0.32f, 1};    // failures and warnings

// Dark letters on light colours, white on dark ones.
constexpr Color labelOn(Color background) {
  const float luminance = 0.3f * background.r + 0.59f * background.g + 0.11f * background.b;
  return luminance > 0.55f ? kDarkText : kWhite;
}

// --- Layout, in the 1920 x 1080 reference screen ---
inline constexpr Vec2 kScreen = engine::kReferenceScreenSize;
inline constexpr Vec2 kDialogSmall{900, 600};
inline constexpr Vec2 kDialogLarge{1120, 860};
inline constexpr float kTitleFont = 64;   // a window's title
inline constexpr float kBodyFont = 36;    // a window's message
inline constexpr float kButtonFont = 40;  // a button's label

}  // namespace content::ui
