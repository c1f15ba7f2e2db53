/*
 * Turns a pair of shader bodies into a linked program and remembers where its uniforms are. Build
 * puts the header for the running context before each body, compiles both and links them; a
 * failure at any step is logged and leaves id_ at 0. Find fills the per-program location table
 * that Uniform reads.
 */
#include "platform/backends/gl/GlProgram.h"

#include <atomic>
#include <vector>

namespace bh::gl {

namespace {
std::string Header() {
  return epoxy_is_desktop_gl() ? "#version 330 core\n"
                               : "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
}

GLuint Compile(GLenum type, const std::string& src, const std::string& name, Log& log) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The log length can be 0; one zeroed byte at least keeps msg a terminated string.
    std::vector<char> msg(size_t(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    log.Error("renderer: shader " + name + " did not compile: " + msg.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const std::string& name, const char* vs, const char* fs, Log& log) {
  if (id_) glDeleteProgram(id_);
  id_ = 0;
  locations_.clear();
  GLuint v = Compile(GL_VERTEX_SHADER, Header() + vs, name, log);
  GLuint f = Compile(GL_FRAGMENT_SHADER, Header() + fs, name, log);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, v);
  glAttachShader(id_, f);
  glLinkProgram(id_);
  // An attached shader is merely marked here and goes when the program does.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char msg[1024] = {};
    glGetProgramInfoLog(id_, sizeof msg, nullptr, msg);
    log.Error("renderer: shader " + name + " did not link: " + msg);
    glDeleteProgram(id_);
    id_ = 0;
    return false;
  }
  return true;
}

size_t GlProgram::NextSlot() {
  // One counter serves all programs, so a name has the same slot in each.
  static std::atomic<size_t> next{0};
  return next++;
}

GLint GlProgram::Find(size_t slot, const char* name) {
  if (slot >= locations_.size()) locations_.resize(slot + 1, kUnknown);
  // A missing uniform's -1 is kept too, as it differs from kUnknown.
  return locations_[slot] = glGetUniformLocation(id_, name);
}

}  // namespace bh::gl
