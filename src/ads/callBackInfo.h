// The host's ad event record, with the same members as CallBackJson. Kept for
// host code that sends it; no callback of the game decodes it.
#pragma once

#include <optional>
#include <string>

namespace bh {

class callBackInfo {
 public:
  std::optional<std::string> type;
  std::optional<std::string> param;
  std::optional<std::string> msg;
};

}  // namespace bh
