// The world save file ("general.data") on disk: one stream holding one
// WorldData record (WorldRecord.h), and the file handling that keeps a
// player's world safe: whole-file reads with a size cap, atomic replacement
// and keeping an unreadable file aside instead of overwriting it (both
// through platform/FileSafety).
//
// Nothing here throws or logs; failures come back as messages.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "world/save/WorldRecord.h"

namespace bh::save {

// Largest save file we read: the block array of the largest world the game
// can hold (2048 x 512 x 2048) and room for the rest of the record.
inline constexpr uint64_t kMaxSaveFileBytes = (uint64_t{2048} * 512 * 2048) + (uint64_t{1} << 20);

enum class LoadStatus { Loaded, Missing, Failed };

struct LoadResult {
  LoadStatus status = LoadStatus::Failed;
  std::optional<WorldData> data;  // set when Loaded
  std::string error;              // set when Failed
  std::string repaired;           // when Loaded: what had to be replaced to use it, if anything
};

// Reads the whole file into `out`. Fails (with a message) when it is missing,
// unreadable or larger than maxBytes.
bool ReadWholeFile(const std::filesystem::path& path, uint64_t maxBytes, std::vector<uint8_t>& out, std::string& error);

// Replaces `path` in one step through files::WriteAtomically: a temporary
// file of a unique name beside it, flushed, renamed over the old file.
WriteResult WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Reads and deserializes a save file. Missing file: status Missing.
LoadResult LoadWorldFile(const std::filesystem::path& path, const ReadExpectations& expect = {});
// The same, with a buffer to take the blocks: when the file is laid out as
// this program saves it and its blocks have the expected dimensions, they
// are read straight into `blocks` (resized to fit, so a buffer of the right
// size is written and never cleared first) and the record's map takes that
// buffer over. Otherwise the file is read whole as above and `blocks` is left
// as it was, unless reading failed while its blocks were going in: then
// `blocks` is all zero.
LoadResult LoadWorldFile(const std::filesystem::path& path, const ReadExpectations& expect, BlockBytes& blocks);

// Serializes and writes a save file atomically.
WriteResult SaveWorldFile(const std::filesystem::path& path, const WorldData& record);
// Writes the blocks to disk straight from `map` without copying them: the
// game's save, from the world's own array.
WriteResult SaveWorldFileWithView(const std::filesystem::path& path, const WorldData& record,
                                  std::optional<WorldMapView> map);

// Moves an unreadable save aside as PATH.unreadable-YYYYMMDD-HHMMSS (UTC time
// `when`; "-2", "-3" ... appended if that name is taken) so the next save
// cannot overwrite it. Returns the new path, or nothing with `error` set.
std::optional<std::filesystem::path> KeepUnreadableFile(const std::filesystem::path& path, std::time_t when,
                                                        std::string& error);

}  // namespace bh::save
