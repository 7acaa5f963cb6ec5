#pragma once
// Small helpers that scene builders use to lay out interface objects in the
// 1920x1080 reference screen (positions are centre offsets from the parent),
// and plain shapes of scenery.

#include <string>

#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace content {

// A root object with a Canvas and a full-screen rect.
engine::GameObject& makeCanvas(engine::Scene& scene, std::string name, int sortingOrder = 0);
// A child with a rect and nothing else (a panel or group).
engine::GameObject& makePanel(engine::GameObject& parent, std::string name, engine::Vec2 position,
                              engine::Vec2 size, bool active = true);
// A child with a rect and a Text.
engine::Text& makeText(engine::GameObject& parent, std::string name, std::string text,
                       engine::Vec2 position, engine::Vec2 size, float fontSize = 36);
// A child with a rect, an Image to press, a "Label" Text child, and a Button
// whose click calls `operation` on `target`.
engine::Button& makeButton(engine::GameObject& parent, std::string name, std::string label,
                           engine::Vec2 position, engine::Vec2 size, engine::Component& target,
                           std::string operation);

// A canvas over everything with a black full-screen image and the UIFader
// that uncovers the scene over `seconds` of game time when it starts.
void makeScreenFader(engine::Scene& scene, float seconds = 0.5f);

// A child drawn as a primitive of `size` metres at `position` (local), in a
// material named after it.
engine::GameObject& makeShape(engine::GameObject& parent, std::string name,
                              engine::PrimitiveShape kind, engine::Vec3 size, engine::Vec3 position,
                              engine::Color color, bool unlit = false);

}  // namespace content
