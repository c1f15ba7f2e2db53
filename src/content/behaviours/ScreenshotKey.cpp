/*
 * Turns a key press into a queued frame capture and reports the outcome on the toast. Take builds
 * the file path, adds a request to the shared capture list and marks itself waiting; the request's
 * callback later clears that mark and shows the result. Until then further requests are refused,
 * and Update withdraws one that has waited too many frames.
 */
#include "content/behaviours/ScreenshotKey.h"

#include <cstdio>
#include <ctime>

namespace bh::content {

std::string ScreenshotKey::FileNameFor(const std::tm& local, const std::filesystem::path& folder) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string name = std::string(stamp) + ".png";
  std::error_code ec;
  // With the plain name and "-2" both taken, the loop moves on to "-3" and stops there. An error
  // from exists counts as not taken and ends the search.
  for (int n = 2; std::filesystem::exists(folder / name, ec) && n < 1000; ++n)
    name = std::string(stamp) + "-" + std::to_string(n) + ".png";
  return name;
}

void ScreenshotKey::Say(const std::string& line) {
  if (!toast) return;
  toast->text = line;
  toast->enabled = true;
  toastLeft_ = toastSeconds;
}

bool ScreenshotKey::Take(bool withInterface) {
  if (waiting_) return false;
  Engine& engine = gameObject().engine();
  const std::filesystem::path folder = engine.dataPath() / "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    Say("Screenshot not saved: " + ec.message());
    GameLog().Error("screenshot: cannot make " + folder.string() + ": " + ec.message());
    return false;
  }
  // The wall clock only names the file.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string name = FileNameFor(local, folder);
  FrameCapture c;
  c.path = (folder / name).string();
  c.withInterface = withInterface;
  // The callback can outlive this object. alive_ goes with the object, so the weak pointer is
  // tested before any member is touched.
  c.done = [this, alive = std::weak_ptr<bool>(alive_), name, &engine](bool ok, const std::string& path) {
    if (alive.expired()) return;
    waiting_ = false;
    if (!ok) {
      Say("Screenshot not saved");
      return;
    }
    if (engine.platform().OfferDownload(path, name)) {
      std::error_code gone;
      std::filesystem::remove(path, gone);  // the player has it; the browser's storage need not
      Say("Screenshot downloaded: " + name);
    } else {
      Say("Screenshot saved: screenshots/" + name);
    }
    GameLog().Info("screenshot written: " + path);
  };
  // Copied before the move below empties c, so that Update can find this request by its path.
  waitingFor_ = c.path;
  GetFrameCaptures().push_back(std::move(c));
  waiting_ = true;
  waitedFrames_ = 0;
  return true;
}

void ScreenshotKey::Update() {
  InputState& in = GameInput();
  if (in.GetActionDown(InputAction::Screenshot))
    Take(!(in.GetKey(KeyCode::LeftShift) || in.GetKey(KeyCode::RightShift)));
  if (waiting_ && ++waitedFrames_ > kFramesToWait) {
    // Nothing draws (a run without a renderer): the picture will not come.
    std::vector<FrameCapture>& pending = GetFrameCaptures();
    // Takes out this object's request alone; left in the list, it could still be drawn after the
    // player was told it failed.
    std::erase_if(pending, [&](const FrameCapture& c) { return c.path == waitingFor_; });
    waiting_ = false;
    Say("Screenshot not saved: nothing is drawn");
  }
  if (toastLeft_ > 0.0f) {
    toastLeft_ -= Time::deltaTime();
    if (toastLeft_ <= 0.0f && toast) toast->enabled = false;
  }
}

}  // namespace bh::content
