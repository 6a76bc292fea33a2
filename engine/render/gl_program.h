#pragma once
// The one compile-and-link helper for the engine's GLSL programs (the 3D
// renderer's and the canvas renderer's). Header-only, so the user-interface
// module uses it without linking the renderer. Needs a current GL context.
#include <string>

#include <epoxy/gl.h>

namespace sr::gl {

// Compiles both stages and links them. Returns the program, or 0 with `error`
// saying which stage failed and the driver's log ("vertex stage does not
// compile: ...", "does not link: ..."); nothing is left allocated on failure.
inline GLuint buildProgram(const std::string& vertex, const std::string& fragment, std::string& error) {
  auto stage = [&error](GLenum type, const std::string& source, const char* what) -> GLuint {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(what) + " stage does not compile: " + log;
    glDeleteShader(s);
    return 0;
  };
  GLuint v = stage(GL_VERTEX_SHADER, vertex, "vertex");
  if (!v) return 0;
  GLuint f = stage(GL_FRAGMENT_SHADER, fragment, "fragment");
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  char log[2048] = {};
  glGetProgramInfoLog(p, sizeof log, nullptr, log);
  error = std::string("does not link: ") + log;
  glDeleteProgram(p);
  return 0;
}

}  // namespace sr::gl
