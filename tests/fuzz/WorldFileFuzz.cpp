// The world save file as the game reads it, from any bytes: reading must
// fail cleanly or give a record that writes back and reads again.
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
  return 0;
}
