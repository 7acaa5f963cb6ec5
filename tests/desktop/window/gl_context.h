#pragma once
// For tests that draw: a hidden SDL window with an OpenGL 3.3 core context
// current on this thread, and an offscreen framebuffer to draw into and read
// back pixel by pixel.

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace window_test {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
  int sum() const { return r + g + b; }
};

inline void PrintTo(const Rgba& c, std::ostream* os) {
  *os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

class GlContext {
 public:
  GlContext() = default;
  ~GlContext() {
    if (context_) {
      SDL_GL_MakeCurrent(window_, nullptr);
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    // SDL video stays up until the process ends: stopping it closes the X
    // display, and Mesa unloads its driver with it, which leaves the leak
    // checker unable to name (and so to suppress) what the driver keeps.
  }
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Opens the window and makes its context current. Empty when it worked,
  // else what went wrong.
  std::string open() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      return std::string("SDL video does not start (run under xvfb-run): ") + SDL_GetError();
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("ui test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) return std::string("no window (run under xvfb-run): ") + SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
      return std::string("cannot make the context current: ") + SDL_GetError();
    }
    return {};
  }

  // Detaches the context from this thread, or makes it current again.
  void setCurrent(bool current) { SDL_GL_MakeCurrent(window_, current ? context_ : nullptr); }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

// What a framebuffer held when it was read: rows bottom first, as OpenGL counts them.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;

  Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// An RGBA8 colour renderbuffer in a framebuffer object; bound while it lives.
class Framebuffer {
 public:
  Framebuffer(int width, int height) : width_(width), height_(height) {
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, width, height);
  }
  ~Framebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
  }
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  bool complete() const { return complete_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void clear(Rgba colour) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  Frame read() const {
    Frame frame;
    frame.width = width_;
    frame.height = height_;
    frame.pixels.resize(static_cast<std::size_t>(width_) * height_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
    return frame;
  }

 private:
  int width_, height_;
  GLuint colour_ = 0, framebuffer_ = 0;
  bool complete_ = false;
};

// A depth renderbuffer on the framebuffer bound when it is made (the test
// framebuffer has colour only).
class DepthBuffer {
 public:
  DepthBuffer(int width, int height) {
    glGenRenderbuffers(1, &id_);
    glBindRenderbuffer(GL_RENDERBUFFER, id_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, id_);
  }
  ~DepthBuffer() { glDeleteRenderbuffers(1, &id_); }
  DepthBuffer(const DepthBuffer&) = delete;
  DepthBuffer& operator=(const DepthBuffer&) = delete;

 private:
  GLuint id_ = 0;
};

}  // namespace window_test
