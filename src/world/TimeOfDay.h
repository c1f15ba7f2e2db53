// The time of day a world was left at. It is the world's, not the player's
// settings', so it is kept beside the world's save, in a small file of its
// own ("time-of-day" in the world's folder, one line "dayFraction F"),
// written when the world is saved and read when a saved world loads.
//
// A day runs from midnight (0) through sunrise (0.25), noon (0.5) and sunset
// (0.75) back to midnight (1 = 0).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bh {

struct TimeOfDay {
  // Where the sandbox's fixed sun stands: a new world starts there, and a
  // world with the day cycle off stays there.
  static constexpr double kSceneSun = 0.25 + 50.0 / 360.0;
  double dayFraction = kSceneSun;

  // Moves on by `seconds` of a day `dayLengthSeconds` long, wrapping at midnight.
  void Advance(double seconds, double dayLengthSeconds);
};

inline constexpr std::string_view kTimeOfDayFileName = "time-of-day";

// Reads `file`. A missing file leaves `out` as it is and is no error; an
// unreadable one (or a value outside 0 .. 1) leaves it too and says why.
bool LoadTimeOfDay(const std::filesystem::path& file, TimeOfDay& out, std::string& error);
// Replaces `file` whole (a crash leaves the old one or the new one).
bool SaveTimeOfDay(const std::filesystem::path& file, const TimeOfDay& time, std::string& error);

}  // namespace bh
