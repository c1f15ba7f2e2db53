/*
 * Turns the argument list into a GameOptions in one pass from left to right. For each argument the
 * loop splits off an inline value, then finds the option's branch, which fetches its value through
 * the shared helpers and checks it. The first problem ends the pass with a message in error, and
 * the options set before it keep their new values.
 */
#include "app/game/GameOptions.h"

#include <cmath>
#include <cstdlib>

namespace bh::game {

namespace {
// The whole string must be a finite number: "12px", "inf" and "nan" are refused, while "1e3"
// passes as 1000. v is overwritten even when a non-empty string is refused, so callers must check
// the result before using it.
bool ToNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}
}  // namespace

// --set is listed although the parser below has no branch for it: Play passes the arguments
// through Settings::ApplyCommandLine first and parses what that returns.
const char* Usage() {
  return "usage: blockhaven [options]\n"
         "  --scene NAME           first scene (default: the first of the build list)\n"
         "  --data-dir DIR         save and preference folder (default: $XDG_DATA_HOME/blockhaven)\n"
         "  --host none|sim|jni    host bridge backend (default: host.backend of settings.cfg, else none)\n"
         "  --width N, --height N  window size in pixels (default 1280 x 720)\n"
         "  --fullscreen           start full screen (F11 toggles)\n"
         "  --headless             no window: draw offscreen where the machine can, else not at all\n"
         "  --script FILE          timed input events (keys, buttons, axes, pointer, touches)\n"
         "  --screenshot T:FILE    write a PNG of the frame at T seconds of game time (repeatable)\n"
         "  --quit-after SECONDS   quit after this much game time\n"
         "  --frame-stats FILE     at the end, write every frame's time and their median, 99th percentile\n"
         "                         and longest to FILE\n"
         "  --show-marks           show the passing marks (\"Saved\") in headless and screenshot runs too\n"
         "  --seed N               start the random generator at N, to repeat a run\n"
         "  --set KEY=VALUE        override a setting\n"
         "  --version              the version\n"
         "  --help, -h             this text\n";
}

// A repeated option overwrites its earlier value, except --screenshot, which appends. --help and
// --version do not stop the pass, so a bad option after them still fails.
bool ParseGameOptions(const std::vector<std::string>& args, GameOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i], value;
    bool inlineValue = false;
    // Only the first '=' splits, so "--scene=a=b" gives the value "a=b".
    if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      inlineValue = true;
    }
    // Fetches the current option's value. Without an inline one it advances i, so the loop does
    // not read the value as an option; the next argument is taken even if it starts with "--".
    auto take = [&](std::string& v) {
      if (inlineValue) {
        v = value;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    auto size = [&](int& out) {
      std::string v;
      if (!take(v)) return false;
      double d = 0;
      // The range is checked while d is still a double, so the cast to int is exact.
      if (!ToNumber(v, d) || d != std::floor(d) || d < 64 || d > 16384) {
        error = a + " wants a whole number of pixels from 64 to 16384, not '" + v + "'";
        return false;
      }
      out = int(d);
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--show-marks") {
      o.showMarks = true;
    } else if (a == "--scene") {
      if (!take(o.scene)) return false;
    } else if (a == "--data-dir") {
      if (!take(o.dataDir)) return false;
      if (o.dataDir.empty()) {
        error = "--data-dir needs a folder";
        return false;
      }
    } else if (a == "--host") {
      if (!take(o.host)) return false;
      if (o.host != "none" && o.host != "sim" && o.host != "jni") {
        error = "--host is none, sim or jni, not '" + o.host + "'";
        return false;
      }
    } else if (a == "--width") {
      if (!size(o.width)) return false;
    } else if (a == "--height") {
      if (!size(o.height)) return false;
    } else if (a == "--script") {
      if (!take(o.script)) return false;
    } else if (a == "--screenshot") {
      std::string v;
      if (!take(v)) return false;
      size_t colon = v.find(':');
      ScreenshotRequest r;
      // The first colon ends the time, so the path may hold more of them: "2.5:out/a.png" means
      // 2.5 seconds and "out/a.png". An empty path is refused.
      if (colon == std::string::npos || !ToNumber(v.substr(0, colon), r.time) || r.time < 0 || colon + 1 >= v.size()) {
        error = "--screenshot wants SECONDS:FILE.png, not '" + v + "'";
        return false;
      }
      r.path = v.substr(colon + 1);
      o.screenshots.push_back(r);
    } else if (a == "--quit-after") {
      std::string v;
      if (!take(v)) return false;
      if (!ToNumber(v, o.quitAfter) || o.quitAfter < 0) {
        error = "--quit-after wants seconds, not '" + v + "'";
        return false;
      }
    } else if (a == "--frame-stats") {
      if (!take(o.frameStats)) return false;
      if (o.frameStats.empty()) {
        error = "--frame-stats needs a file";
        return false;
      }
    } else if (a == "--seed") {
      std::string v;
      if (!take(v)) return false;
      double d = 0;
      // A double holds each 32-bit integer exactly, and the bounds come before the cast because
      // converting an out-of-range value is undefined.
      if (!ToNumber(v, d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) {
        error = "--seed wants a whole number, not '" + v + "'";
        return false;
      }
      o.seed = static_cast<int32_t>(d);
    } else {
      // Quotes the argument as typed, since a has already lost any "=value" part.
      error = "unknown option '" + args[i] + "'";
      return false;
    }
  }
  return true;
}

}  // namespace bh::game
