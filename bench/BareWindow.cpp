// The yardstick for the game's start: a process that opens the same window
// with a GL context as the game, draws one triangle with a trivial shader
// (so the driver compiles a program and rasterises, as any first frame
// must), swaps, waits for the GL queue and exits. Started by StartBench.cpp
// beside the game itself. `--clear-only` keeps the older yardstick, one
// clear and no draw, for comparison.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <string>

#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Log.h"

namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
)";

const char* kFragment = R"(
out vec4 oColor;
void main() { oColor = vec4(1.0, 0.8, 0.2, 1.0); }
)";

GLuint Compile(GLenum type, const char* body) {
  const std::string src =
      std::string(epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n") + body;
  const char* p = src.c_str();
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  return ok ? s : 0;
}

// One triangle through a program of its own; false when the driver refuses.
bool DrawOneTriangle() {
  GLuint v = Compile(GL_VERTEX_SHADER, kVertex);
  GLuint f = Compile(GL_FRAGMENT_SHADER, kFragment);
  if (!v || !f) return false;
  GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  const float corners[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glUseProgram(program);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // The middle of the window must show the triangle: a yardstick that drew
  // nothing would flatter every start measured against it.
  unsigned char middle[4] = {};
  glReadPixels(640, 360, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, middle);
  return glGetError() == GL_NO_ERROR && middle[0] == 255 && middle[1] == 204 && middle[2] == 51;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false, clearOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) headless = true;
    if (std::strcmp(argv[i], "--clear-only") == 0) clearOnly = true;
  }
  bh::Log log;
  bh::sdl::WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.headless = headless;
  o.vsync = false;
  std::string error;
  auto window = bh::sdl::SdlWindow::Create(o, log, error);
  if (!window || !window->hasGl()) return 1;
  glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!clearOnly && !DrawOneTriangle()) return 1;
  // Swap finishes the frame headless; a real window is waited for here.
  window->Swap();
  glFinish();
  return 0;
}
