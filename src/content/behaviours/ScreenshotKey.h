// The screenshot key (input.bind.screenshot, F2): a PNG of the next frame in
// "screenshots" of the data folder (in a browser, a download), named by the
// date and time, and a short line on the HUD saying where it went. With
// Shift held, or from the pause menu's button, the picture leaves the
// interface out.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class ScreenshotKey : public Behaviour {
 public:
  const char* KindName() const override { return "ScreenshotKey"; }
  Ref<Text> toast;  // shows what became of the last picture
  float toastSeconds = 3.0f;

  void Update() override;
  // Asks for a picture of the next frame; false when one is already waiting.
  bool Take(bool withInterface);

  // "2027-01-04_08-15-02.png" for that local time, with "-2", "-3" ...
  // before the extension while the name is taken in `folder`.
  static std::string FileNameFor(const std::tm& local, const std::filesystem::path& folder);

  // Frames waited for the renderer before a picture counts as lost.
  static constexpr int kFramesToWait = 30;

 private:
  void Say(const std::string& line);
  bool waiting_ = false;
  std::string waitingFor_;
  int waitedFrames_ = 0;
  float toastLeft_ = 0.0f;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bh::content
