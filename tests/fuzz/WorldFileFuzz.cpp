// The world save file as the game reads it, from any bytes: reading must
// fail cleanly or give a record that writes back and reads again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "world/save/WorldRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bh::save;
  std::span<const uint8_t> bytes(data, size);
  for (bool playable : {false, true}) {
    ReadExpectations expect;
    expect.playableFields = playable;
    ReadResult r = Deserialize(bytes, expect);
    if (!r) continue;
    std::vector<uint8_t> again;
    if (!Serialize(*r.data, again)) continue;  // a block array that does not fit its dimensions
    // What the game wrote it must read.
    if (!Deserialize(again, expect)) std::abort();
  }
  // The game's own load reads the blocks in place, at this program's offset,
  // and the rest of the stream beside them. Wherever that read accepts a
  // file, it must give what the whole read gives, blocks included.
  ReadExpectations expect;
  expect.playableFields = true;
  ReadResult whole = Deserialize(bytes, expect);
  if (whole && whole.data->map) {
    const bh::WorldMap& map = *whole.data->map;
    const size_t length = map.blocks.size(), offset = OwnBlocksOffset();
    if (size >= offset + length) {
      std::vector<uint8_t> stream(data, data + offset);
      stream.insert(stream.end(), data + offset + length, data + size);
      ReadResult part = DeserializeWithoutBlocks(stream, offset, length, expect);
      if (part) {
        if (!part.data->map || !part.data->map->blocks.empty()) std::abort();
        part.data->map->blocks.assign(data + offset, data + offset + length);
        // Compared as written, so a NaN position equals itself.
        std::vector<uint8_t> fromPart, fromWhole;
        const bool wrote = Serialize(*part.data, fromPart) && Serialize(*whole.data, fromWhole);
        if (wrote && fromPart != fromWhole) std::abort();
      }
    }
  }
  return 0;
}
