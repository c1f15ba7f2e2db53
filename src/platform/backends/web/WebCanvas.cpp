/*
 * Creates a WebGL 2 context on the page's canvas, makes it current and sizes the drawing buffer in
 * device pixels. Create comes first, because it stores the selector by which FollowWindow finds
 * the canvas.
 */
#include "platform/backends/web/WebCanvas.h"

#include <emscripten/html5.h>

#include <cmath>

namespace bh::web {

bool WebCanvas::Create(const std::string& selector, bool keepDrawingBuffer, std::string& error) {
  selector_ = selector;
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = false;
  a.depth = true;
  a.stencil = false;
  a.antialias = false;
  a.premultipliedAlpha = false;
  // Tests read the picture back after the frame; players do not need it kept.
  a.preserveDrawingBuffer = keepDrawingBuffer;
  a.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  a.failIfMajorPerformanceCaveat = false;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector.c_str(), &a);
  if (ctx <= 0) {
    error = "this browser has no WebGL 2";
    return false;
  }
  if (emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
    emscripten_webgl_destroy_context(ctx);
    error = "the WebGL 2 context cannot be used";
    return false;
  }
  // Stored only once the context is current; a failed first Create leaves 0, which the destructor
  // skips.
  context_ = int(ctx);
  FollowWindow();
  return true;
}

WebCanvas::~WebCanvas() {
  if (context_ > 0) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
}

bool WebCanvas::FollowWindow() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(selector_.c_str(), &cssW, &cssH);
  ratio_ = emscripten_get_device_pixel_ratio();
  // The negated test also turns NaN into 1.
  if (!(ratio_ > 0)) ratio_ = 1;
  // Rounded to whole pixels: 360.5 CSS pixels at ratio 1.5 give 540.75, so 541.
  int w = int(std::lround(cssW * ratio_)), h = int(std::lround(cssH * ratio_));
  if (w < 1 || h < 1) return false;  // hidden or not laid out yet
  // Setting a canvas's size clears its picture even when the size is equal, so an unchanged size
  // stops here.
  if (w == width_ && h == height_) return false;
  emscripten_set_canvas_element_size(selector_.c_str(), w, h);
  width_ = w;
  height_ = h;
  return true;
}

}  // namespace bh::web
