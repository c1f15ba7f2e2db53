// The one place that writes a player's files safely and keeps bad ones aside.
//
// Every file the game owns in the data folder (the world save, the settings
// file) is replaced whole: written to a temporary file of a unique name that
// is created exclusively beside the target, flushed to disk and renamed over
// the old file, so a crash, a full disk or a second writer leaves either the
// old file or the new one, never a mixture. A file that cannot be read is
// renamed aside, never over an older kept file, under one naming scheme:
// PATH.TAG-YYYYMMDD-HHMMSS (UTC), then -2, -3 ... when that name is taken.
//
// Nothing here logs or throws; every failure comes back as a message that
// names the path and what went wrong.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bh::files {

struct WriteOutcome {
  bool ok = false;
  std::string error;    // what failed, with the path
  int errorNumber = 0;  // the system's errno of that failure
  explicit operator bool() const { return ok; }
};

// Replaces `path` with the concatenation of `pieces` (so a large block can
// be sent to disk from where it lives, with a head and a tail around it).
// On any failure the old file is untouched and the temporary file removed.
WriteOutcome WriteAtomically(const std::filesystem::path& path, std::initializer_list<std::span<const uint8_t>> pieces);
WriteOutcome WriteAtomically(const std::filesystem::path& path, std::string_view text);

// Renames `from` to `to` only when `to` does not exist, in one step. False
// with errno set otherwise (EEXIST when `to` is taken).
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves `path` aside as PATH.TAG-STAMP (see above) with the UTC time `when`
// in the stamp; the caller passes the time so game logic reads no clock here.
// Returns the new path, or nothing with `error` set (the file stays put).
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string_view tag,
                                               std::time_t when, std::string& error);

// Moves a companion file (a journal beside a database) to follow a file kept
// aside: `aside` + `suffix`, never replacing anything. Missing: true.
bool KeepCompanionAside(const std::filesystem::path& companion, const std::filesystem::path& aside,
                        std::string_view suffix, std::string& error);

}  // namespace bh::files
