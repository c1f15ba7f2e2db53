// A linked shader program. Sources are written once for both OpenGL 3.3 core
// and OpenGL ES 3.0; the version line is chosen for the running context.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "platform/Log.h"

namespace bh::gl {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  // Logs the compiler's message and returns false on failure.
  bool Build(const std::string& name, const char* vertexBody, const char* fragmentBody, Log& log);
  void Use() const { glUseProgram(id_); }
  GLint Uniform(const char* name);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace bh::gl
