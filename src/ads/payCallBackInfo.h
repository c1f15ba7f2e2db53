// Payload of the host's payment callbacks: {"param", "msg"}.
#pragma once

#include <optional>
#include <string>

namespace bh {

class payCallBackInfo {
 public:
  std::optional<std::string> param;
  std::optional<std::string> msg;

  static std::optional<payCallBackInfo> FromJson(const std::string& payload);
};

}  // namespace bh
