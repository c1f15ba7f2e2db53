/*
 * Write is the single way in: it escapes the text, shows the line to the sink, then keeps it. The
 * searches compare whole lines, in escaped form, among those still kept.
 */
#include "platform/core/Log.h"

#include <algorithm>

#include "platform/core/TextSafety.h"

namespace bh {

void Log::Write(LogLevel level, const std::string& text) {
  // Lines carry text from outside (replies, files); whoever prints or
  // serialises them counts on UTF-8.
  LogLine line{level, text::EscapeInvalidUtf8(text)};
  if (sink) sink(line);
  // Dropping the older half at once spares a shift on every later write: at 100000 lines, 50000
  // go.
  if (lines_.size() >= maxKept) lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(maxKept / 2));
  lines_.push_back(std::move(line));
}

bool Log::Contains(const std::string& text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

bool Log::ContainsError(const std::string& text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == LogLevel::Error && l.text == text; });
}

int Log::Count(const std::string& text) const {
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace bh
