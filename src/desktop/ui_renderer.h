#pragma once
// Draws the engine's UI model with OpenGL 3.3 core: every Graphic in drawing
// order (engine::graphicsInDrawOrder), scaled from the reference screen
// through a ReferenceView. Images are coloured rects (Filled ones cut at
// their fill amount), raw images show the camera picture their texture
// names (see setPictures), strokes (engine::UiLines) are quads along their
// lines, texts are laid out with the game's font and wrapped to
// their rect, buttons are tinted by their state (hover, pressed, not
// pressable; the one a pad or the arrow keys selected is framed), sliders
// and toggles show their value and input fields a caret.
// Needs a current context; main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/reference_view.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace desktop {

// What the pointer does to the UI this frame (for the buttons' looks).
struct PointerLook {
  bool inside = false;                          // the pointer is over the window
  engine::Vec2 position;                        // reference pixels
  const engine::Button* pressed = nullptr;      // the button the pointer went down on, still held
  const engine::InputField* focused = nullptr;  // the field being typed into
  const engine::Button* selected = nullptr;     // the button a pad or the arrow keys moved to
  bool caretOn = true;                          // blink phase of the caret
};

// The texture holding the picture called `name`, 0 when there is none.
using PictureLookup = std::function<unsigned(const std::string& name)>;

// What the last draw() sent to the GPU.
struct UiDrawStats {
  int drawCalls = 0;
  int quads = 0;  // rects and glyphs
};

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Builds the shaders, buffers and the font atlas from `fontFile` (a TrueType
  // file). False, with the reason in *error, when something cannot be made.
  bool init(const std::filesystem::path& fontFile, std::string* error);

  // Draws the UI over whatever the frame holds, into the bound framebuffer
  // whose size `view` describes: one draw call, in drawing order. Leaves the
  // viewport set to the view, blending on and depth testing off.
  void draw(const engine::Engine& engine, const ReferenceView& view, const PointerLook& pointer);

  // What the last draw() sent (tests keep the menu to one draw call with it).
  const UiDrawStats& lastDrawStats() const;

  // Where raw images find the picture their `texture` names: an OpenGL
  // texture in this context, or 0 for none (the image shows its colour).
  void setPictures(PictureLookup lookup);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads the bound framebuffer (width x height, origin bottom-left) and writes
// it as a PNG, top row first. False, with the reason in *error, when the
// file cannot be written.
bool writeScreenshot(const std::filesystem::path& file, int width, int height, std::string* error);

}  // namespace desktop
