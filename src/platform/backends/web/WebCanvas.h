// The page's canvas and its WebGL 2 context (OpenGL ES 3.0, which the
// renderer's shaders are written for). The canvas fills the window; its
// drawing buffer follows the window's size times the device pixel ratio, so
// a phone's sharp screen gets sharp pixels.
#pragma once

#include <string>

namespace bh::web {

class WebCanvas {
 public:
  // "#canvas" or another CSS selector of the page's canvas. False (with the
  // reason) when the browser gives no WebGL 2 context.
  bool Create(const std::string& selector, bool keepDrawingBuffer, std::string& error);
  ~WebCanvas();

  // Matches the drawing buffer to the canvas's size on screen; call once a
  // frame. True when the size changed.
  bool FollowWindow();
  int width() const { return width_; }
  int height() const { return height_; }
  // Device pixels per CSS pixel, as last read.
  double pixelRatio() const { return ratio_; }
  const std::string& selector() const { return selector_; }

 private:
  std::string selector_;
  int context_ = 0;
  int width_ = 0, height_ = 0;
  double ratio_ = 1;
};

}  // namespace bh::web
