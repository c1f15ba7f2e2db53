// Problems the player must hear about, said in the window rather than only
// in the log: a save kept aside, a data folder that cannot be made, a world
// that could not be saved at quit. Behaviours post notices here; a content
// overlay shows the first one with its choices and reports the choice back.
// Headless runs and tests read the board directly.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace bh {

class Engine;

struct Notice {
  std::string title;
  std::string text;
  // Button labels; none means a plain "OK".
  std::vector<std::string> choices;
  // Called with the index of the chosen button (0 for "OK").
  std::function<void(int)> onChoice;
  // The game may not end while this notice waits for an answer (the failed
  // save at quit: leaving would lose the world without asking).
  bool holdsQuit = false;
  // Given by the board: tells one notice from the next one posted.
  uint64_t id = 0;
};

class NoticeBoard {
 public:
  void Post(Notice notice) {
    notice.id = ++lastId_;
    pending_.push_back(std::move(notice));
  }
  bool empty() const { return pending_.empty(); }
  const Notice* Current() const { return pending_.empty() ? nullptr : &pending_.front(); }
  const std::deque<Notice>& pending() const { return pending_; }
  // Answers the current notice: it leaves the board, then hears the choice
  // (which may post a new notice, as a retry that fails again does).
  void Choose(int index) {
    if (pending_.empty()) return;
    Notice n = std::move(pending_.front());
    pending_.pop_front();
    if (n.onChoice) n.onChoice(index);
  }
  // The first notice the game may not quit past, or null.
  const Notice* HoldingQuit() const {
    for (const Notice& n : pending_)
      if (n.holdsQuit) return &n;
    return nullptr;
  }
  bool HoldsQuit() const { return HoldingQuit() != nullptr; }

 private:
  std::deque<Notice> pending_;
  uint64_t lastId_ = 0;
};

// The engine's board, made on first use.
NoticeBoard& Notices(Engine& engine);

}  // namespace bh
