/*
 * Turns a text script of timed input into calls on an `InputMapper`. `Load` reads a whole file and
 * hands it to `Parse`, which checks each line, logs and skips bad ones, and leaves the events
 * sorted by time. `Apply` then walks that list with the cursor `next_`, running what has come due.
 * Names and numbers are checked while parsing, so `Apply` dereferences lookups and converts ids
 * without testing them again.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace bh::sdl {

namespace {
// Returns whether the word was understood; the state itself goes into `down`, which is left
// untouched for any other word.
bool DownUp(const std::string& s, bool& down) {
  if (s == "down") return down = true, true;
  if (s == "up") return down = false, true;
  return false;
}
}  // namespace

InputScript InputScript::Parse(const std::string& text, Log& log) {
  InputScript script;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream ls(line);
    Event e;
    e.line = number;
    bool ok = static_cast<bool>(ls >> e.time >> e.kind) && e.time >= 0;
    bool down = false;
    if (ok) {
      if (e.kind == "key") {
        ok = static_cast<bool>(ls >> e.name >> e.action) && KeyFromName(e.name) && DownUp(e.action, down);
      } else if (e.kind == "button") {
        ok = static_cast<bool>(ls >> e.name >> e.action) && DownUp(e.action, down);
      } else if (e.kind == "axis") {
        // Axis names may hold spaces ("Mouse Y"): the last word is the value.
        std::vector<std::string> words;
        // "1 axis Mouse Y 0.5" gives the words Mouse, Y and 0.5: the last becomes `action`, the
        // rest are joined again as "Mouse Y". A name and a value are both required, hence at least
        // two words.
        for (std::string w; ls >> w;) words.push_back(w);
        ok = words.size() >= 2;
        if (ok) {
          e.action = words.back();
          words.pop_back();
          e.name = words.front();
          for (size_t i = 1; i < words.size(); ++i) e.name += " " + words[i];
        }
        // "off" stays in `action` with `value` at 0, and `Apply` looks at the word before it uses
        // the number.
        if (ok && e.action != "off") {
          std::istringstream vs(e.action);
          ok = static_cast<bool>(vs >> e.value);
        }
      } else if (e.kind == "mouse") {
        ok = static_cast<bool>(ls >> e.name >> e.action) && (e.name == "0" || e.name == "1" || e.name == "2") &&
             DownUp(e.action, down);
      } else if (e.kind == "move" || e.kind == "click") {
        ok = static_cast<bool>(ls >> e.x >> e.y);
      } else if (e.kind == "wheel") {
        ok = static_cast<bool>(ls >> e.value);
      } else if (e.kind == "touch") {
        // At most six digits keeps the id at 999999 or below, so `std::stoi` in `Apply` can
        // neither throw nor overflow.
        ok = static_cast<bool>(ls >> e.name >> e.action >> e.x >> e.y) &&
             (e.action == "down" || e.action == "move" || e.action == "up") && !e.name.empty() && e.name.size() <= 6 &&
             e.name.find_first_not_of("0123456789") == std::string::npos;
      } else if (e.kind == "pad") {
        // The pad's own verb goes in `action`: "button", "axis" or "unplug".
        ok = static_cast<bool>(ls >> e.action);
        if (ok && e.action == "button") {
          std::string upDown;
          // `action` already holds the pad verb, so the button's state travels in `value` as 1 or
          // 0.
          ok = static_cast<bool>(ls >> e.name >> upDown) && PadButtonFromName(e.name) && DownUp(upDown, down);
          e.value = down ? 1.0f : 0.0f;
        } else if (ok && e.action == "axis") {
          ok = static_cast<bool>(ls >> e.name >> e.value) && PadAxisFromName(e.name) && std::isfinite(e.value);
        } else {
          ok = ok && e.action == "unplug";
        }
      } else {
        ok = false;
      }
    }
    if (!ok) {
      log.Error("input script: line " + std::to_string(number) + " not understood: " + line);
      continue;
    }
    // A click at 2 s becomes a move and a press at 2 and a release at 2.05. `Apply` therefore has
    // no click case.
    if (e.kind == "click") {
      Event move = e, press = e, release = e;
      move.kind = "move";
      press.kind = release.kind = "mouse";
      press.name = release.name = "0";
      press.action = "down";
      release.action = "up";
      release.time = e.time + 0.05;
      script.events_.insert(script.events_.end(), {move, press, release});
    } else {
      script.events_.push_back(e);
    }
  }
  // Stability matters: events with equal times keep their file order, and a click's move must stay
  // ahead of its press, which carries no position.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const Event& a, const Event& b) { return a.time < b.time; });
  return script;
}

bool InputScript::Load(const std::string& path, Log& log, InputScript& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    log.Error("input script: cannot read " + path);
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  // Replaces the whole script, cursor included, so it plays from the start. Bad lines inside a
  // readable file do not make the load fail.
  out = Parse(ss.str(), log);
  return true;
}

void InputScript::Apply(double time, InputMapper& m) {
  // The small tolerance covers a clock summed from frame steps: ten steps of 0.1 end just under 1,
  // yet an event at 1 still runs. A long frame runs several events in one call, and none runs
  // twice because the cursor only moves forward.
  while (next_ < events_.size() && events_[next_].time <= time + 1e-9) {
    const Event& e = events_[next_++];
    bool down = e.action == "down";
    if (e.kind == "key") {
      m.Key(*KeyFromName(e.name), down);
    } else if (e.kind == "button") {
      m.SetButton(e.name, down);
    } else if (e.kind == "axis") {
      if (e.action == "off")
        m.ClearAxisOverride(e.name);
      else
        m.SetAxisOverride(e.name, e.value);
    } else if (e.kind == "mouse") {
      m.MouseButton(std::stoi(e.name), down);
    } else if (e.kind == "move") {
      Vector2 to{e.x, e.y};
      // Scripts give positions only, so the travel is measured from the mapper's current pointer:
      // from (100, 100) to (110, 100) it is (10, 0).
      m.MouseMove(to, to - m.pointer());
    } else if (e.kind == "wheel") {
      m.Wheel(e.value);
    } else if (e.kind == "pad") {
      if (e.action == "unplug")
        m.pad.Disconnect(kScriptPad);
      else if (e.action == "button")
        m.pad.Button(kScriptPad, *PadButtonFromName(e.name), e.value > 0.5f);
      else
        m.pad.Axis(kScriptPad, *PadAxisFromName(e.name), e.value);
    } else if (e.kind == "touch") {
      int id = std::stoi(e.name);
      if (e.action == "down")
        m.FingerDown(id, {e.x, e.y});
      else if (e.action == "move")
        m.FingerMove(id, {e.x, e.y});
      else
        m.FingerUp(id, {e.x, e.y});
    }
  }
}

}  // namespace bh::sdl
