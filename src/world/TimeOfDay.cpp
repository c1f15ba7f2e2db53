/*
 * Keeps a world's clock as a fraction of a day, wrapped by Advance, and carries it through a
 * one-line text file whose key the loader and saver must spell alike.
 */
#include "world/TimeOfDay.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/services/FileSafety.h"

namespace bh {

void TimeOfDay::Advance(double seconds, double dayLengthSeconds) {
  // The negated test also refuses a NaN day length.
  if (!(dayLengthSeconds > 0) || !std::isfinite(seconds)) return;
  double t = dayFraction + seconds / dayLengthSeconds;
  // floor handles backward steps too: 0.1 - 0.25 = -0.15 becomes 0.85.
  t -= std::floor(t);
  // A tiny negative t, say -1e-20, rounds to exactly 1.0 above, so it becomes midnight.
  dayFraction = t >= 1.0 ? 0.0 : t;
}

bool LoadTimeOfDay(const std::filesystem::path& file, TimeOfDay& out, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) {
    error = "cannot read " + file.string();
    return false;
  }
  const std::string key = "dayFraction ";
  if (line.rfind(key, 0) != 0) {
    error = file.string() + ": expected \"dayFraction F\", not '" + line.substr(0, 40) + "'";
    return false;
  }
  const std::string number = line.substr(key.size());
  // strtod never clears errno, so a stale error would reject a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(number.c_str(), &end);
  // The *end test refuses trailing text, as in "0.5x".
  if (errno != 0 || end == number.c_str() || *end != '\0' || !std::isfinite(v) || v < 0.0 || v >= 1.0) {
    error = file.string() + ": the day fraction must be a number from 0 up to 1, not '" + number.substr(0, 40) + "'";
    return false;
  }
  out.dayFraction = v;
  return true;
}

bool SaveTimeOfDay(const std::filesystem::path& file, const TimeOfDay& time, std::string& error) {
  char text[64];
  std::snprintf(text, sizeof text, "dayFraction %.9f\n", time.dayFraction);
  files::WriteOutcome w = files::WriteAtomically(file, std::string_view(text));
  if (!w) error = w.error;
  return w.ok;
}

}  // namespace bh
