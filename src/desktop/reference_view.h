#pragma once
// How the 1920x1080 reference screen of the UI model sits in a window: scaled
// uniformly to fit and centred, with bars on the two sides that are left
// over. Drawing and pointer input both go through it, so a click lands on
// the button drawn under the cursor.

#include <algorithm>

#include "engine/math.h"
#include "engine/ui.h"

namespace desktop {

struct ReferenceView {
  int width = 1;  // drawable pixels
  int height = 1;
  float scale = 1;    // drawable pixels per reference pixel
  float offsetX = 0;  // drawable pixels left of the reference screen
  float offsetY = 0;  // drawable pixels below it

  static ReferenceView fit(int width, int height) {
    ReferenceView view;
    view.width = std::max(width, 1);
    view.height = std::max(height, 1);
    view.scale = std::min(view.width / engine::kReferenceScreenSize.x,
                          view.height / engine::kReferenceScreenSize.y);
    view.offsetX = (view.width - engine::kReferenceScreenSize.x * view.scale) / 2;
    view.offsetY = (view.height - engine::kReferenceScreenSize.y * view.scale) / 2;
    return view;
  }

  // A point in window pixels (origin top-left, y down) on the reference
  // screen (origin bottom-left, y up). Points on the bars fall outside 0..1920 x 0..1080.
  engine::Vec2 toReference(float windowX, float windowY) const {
    return {(windowX - offsetX) / scale, (height - windowY - offsetY) / scale};
  }

  // A reference point in drawable pixels with the origin bottom-left, as OpenGL counts them.
  engine::Vec2 toPixels(engine::Vec2 reference) const {
    return {offsetX + reference.x * scale, offsetY + reference.y * scale};
  }
};

}  // namespace desktop
