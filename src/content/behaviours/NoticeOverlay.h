// Shows the engine's notices (platform/Notices.h) in the window, one at a
// time, above every scene: a title, the text and a button per choice
// (keys 1, 2 ... and Return press them too). It lives on an object that
// survives scene changes, made once by InstallNoticeOverlay; the canvas it
// draws on exists only while a notice shows.
#pragma once

#include <cstdint>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/services/Notices.h"

namespace bh::content {

class NoticeOverlay : public Behaviour {
 public:
  const char* KindName() const override { return "NoticeOverlay"; }

  void Update() override;
  void LateUpdate() override;

  // What is on screen now, for tests: the shown notice's id (0 for none)
  // and its buttons in order.
  uint64_t shownId() const { return shownId_; }
  std::vector<Button*> Buttons() const;
  // The frame whose key press answered a notice, -1 before any.
  long answeredFrame() const { return answeredFrame_; }

 private:
  void Show(const Notice& notice);
  void Hide();
  uint64_t shownId_ = 0;
  long answeredFrame_ = -1;
  Ref<GameObject> box_;
};

// True while a notice waits for an answer, and for the rest of the frame
// that answered it: the press that said OK must not also press the button
// of the screen below that has the same key.
bool NoticeHoldsKeys(Engine& engine);

// Makes the overlay's object (a canvas drawn above the scenes' own) once.
NoticeOverlay& InstallNoticeOverlay(Engine& engine);

}  // namespace bh::content
