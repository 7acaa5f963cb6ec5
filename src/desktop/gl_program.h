#pragma once
// Small OpenGL helpers that the renderers share: building a shader program
// and reading the error queue. Need a current context.

#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace desktop {

// Puts `message` in *error (when given); returns false, for `return setError(...)`.
bool setError(std::string* error, std::string message);

// "GL_INVALID_ENUM", ..., or the code in hexadecimal.
std::string glErrorName(GLenum code);

// Empties the error queue; the first error found, or GL_NO_ERROR.
GLenum takeGlError();

// The current context, when it is desktop OpenGL 3.3 or later; otherwise
// nullptr, with why `what` ("the scene", "the UI") cannot be drawn in *error.
void* currentGl33Context(std::string_view what, std::string* error);

// Compiles and links a vertex and a fragment shader. On failure returns 0
// with the compiler's or linker's words in *error, after `what` ("UI").
GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                   std::string_view what, std::string* error);

}  // namespace desktop
