// Writer and reader of the world save file ("general.data"): one binary
// serialization stream (the .NET remoting binary format) holding one
// WorldData record, plus the file handling that keeps a player's world safe:
// whole-file reads with a size cap, atomic replacement, and keeping an
// unreadable file aside instead of overwriting it.
//
// Nothing here throws or logs; every failure comes back as a message that
// says what was wrong. Callers put their own prefix in front
// ("Failed to deserialize. Reason: ", "Failed to serialize world data. Reason: ").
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

#include "world/save/WorldData.h"

namespace bh::save {

// The library name written into every save.
inline constexpr std::string_view kLibraryName = "Blockhaven, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The file name inside the data folder.
inline constexpr std::string_view kSaveFileName = "general.data";

// What the caller expects of a record beyond it being well formed.
struct ReadExpectations {
  // When set, a block array of other dimensions is refused.
  std::optional<std::array<int32_t, 3>> mapDims;
  // When set, the fields the game indexes with are made usable: a hotbar of
  // fewer than nine slots is refused, extra slots are dropped, a slot outside
  // 0..8 reads as 0 and a graphics mode outside 0..2 as Fast.
  bool playableFields = false;
};

struct ReadResult {
  std::optional<WorldData> data;  // set on success
  std::string error;              // why it failed, otherwise empty
  explicit operator bool() const { return data.has_value(); }
};

struct WriteResult {
  bool ok = false;
  std::string error;
  explicit operator bool() const { return ok; }
};

// A block array kept elsewhere (the world's own storage), borrowed for a
// save: same layout as WorldMap, x outermost, z fastest.
struct WorldMapView {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  std::span<const uint8_t> blocks;
};

// --- the stream ---------------------------------------------------------

// Serializes the record. Fails only for a record that cannot be written
// (a block array whose byte count does not match its dimensions).
WriteResult Serialize(const WorldData& record, std::vector<uint8_t>& out, std::string_view libraryName = kLibraryName);

// Same, with the block array borrowed from `map` instead of record.map, so a
// caller that keeps its blocks elsewhere need not copy them into the record.
// No `map` writes the record without a block array.
WriteResult SerializeWithView(const WorldData& record, std::optional<WorldMapView> map, std::vector<uint8_t>& out,
                              std::string_view libraryName = kLibraryName);

// Reads one record from a whole stream. Accepts any library name, any object
// ids and referenced arrays before or after the root.
ReadResult Deserialize(std::span<const uint8_t> bytes, const ReadExpectations& expect = {});

// --- files --------------------------------------------------------------

// Largest save file we read: the block array of the largest world the game
// can hold (2048 x 512 x 2048) and room for the rest of the record.
inline constexpr uint64_t kMaxSaveFileBytes = (uint64_t{2048} * 512 * 2048) + (uint64_t{1} << 20);

enum class LoadStatus { Loaded, Missing, Failed };

struct LoadResult {
  LoadStatus status = LoadStatus::Failed;
  std::optional<WorldData> data;  // set when Loaded
  std::string error;              // set when Failed
};

// Reads the whole file into `out`. Fails (with a message) when it is missing,
// unreadable or larger than maxBytes.
bool ReadWholeFile(const std::filesystem::path& path, uint64_t maxBytes, std::vector<uint8_t>& out, std::string& error);

// Replaces `path` in one step through files::WriteAtomically: a temporary
// file of a unique name beside it, flushed, renamed over the old file.
WriteResult WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Reads and deserializes a save file. Missing file: status Missing.
LoadResult LoadWorldFile(const std::filesystem::path& path, const ReadExpectations& expect = {});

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
