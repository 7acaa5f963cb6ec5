/*
 * Turns the UI's graphics into one list of quads each frame and hands it to OpenGL in drawing
 * order. init() loads the font and builds the GL objects; draw() needs that done and the same
 * context current. The drawing methods append four vertices per quad to the shared `vertices`,
 * which flush() uploads once and then draws in runs broken only by pictures. Texts share one
 * `layout`, which the caret reads afterwards, so a caret must come straight after its own text.
 * writeScreenshot() stands apart and turns the bound framebuffer into a PNG.
 */
#include "desktop/ui_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include "desktop/font.h"
#include "desktop/gl_program.h"
#include "desktop/ui_strokes.h"
#include "desktop/ui_text.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui_lines.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace desktop {

namespace {

// One shader for everything, so the whole UI goes out in one draw call in
// drawing order: plain quads take their vertex colour, text quads (mode 1)
// multiply its alpha by the glyph coverage in the atlas, and picture quads
// (mode 2, a camera's picture in a raw image, one call each) tint the picture. Colours are straight
// (not premultiplied) alpha, as engine::Color holds them.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uViewSize;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = aMode;
  gl_Position = vec4(aPosition / uViewSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The mode arrives as an interpolated float, so it is compared with midpoints between the values
// instead of the values themselves. A picture's own alpha is ignored; only the tint's counts.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uAtlas;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() {
  if (vMode < 0.5) {
    fragColor = vColor;  // plain: no texture to read
  } else if (vMode > 1.5) {
    fragColor = vec4(texture(uPicture, vUv).rgb * vColor.rgb, vColor.a);
  } else {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
  }
}
)";

// Uploaded as raw bytes and described to the shader by field offsets in build(), so a change of
// field type or count needs the matching attribute call changed too.
struct Vertex {
  float x, y;
  float u, v;
  std::uint8_t r, g, b, a;
  float mode;
};

// These must stay on the right sides of the 0.5 and 1.5 limits in the fragment shader.
constexpr float kPlain = 0;
constexpr float kGlyph = 1;
constexpr float kPicture = 2;
// Mipmap levels below the baked size: down to 1/8, where text is ~8 px tall.
constexpr int kAtlasLevels = 3;
// Longer texts are cut (with a warning) rather than slowing every frame down.
constexpr std::size_t kMaxTextCharacters = 20000;
// The size of an input field's own text when it has no Text to show it.
constexpr float kFieldFontSize = 36;

bool finite(engine::Rect rect) {
  return std::isfinite(rect.min.x) && std::isfinite(rect.min.y) && std::isfinite(rect.size.x) &&
         std::isfinite(rect.size.y);
}

float clamp01(float value) { return value > 0 ? std::min(value, 1.0f) : 0.0f; }  // NaN -> 0

// Goes from `a` at t = 0 to `b` at t = 1, but keeps the alpha of `a`; that of `b` is ignored.
engine::Color mix(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

// The weights add up to 1, so a grey gives its own level and white gives 1; green counts most.
float luminance(engine::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// A colour that stands out on `base` by `amount` (0..1): lighter on dark
// colours, darker on light ones. Keeps the alpha.
engine::Color contrast(engine::Color base, float amount) {
  // Mid grey (0.5) is not above the limit, so it goes towards white: an amount of 0.35 makes it
  // 0.675.
  const engine::Color target =
      luminance(base) > 0.55f ? engine::Color::black() : engine::Color::white();
  return mix(base, target, amount);
}

// A control the player cannot use: greyed and faded.
engine::Color unusable(engine::Color c) {
  // Opaque red (1, 0, 0) becomes (0.75, 0.25, 0.25) at alpha 0.6.
  engine::Color grey = mix(c, {0.5f, 0.5f, 0.5f, c.a}, 0.5f);
  grey.a = c.a * 0.6f;
  return grey;
}

engine::Color pressedLook(engine::Color c) { return {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a}; }

engine::Color hoverLook(engine::Color c) { return mix(c, engine::Color::white(), 0.12f); }

// A template because it needs just these two members of a control. drawImage() asks it of sliders,
// toggles and input fields; buttons answer through isPressable() instead.
template <class Control>
bool usable(const Control& control) {
  return control.interactable && control.isActiveAndEnabled();
}

// The Text that shows an input field's text: the first one on it or under it.
const engine::Text* fieldText(const engine::InputField& field) {
  return field.gameObject().getComponentInChildren<engine::Text>();
}

}  // namespace

// Holds all state that outlives a call. GL names are 0 until made, which lets release() clean up
// after a build() that stopped halfway.
struct UiRenderer::Impl {
  void* context = nullptr;  // the SDL_GLContext the objects below belong to
  GLuint program = 0, vao = 0, vertexBuffer = 0, indexBuffer = 0, atlas = 0;
  GLint viewSizeLocation = -1;
  std::size_t indexedQuads = 0;  // quads the index buffer covers
  // True only from a successful init() until the next release().
  bool ready = false;
  Font font;

  // Per-frame scratch, kept to save allocations.
  std::vector<Vertex> vertices;
  // Picture quads: where each starts in `vertices`, and its texture.
  std::vector<std::pair<std::size_t, GLuint>> pictureQuads;
  // Empty until setPictures() is called; drawGraphic() tests it before calling, and raw images are
  // plain rects meanwhile.
  PictureLookup pictures;
  // The text laid out last. The next text() call overwrites it, caret position included.
  TextLayout layout;
  std::vector<StrokeQuad> strokes;
  UiDrawStats stats;

  // Each kind of bad input is reported once, not every frame.
  bool warnedNotReady = false, warnedRect = false, warnedFontSize = false, warnedLongText = false,
       warnedGl = false;

  ~Impl() { release(); }

  // May run repeatedly, as names that are 0 are skipped. The names are forgotten even if the
  // context is not current, so a following init() starts from nothing.
  void release() {
    ready = false;
    // Without their context current there is nothing to delete them from
    // (the context took them with it when it went).
    if (context && SDL_GL_GetCurrentContext() == context) {
      if (program) glDeleteProgram(program);
      if (vao) glDeleteVertexArrays(1, &vao);
      if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
      if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
      if (atlas) glDeleteTextures(1, &atlas);
    }
    context = nullptr;
    program = vao = vertexBuffer = indexBuffer = atlas = 0;
    // The next index buffer begins empty; with an old count here, upload() would not fill it.
    indexedQuads = 0;
  }

  bool build(std::string* error);

  void quad(float left, float bottom, float right, float top, engine::Color color) {
    // The comparisons are negated so that NaN is dropped too, along with empty and inverted rects.
    if (!(right > left) || !(top > bottom) || !(color.a > 0)) return;
    quad(left, bottom, right, top, 0, 0, 0, 0, color, kPlain);
  }

  // Queues the corners counter-clockwise from bottom left, the order the indices in upload() count
  // on. v0 belongs to the top edge and v1 to the bottom one. The rect itself is not checked here.
  void quad(float left, float bottom, float right, float top, float u0, float v0, float u1,
            float v1, engine::Color color, float mode) {
    // Clamping comes first so that a colour outside 0..1 saturates instead of wrapping round in
    // the byte; 0.5 becomes 128.
    auto byte = [](float value) {
      return static_cast<std::uint8_t>(std::lround(clamp01(value) * 255.0f));
    };
    const std::uint8_t r = byte(color.r), g = byte(color.g), b = byte(color.b), a = byte(color.a);
    // An alpha under about 0.002 rounds to 0, and such a quad would cost vertices without showing.
    if (a == 0) return;
    vertices.push_back({left, bottom, u0, v1, r, g, b, a, mode});
    vertices.push_back({right, bottom, u1, v1, r, g, b, a, mode});
    vertices.push_back({right, top, u1, v0, r, g, b, a, mode});
    vertices.push_back({left, top, u0, v0, r, g, b, a, mode});
  }

  // A plain quad with any four corners (counter-clockwise), for strokes.
  void corners(const StrokeQuad& q) {
    auto byte = [](float value) {
      return static_cast<std::uint8_t>(std::lround(clamp01(value) * 255.0f));
    };
    const std::uint8_t r = byte(q.color.r), g = byte(q.color.g), b = byte(q.color.b),
                       a = byte(q.color.a);
    if (a == 0) return;
    for (const engine::Vec2& p : q.corners) vertices.push_back({p.x, p.y, 0, 0, r, g, b, a, kPlain});
  }

  // Lays out and queues `utf8` centred in the rect; the layout stays in `layout`.
  void text(const std::string& utf8, float fontSize, engine::Color color, float left, float bottom,
            float right, float top, const ReferenceView& view, const engine::GameObject& owner) {
    if (!std::isfinite(fontSize) || fontSize < 0 || fontSize > 1e5f) {
      if (!warnedFontSize) {
        engine::log::warning("ui: text on " + owner.path() + " has font size " +
                             std::to_string(fontSize) + "; not drawn");
        warnedFontSize = true;
      }
      // Drops the previous text's layout, so that a caret() call after this one does not use its
      // position.
      layout = {};
      return;
    }
    // Decoding before the length check makes the limit count characters, not bytes, and a cut
    // cannot split a UTF-8 sequence.
    std::u32string characters = decodeUtf8(utf8);
    if (characters.size() > kMaxTextCharacters) {
      if (!warnedLongText) {
        engine::log::warning("ui: text on " + owner.path() + " has " +
                             std::to_string(characters.size()) + " characters; only the first " +
                             std::to_string(kMaxTextCharacters) + " are drawn");
        warnedLongText = true;
      }
      characters.resize(kMaxTextCharacters);
    }
    // The rect is in pixels already, so only the font size is scaled here.
    layoutText(font, characters, fontSize * view.scale, right - left,
               {(left + right) / 2, (bottom + top) / 2}, layout);
    for (const PlacedGlyph& g : layout.glyphs) {
      quad(g.left, g.bottom, g.right, g.top, g.u0, g.v0, g.u1, g.v1, color, kGlyph);
    }
  }

  // Draws at the position the last text() call left in `layout`. The bar is 3 reference pixels
  // wide but at least one real pixel, and starts on a whole pixel to stay sharp: at scale 1 a
  // caret at 100.2 gives round(101.7), so it covers 102 to 105.
  void caret(engine::Color color, const ReferenceView& view) {
    const float width = std::max(1.0f, std::round(3 * view.scale));
    const float x = std::round(layout.caret.x + width / 2);
    quad(x, layout.caret.y, x + width, layout.caret.y + layout.caretHeight, color);
  }

  void drawGraphic(const engine::Graphic& graphic, const ReferenceView& view,
                   const PointerLook& pointer, const engine::Button* hovered);
  void drawImage(const engine::Image& image, float left, float bottom, float right, float top,
                 const ReferenceView& view, const PointerLook& pointer,
                 const engine::Button* hovered);
  // Sends the frame's quads and draws them, in order.
  void flush(const ReferenceView& view);
  void upload(const ReferenceView& view);
  // Draws vertices [first, end) (whole quads) of the uploaded ones.
  void drawQuads(std::size_t first, std::size_t end);
};

// Needs the font loaded, since the atlas texture is filled from it, and old objects released. On
// failure it returns with whatever it has made so far; init() then calls release().
bool UiRenderer::Impl::build(std::string* error) {
  program = linkProgram(kVertexShader, kFragmentShader, "UI", error);
  if (!program) return false;
  viewSizeLocation = glGetUniformLocation(program, "uViewSize");
  // glUniform1i acts on the program in use, hence the bind. The values stay with the program, so
  // they are set once: the atlas on texture unit 0, pictures on unit 1.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uAtlas"), 0);
  glUniform1i(glGetUniformLocation(program, "uPicture"), 1);
  glUseProgram(0);

  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vertexBuffer);
  glGenBuffers(1, &indexBuffer);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  // The vertex array remembers this binding, so binding the array in draw() brings the indices
  // along. It must therefore be bound before this line.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE makes the shader see the bytes 0..255 as 0..1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, mode)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  // Checked before the upload so that the message can give the atlas size, which a plain OpenGL
  // error would not.
  if (font.atlasWidth() > maxTexture || font.atlasHeight() > maxTexture) {
    return setError(error, "the glyph atlas (" + std::to_string(font.atlasWidth()) + "x" +
                               std::to_string(font.atlasHeight()) +
                               ") is larger than this GPU's textures");
  }
  glGenTextures(1, &atlas);
  glBindTexture(GL_TEXTURE_2D, atlas);
  GLint unpackAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
  // Atlas rows are one byte per pixel with no padding. At an alignment of 4, a width of 1022 would
  // be read as rows of 1024 bytes and the glyphs would come out skewed. The old value is put back
  // for other users of the context.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth(), font.atlasHeight(), 0, GL_RED,
               GL_UNSIGNED_BYTE, font.atlas().data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
  // Has to precede glGenerateMipmap, which makes levels only up to this one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kAtlasLevels);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Half a level sharper than plain trilinear: small text stays crisp
  // without the shimmer of no mipmaps at all.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, -0.5f);
  // With the default repeat mode, filtering at the atlas border would mix in texels from the
  // opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  // init() cleared older errors just before, so one found here comes from this setup.
  if (const GLenum code = takeGlError(); code != GL_NO_ERROR) {
    return setError(error, "OpenGL error " + glErrorName(code) + " while setting up the UI");
  }
  return true;
}

// Settles the colour first, then queues from back to front: selection frame, box, then the parts
// of a slider, toggle or field. Slider and toggle parts derive their shades from the settled
// colour and keep its alpha, so an unusable one fades as a whole.
void UiRenderer::Impl::drawImage(const engine::Image& image, float left, float bottom, float right,
                                 float top, const ReferenceView& view, const PointerLook& pointer,
                                 const engine::Button* hovered) {
  const engine::GameObject& object = image.gameObject();
  engine::Color color = image.color;
  const auto* slider = object.getComponent<engine::Slider>();
  const auto* toggle = object.getComponent<engine::Toggle>();
  const auto* field = object.getComponent<engine::InputField>();
  if (const auto* button = object.getComponent<engine::Button>()) {
    // One look applies, the strongest first: a button that cannot be pressed ignores the pointer,
    // and a held one looks pressed although it is hovered too.
    if (!button->isPressable()) {
      color = unusable(color);
    } else if (pointer.pressed == button) {
      color = pressedLook(color);
    } else if (hovered == button) {
      color = hoverLook(color);
    }
  } else if ((slider && !usable(*slider)) || (toggle && !usable(*toggle)) ||
             (field && !usable(*field))) {
    color = unusable(color);
  }

  // An upside-down rect counts as height 0. A negative height would give the field text below a
  // negative font size, which text() refuses with a warning.
  const float width = right - left, height = bottom < top ? top - bottom : 0;
  if (const auto* button = object.getComponent<engine::Button>();
      button && button == pointer.selected && button->isPressable()) {
    // Selected: lit, in a bright frame just outside it.
    color = hoverLook(color);
    // Six reference pixels, but no thinner than two real ones: scale 0.5 gives 3, scale 0.1 rounds
    // to 1 and is raised to 2.
    const float frame = std::max(2.0f, std::round(6 * view.scale));
    const engine::Color mark{1.0f, 0.84f, 0.3f, 1};
    // The top and bottom strips take in the corners and the side strips fill only the height
    // between them, so the four do not overlap.
    quad(left - frame, top, right + frame, top + frame, mark);
    quad(left - frame, bottom - frame, right + frame, bottom, mark);
    quad(left - frame, bottom, left, top, mark);
    quad(right, bottom, right + frame, top, mark);
  }
  // A Filled image 200 pixels wide with a fill amount of 0.25 ends 50 pixels from its left edge;
  // at 0 the quad has no width and quad() drops it.
  const float fillRight =
      image.type == engine::ImageType::Filled ? left + width * clamp01(image.fillAmount) : right;
  quad(left, bottom, fillRight, top, color);

  if (slider) {
    // The part up to the value filled in, and a handle at the value.
    const float t = clamp01(slider->normalizedValue());
    const float at = left + width * t;
    quad(left, bottom, at, top, contrast(color, 0.35f));
    // 60% of the height, held between 2 pixels and the slider's width. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow.
    const float handle = std::clamp(height * 0.6f, 2.0f, std::max(width, 2.0f));
    // Centred on the value but kept inside the box: in a slider from 0 to 200 with a 20 pixel
    // handle, the handle starts at 0 for the lowest value, not at -10, and at 180 for the highest.
    const float handleLeft = std::clamp(at - handle / 2, left, std::max(left, right - handle));
    quad(handleLeft, bottom, handleLeft + handle, top, contrast(color, 0.85f));
  }
  if (toggle && toggle->isOn) {
    // The check mark: a square in the middle of the box.
    const float side = std::min(width, height) * 0.6f;
    const float cx = (left + right) / 2, cy = (bottom + top) / 2;
    quad(cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2, contrast(color, 0.85f));
  }
  // The font size below divides the pixel height by the scale because text() multiplies by it
  // again. A box 60 pixels high at scale 2 gives 60 / 2 * 0.6 = 18, drawn 36 pixels tall.
  if (field && !fieldText(*field)) {
    // A field without a Text of its own shows its text in its box.
    const float fontSize = std::min(kFieldFontSize, height / view.scale * 0.6f);
    // The full amount gives pure black or white. The alpha is then set apart from the box's, so
    // text in a see-through box stays readable.
    engine::Color textColor = contrast(color, 1.0f);
    textColor.a = usable(*field) ? 1.0f : 0.6f;
    text(field->text, fontSize, textColor, left, bottom, right, top, view, object);
    if (pointer.focused == field && pointer.caretOn) caret(textColor, view);
  }
}

// Converts the rect from reference pixels to real ones once, then lets the graphic's concrete type
// decide what is queued. A graphic without a rect transform is skipped.
void UiRenderer::Impl::drawGraphic(const engine::Graphic& graphic, const ReferenceView& view,
                                   const PointerLook& pointer, const engine::Button* hovered) {
  const engine::RectTransform* rectTransform = graphic.rectTransform();
  if (!rectTransform) return;
  const engine::Rect rect = rectTransform->screenRect();
  // Tested up front because glyph and picture quads are queued without a check of their
  // coordinates.
  if (!finite(rect)) {
    if (!warnedRect) {
      engine::log::warning("ui: " + graphic.gameObject().path() +
                           " has a rect that is not a number; not drawn");
      warnedRect = true;
    }
    return;
  }
  const engine::Vec2 min = view.toPixels(rect.min);
  const engine::Vec2 max = view.toPixels(rect.max());

  if (const auto* image = dynamic_cast<const engine::Image*>(&graphic)) {
    drawImage(*image, min.x, min.y, max.x, max.y, view, pointer, hovered);
  } else if (const auto* label = dynamic_cast<const engine::Text*>(&graphic)) {
    text(label->text, label->fontSize, label->color, min.x, min.y, max.x, max.y, view,
         graphic.gameObject());
    // The Text of the field being typed into carries the caret.
    const auto* field = graphic.gameObject().getComponentInParent<engine::InputField>();
    // Further Texts under the same field do not match fieldText() and get no caret. drawImage()
    // draws one only for a field with no Text, so the two places never both do it.
    if (field && pointer.focused == field && pointer.caretOn && fieldText(*field) == label) {
      caret(label->color, view);
    }
  } else if (const auto* lines = dynamic_cast<const engine::UiLines*>(&graphic)) {
    // strokeQuads() appends, so strokes left from an earlier graphic would be drawn again.
    strokes.clear();
    // Takes the centre in reference pixels, not the converted min and max, as strokeQuads() does
    // its own conversion.
    strokeQuads(*lines, rect.center(), view, strokes);
    for (const StrokeQuad& q : strokes) corners(q);
  } else if (const auto* raw = dynamic_cast<const engine::RawImage*>(&graphic);
             raw && !raw->texture.empty() && pictures) {
    // A camera's picture, its bottom row at the bottom; none yet: its colour.
    if (const GLuint texture = pictures(raw->texture)) {
      const std::size_t first = vertices.size();
      // v is 1 at the top and 0 at the bottom, because row 0 of an OpenGL picture is its lowest.
      quad(min.x, min.y, max.x, max.y, 0, 1, 1, 0, graphic.color, kPicture);
      // quad() queues nothing for a fully transparent tint. Noting the picture anyway would make
      // flush() treat the next quad as the picture.
      if (vertices.size() > first) pictureQuads.emplace_back(first, texture);
    } else {
      quad(min.x, min.y, max.x, max.y, graphic.color);
    }
  } else {
    // Raw images without a picture and any other graphic: a plain rect.
    quad(min.x, min.y, max.x, max.y, graphic.color);
  }
}

// Relies on draw() having bound the program, vertex array and atlas. With 10 quads of which the
// fifth is a picture, the vertex ranges drawn are 0..16, 16..20 and 20..40: three calls. Without
// pictures it is one.
void UiRenderer::Impl::flush(const ReferenceView& view) {
  if (vertices.empty()) return;
  upload(view);
  // Runs of quads between pictures go out together; each picture on its own
  // with its texture bound.
  std::size_t from = 0;
  for (const auto& [first, texture] : pictureQuads) {
    drawQuads(from, first);
    // Pictures go to unit 1 so that the atlas can stay bound on unit 0 for the text that follows.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
    drawQuads(first, first + 4);
    from = first + 4;
  }
  drawQuads(from, vertices.size());
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  vertices.clear();
  pictureQuads.clear();
}

// Sends the frame's vertices, and enlarges the index buffer when there are more quads than it
// covers. The indices depend only on a quad's number, so they are kept between frames. The vertex
// array and program must be bound: the index binding and the uniform go to whichever are current.
void UiRenderer::Impl::upload(const ReferenceView& view) {
  const std::size_t quads = vertices.size() / 4;
  if (quads > indexedQuads) {
    // Doubling makes refills rare: 300 quads raise 256 to 512, which then serves all frames up to
    // that many.
    std::size_t capacity = std::max<std::size_t>(indexedQuads, 256);
    while (capacity < quads) capacity *= 2;
    std::vector<GLuint> indices;
    indices.reserve(capacity * 6);
    for (std::size_t q = 0; q < capacity; ++q) {
      const auto first = static_cast<GLuint>(q * 4);
      // Two triangles sharing the diagonal from bottom left to top right; quad 1 gets 4, 5, 6, 6,
      // 7, 4.
      for (GLuint corner : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(first + corner);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    indexedQuads = capacity;
  }
  // New storage for the same buffer object, so the attribute pointers set in build() still hold.
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STREAM_DRAW);
  glUniform2f(viewSizeLocation, static_cast<float>(view.width), static_cast<float>(view.height));
}

// An empty range makes no call, as happens when a picture comes first or two follow each other.
void UiRenderer::Impl::drawQuads(std::size_t first, std::size_t end) {
  if (end <= first) return;
  const std::size_t quads = (end - first) / 4;
  // The last argument is a byte offset into the index buffer: vertex 16 is quad 4, whose indices
  // start at 24, or byte 96.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(first / 4 * 6 * sizeof(GLuint)));
  ++stats.drawCalls;
  stats.quads += static_cast<int>(quads);
}

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
UiRenderer::~UiRenderer() = default;

// Can be called again, as the old objects are released first. Any failure leaves the renderer not
// ready, and draw() then does nothing but warn once.
bool UiRenderer::init(const std::filesystem::path& fontFile, std::string* error) {
  impl_->release();
  void* context = currentGl33Context("the UI", error);
  if (!context) return false;
  if (!impl_->font.load(fontFile, error)) return false;
  takeGlError();  // not ours
  // Set before build() because release() deletes nothing unless it knows the context, and a failed
  // build() leaves objects behind.
  impl_->context = context;
  if (!impl_->build(error)) {
    impl_->release();
    return false;
  }
  impl_->ready = true;
  // Lets a context lost after this setup be reported again.
  impl_->warnedNotReady = false;
  return true;
}

void UiRenderer::draw(const engine::Engine& engine, const ReferenceView& view,
                      const PointerLook& pointer) {
  Impl& d = *impl_;
  // Reset before the early return, so a frame that is not drawn reports zero calls and quads.
  d.stats = {};
  if (!d.ready || SDL_GL_GetCurrentContext() != d.context) {
    if (!d.warnedNotReady) {
      engine::log::warning(d.ready ? "ui: not drawn: its OpenGL context is not current"
                                   : "ui: not drawn: the renderer was not set up");
      d.warnedNotReady = true;
    }
    return;
  }
  // Looked up once for the whole frame; null when the pointer is outside, so no button gets the
  // hover look.
  const engine::Button* hovered =
      pointer.inside ? engine::buttonAt(engine, pointer.position) : nullptr;
  d.vertices.clear();
  d.pictureQuads.clear();
  for (const engine::Graphic* graphic : engine::graphicsInDrawOrder(engine)) {
    d.drawGraphic(*graphic, view, pointer, hovered);
  }

  // Set every frame since earlier drawing may have left other values. The quads all lie at depth 0
  // and rely on their order alone, which a depth test could upset.
  glViewport(0, 0, view.width, view.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Straight alpha; the frame's own alpha is kept opaque where it was.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(d.program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d.atlas);
  glBindVertexArray(d.vao);
  d.flush(view);
  glBindVertexArray(0);
  glUseProgram(0);
  // The error is taken even when it is no longer logged, so it does not turn up in a later check.
  if (const GLenum code = takeGlError(); code != GL_NO_ERROR && !d.warnedGl) {
    engine::log::warning("ui: OpenGL error " + glErrorName(code) + " while drawing");
    d.warnedGl = true;
  }
}

const UiDrawStats& UiRenderer::lastDrawStats() const { return impl_->stats; }

// An empty lookup turns pictures off, and raw images show their colour.
void UiRenderer::setPictures(PictureLookup lookup) { impl_->pictures = std::move(lookup); }

// Reads the frame into one buffer, flips it into a second and encodes that. The context's pack
// settings are back in place before any read error is reported.
bool writeScreenshot(const std::filesystem::path& file, int width, int height, std::string* error) {
  // At this limit a row is 65536 bytes and a picture takes 1 GiB in each of the two buffers, so
  // running out of memory is handled below.
  constexpr int kMaxSide = 16384;
  const std::string name = file.string();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return setError(error, "screenshot " + name + ": size " + std::to_string(width) + "x" +
                               std::to_string(height) + " is not 1.." + std::to_string(kMaxSide) +
                               " on each side");
  }
  if (name.empty()) return setError(error, "screenshot: no file name");
  if (!SDL_GL_GetCurrentContext()) {
    return setError(error, "screenshot " + name + ": no current OpenGL context to read");
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> pixels, rows;
  try {
    pixels.resize(rowBytes * static_cast<std::size_t>(height));
    rows.resize(pixels.size());
  } catch (const std::bad_alloc&) {
    return setError(error, "screenshot " + name + ": not enough memory for " +
                               std::to_string(width) + "x" + std::to_string(height));
  }
  // Clears older errors, so that the check after the read speaks only for the read.
  takeGlError();
  GLint packAlignment = 4, packBuffer = 0;
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);  // into client memory, not a buffer
  // `pixels` has no room for row padding: at an alignment of 8, a row of 3 pixels (12 bytes) would
  // take up 16 and the read would run past the end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
  if (const GLenum code = takeGlError(); code != GL_NO_ERROR) {
    return setError(
        error, "screenshot " + name + ": reading the frame failed (" + glErrorName(code) + ")");
  }
  // OpenGL's rows run bottom-up, a PNG's top-down. The picture is what the
  // player sees, so it is opaque whatever alpha the frame holds.
  for (int y = 0; y < height; ++y) {
    std::memcpy(rows.data() + rowBytes * static_cast<std::size_t>(y),
                pixels.data() + rowBytes * static_cast<std::size_t>(height - 1 - y), rowBytes);
  }
  // Bytes 3, 7, 11 and so on are the alpha values.
  for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  // The PNG writer only returns success or not. Without this reset, an errno from some earlier
  // call could be named as the cause.
  errno = 0;
  if (!stbi_write_png(name.c_str(), width, height, 4, rows.data(), static_cast<int>(rowBytes))) {
    // Copied at once, because building the message may change errno.
    const int cause = errno;
    return setError(error, "cannot write screenshot " + name +
                               (cause ? std::string(": ") + std::strerror(cause) : std::string()));
  }
  return true;
}

}  // namespace desktop
