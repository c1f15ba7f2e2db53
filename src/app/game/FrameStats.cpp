/*
 * Reduces the recorded frame times to a few figures and writes both as a tab-separated text file.
 * Write puts out the frames in recorded order, then the summary, which sorts its own copy of the
 * times.
 */
#include "app/game/FrameStats.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bh::game {

FrameStats::Summary FrameStats::Summarise() const {
  Summary s;
  s.frames = frames_.size();
  // With no frames the zeros stand; rank and back() below need at least one element.
  if (frames_.empty()) return s;
  std::vector<double> ms;
  ms.reserve(frames_.size());
  for (const Frame& f : frames_) ms.push_back(f.ms);
  std::sort(ms.begin(), ms.end());
  // Nearest rank: the smallest time at least p of the frames do not exceed.
  auto rank = [&](double p) { return ms[size_t(std::max(1.0, std::ceil(p * double(ms.size())))) - 1]; };
  // With 10 frames, 0.5 gives rank 5, index 4, and 0.99 gives ceil(9.9) = 10, the last.
  s.median = rank(0.5);
  s.p99 = rank(0.99);
  s.longest = ms.back();
  return s;
}

bool FrameStats::Write(const std::string& path, std::string& error) const {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "w"), std::fclose);
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fprintf(f.get(), "frame\tgame_s\tms\n");
  for (size_t i = 0; i < frames_.size(); ++i)
    std::fprintf(f.get(), "%zu\t%.4f\t%.3f\n", i, frames_[i].gameSeconds, frames_[i].ms);
  const Summary s = Summarise();
  std::fprintf(f.get(), "# frames %zu\n# median_ms %.3f\n# p99_ms %.3f\n# longest_ms %.3f\n", s.frames, s.median, s.p99,
               s.longest);
  // Flushed here because buffered writes may fail only now, and the closing deleter's result is
  // lost.
  if (std::ferror(f.get()) || std::fflush(f.get()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace bh::game
