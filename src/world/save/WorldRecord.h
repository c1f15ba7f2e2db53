// The world's save record as a stream: writing a WorldData record in the
// record-stream format (the .NET remoting binary format) byte for byte as the
// reference streams, and reading one back from any well-formed stream by
// mapping the parsed objects onto the record by member name, with type
// checks and the caller's expectations.
//
// Nothing here throws or logs; every failure comes back as a message that
// says what was wrong. Callers put their own prefix in front
// ("Failed to deserialize. Reason: ", "Failed to serialize world data. Reason: ").
#pragma once

#include <array>
#include <cstdint>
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
  // fewer than nine slots becomes the starting hotbar (said in `repaired`),
  // extra slots are dropped and a slot outside 0..8 reads as 0.
  bool playableFields = false;
};

struct ReadResult {
  std::optional<WorldData> data;  // set on success
  std::string error;              // why it failed, otherwise empty
  std::string repaired;           // on success: what had to be replaced to use it, if anything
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

// Serializes the record. Fails only for a record that cannot be written
// (a block array whose byte count does not match its dimensions).
WriteResult Serialize(const WorldData& record, std::vector<uint8_t>& out, std::string_view libraryName = kLibraryName);

// Same, with the block array borrowed from `map` instead of record.map, so a
// caller that keeps its blocks elsewhere need not copy them into the record.
// No `map` writes the record without a block array.
WriteResult SerializeWithView(const WorldData& record, std::optional<WorldMapView> map, std::vector<uint8_t>& out,
                              std::string_view libraryName = kLibraryName);

// The stream as the bytes before the block array (`head`) and after it
// (`tail`), so a save can send the blocks to disk from where they live.
WriteResult SerializeAround(const WorldData& record, const WorldMapView* map, std::string_view libraryName,
                            std::vector<uint8_t>& head, std::vector<uint8_t>& tail);

std::optional<WorldMapView> ViewOf(const WorldMap* map);

// Reads one record from a whole stream. Accepts any library name, any object
// ids and referenced arrays before or after the root.
ReadResult Deserialize(std::span<const uint8_t> bytes, const ReadExpectations& expect = {});
// The same from a buffer the caller gives up: the record's block array takes
// over the buffer itself, so a load copies the blocks no second time.
ReadResult DeserializeTaking(BlockBytes&& bytes, const ReadExpectations& expect = {});
// The same from a stream whose block bytes were read elsewhere: `stream`
// holds everything but the `blocksLength` bytes that sit at `blocksOffset`.
// It succeeds only if those are exactly the block array's bytes; the map then
// comes back with its dimensions and no blocks, for the caller to fill.
ReadResult DeserializeWithoutBlocks(std::span<const uint8_t> stream, size_t blocksOffset, size_t blocksLength,
                                    const ReadExpectations& expect = {});
// Where this program's own save puts the block bytes of a world (everything
// before them does not depend on the record's values).
size_t OwnBlocksOffset();

}  // namespace bh::save
