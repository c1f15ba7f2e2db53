// A linked shader program. Sources are written once for both OpenGL 3.3 core
// and OpenGL ES 3.0; the version line is chosen for the running context.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace bh::gl {

// A uniform's name as a template argument: each distinct name gets a small
// slot number of its own the first time it is asked for, so a program finds
// a location by name once and then by that slot, without building or
// hashing a string per call.
template <size_t N>
struct UniformName {
  char text[N];
  consteval UniformName(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  // Logs the compiler's message and returns false on failure. Building
  // again replaces the program, and every location is found afresh.
  bool Build(const std::string& name, const char* vertexBody, const char* fragmentBody, Log& log);
  void Use() const { glUseProgram(id_); }
  // The location of a uniform (-1 when the program has none by that name):
  // program.Uniform<"uModel">().
  template <UniformName Name>
  GLint Uniform() {
    static const size_t slot = NextSlot();
    if (slot < locations_.size() && locations_[slot] != kUnknown) return locations_[slot];
    return Find(slot, Name.text);
  }
  GLuint id() const { return id_; }

 private:
  static constexpr GLint kUnknown = -2;
  static size_t NextSlot();
  GLint Find(size_t slot, const char* name);
  GLuint id_ = 0;
  std::vector<GLint> locations_;  // by slot; kUnknown until asked for
};

}  // namespace bh::gl
