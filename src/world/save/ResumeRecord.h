// Where the player left a world: a small record beside the world's save
// file ("resume.txt"), read when the world is entered again. It is kept apart
// from "general.data", whose position and rotation fields the loader never
// applies, so that file keeps its exact form.
//
// The format is text, one "key value" line each, after a first line that
// names the format and its version:
//
//   blockhaven-resume 1
//   position 128.5 40.5 131.25
//   yaw 90
//   slot 3
//
// Numbers are written in the C locale, reals with enough digits to read back
// exactly. Keys a reader does not know are kept (and written back), so a
// later version can add a line without an older game dropping it; a later
// version number with the same keys still reads. A line that is not "key
// value" or a known key whose value does not parse makes the whole record
// unreadable: the world is then entered at its spawn, as without a record.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace bh::save {

inline constexpr const char* kResumeFileName = "resume.txt";
inline constexpr int kResumeVersion = 1;

struct ResumeRecord {
  std::optional<Vector3> position;  // the player object's position
  std::optional<float> yaw;         // degrees about the vertical axis
  std::optional<int> slot;          // selected hotbar slot, 0 .. 8
  // Lines of keys this version does not know, kept as they were read.
  std::map<std::string, std::string> other;
};

// The record's text as written to disk.
std::string FormatResume(const ResumeRecord& record);
// Nothing (with `error`) for text that is not a resume record.
std::optional<ResumeRecord> ParseResume(const std::string& text, std::string& error);

// The record beside a world's save file, or nothing: Missing sets no error,
// anything else unreadable does.
std::optional<ResumeRecord> ReadResumeFile(const std::filesystem::path& path, std::string& error);
// Written atomically (files::WriteAtomically); false with `error`.
bool WriteResumeFile(const std::filesystem::path& path, const ResumeRecord& record, std::string& error);

}  // namespace bh::save
