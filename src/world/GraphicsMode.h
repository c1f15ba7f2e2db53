// The three graphics modes the player cycles from the pause menu. Stored as a
// 32-bit integer in the save file, so the values are fixed.
#pragma once

#include <cstdint>

namespace bh {

enum class GraphicsMode : int32_t {
  Fast = 0,
  Fancy = 1,
  Insane = 2,
};

}  // namespace bh
