// A block descriptor with a display name. The game identifies blocks by their
// byte id alone (see BlockArray); nothing creates or reads one of these yet,
// it stands ready for naming blocks in the interface.
#pragma once

#include <string>

namespace bh {

struct Block {
  std::string blockName;
};

}  // namespace bh
