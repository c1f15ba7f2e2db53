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
// Every file the game opens by name is opened through OpenRegularFile: never
// waiting on the open (a FIFO or a device planted at a save's name would hang
// the start) and refused unless it is a regular file.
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
// An existing file keeps its permission bits: a player who made the world
// private keeps it private.
// On any failure the old file is untouched and the temporary file removed.
WriteOutcome WriteAtomically(const std::filesystem::path& path, std::initializer_list<std::span<const uint8_t>> pieces);
WriteOutcome WriteAtomically(const std::filesystem::path& path, std::string_view text);

// Opens `path` with `flags` (O_RDONLY, O_RDWR, ... and O_CREAT with `mode`)
// without blocking, and keeps the descriptor only when it is a regular file;
// the descriptor is blocking again when returned. With `followLinks` false a
// symbolic link at `path` is refused too. -1 on failure, with `error` set and
// errno kept (EINVAL for a name that is not a regular file); `missing` is set
// when nothing is at `path` (only without O_CREAT).
int OpenRegularFile(const std::filesystem::path& path, int flags, std::string& error, bool* missing = nullptr,
                    bool followLinks = true, unsigned mode = 0644);

// Reads at most `limit` bytes from `fd` into `out`. False with errno on a
// read error; `cut` tells whether more was there.
bool ReadUpTo(int fd, size_t limit, std::string& out, bool* cut = nullptr);

// True for names this file writes as temporaries: NAME.tmp- and ten of
// [0-9a-z].
bool IsTemporaryName(std::string_view fileName);

// Removes, in `dir`, the temporaries of interrupted saves (IsTemporaryName)
// last changed before `before`: what a killed game or tool left. Only ever
// called by a process that holds the folder, so no living writer owns one.
// Folders below `dir` are searched down to `depth` levels (links are not
// followed). Returns how many were removed; failures are skipped (they cost
// space, not data).
int RemoveStaleTemporaries(const std::filesystem::path& dir, std::time_t before, int depth = 0);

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
