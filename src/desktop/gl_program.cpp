/*
 * Builds shader programs and turns OpenGL failures into readable text. linkProgram compiles both
 * stages through compileShader and links them, deleting what it created when a step fails, so the
 * caller gets a linked program or 0 with a message. currentGl33Context belongs before any of this,
 * since the GL calls act on whichever context is current.
 */
#include "desktop/gl_program.h"

#include <SDL.h>

#include <cstdio>

namespace desktop {

namespace {

// The caller owns the shader returned; a failed one is deleted here once its log has been read.
GLuint compileShader(GLenum stage, const std::string& source, std::string_view what,
                     std::string* error) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  // Zeroed, so the message still ends properly if the driver writes nothing; a longer log is cut
  // at 1023 characters.
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  glDeleteShader(shader);
  setError(error, std::string(what) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                      " shader does not compile: " + log);
  return 0;
}

}  // namespace

bool setError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

std::string glErrorName(GLenum code) {
  switch (code) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default: {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%04X", code);
      return hex;
    }
  }
}

GLenum takeGlError() {
  GLenum first = GL_NO_ERROR;
  // Bounded, so that a glGetError that never reports GL_NO_ERROR cannot hang the caller.
  for (int i = 0; i < 32; ++i) {
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) break;
    if (first == GL_NO_ERROR) first = code;
  }
  return first;
}

GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                   std::string_view what, std::string* error) {
  const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource, what, error);
  if (!vertex) return 0;
  const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource, what, error);
  if (!fragment) {
    // Not attached to a program yet, so nothing else would free it.
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it together with the program, on success
  // and failure alike.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  char log[1024] = {};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  glDeleteProgram(program);
  setError(error, std::string(what) + " shaders do not link: " + log);
  return 0;
}

void* currentGl33Context(std::string_view what, std::string* error) {
  void* context = SDL_GL_GetCurrentContext();
  const std::string name(what);
  if (!context) {
    setError(error, "no current OpenGL context to draw " + name + " with");
    return nullptr;
  }
  // epoxy gives the version as major * 10 + minor, so 3.3 is 33. An OpenGL ES context is refused
  // whatever its version.
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
    setError(error, name + " needs OpenGL 3.3; this context has " +
                        std::to_string(epoxy_gl_version() / 10) + "." +
                        std::to_string(epoxy_gl_version() % 10));
    return nullptr;
  }
  return context;
}

}  // namespace desktop
