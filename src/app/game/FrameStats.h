// Every frame's own time, for --frame-stats: kept while the game runs and
// written when it ends, one line a frame, then a summary.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bh::game {

class FrameStats {
 public:
  struct Summary {
    size_t frames = 0;
    double median = 0, p99 = 0, longest = 0;  // milliseconds
  };

  // gameSeconds: the game time at the frame's end.
  void Add(double gameSeconds, double frameMs) { frames_.push_back({gameSeconds, frameMs}); }
  // Percentiles by nearest rank: the median and the 99th percentile are
  // times some frame took.
  Summary Summarise() const;
  // The file: a header line, then "frame<TAB>game_s<TAB>ms" a frame, then
  // the summary as "# " lines. False with `error` set when it cannot be
  // written.
  bool Write(const std::string& path, std::string& error) const;

 private:
  struct Frame {
    double gameSeconds, ms;
  };
  std::vector<Frame> frames_;
};

}  // namespace bh::game
