// The game log: plain and error lines with their exact text (UTF-8; bytes
// that are not are kept as \xHH, see TextSafety.h). Lines are
// kept in memory for tests and optionally echoed to a sink (stderr in the game).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bh {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  void Info(const std::string& text) { Write(LogLevel::Info, text); }
  void Error(const std::string& text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, const std::string& text);

  const std::vector<LogLine>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  bool Contains(const std::string& text) const;
  bool ContainsError(const std::string& text) const;
  int Count(const std::string& text) const;
  // Lines kept in memory are capped so a long game run cannot grow without end.
  size_t maxKept = 100000;
  std::function<void(const LogLine&)> sink;

 private:
  std::vector<LogLine> lines_;
};

}  // namespace bh
