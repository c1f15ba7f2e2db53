// One row of the analytics table: an event kind and the host's event id.
#pragma once

#include <cstdint>
#include <string>

namespace bh {

// Kinds are plain numbers agreed between the scene's table and its callers.
enum class TDDataType : int32_t {};

class TDDataItem {
 public:
  TDDataType type{};
  std::string evtId;
};

}  // namespace bh
