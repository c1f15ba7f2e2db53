// Payload of the host's ad callbacks: {"type", "param", "msg"}; an absent
// member leaves its field absent.
#pragma once

#include <optional>
#include <string>

namespace bh {

class CallBackJson {
 public:
  std::optional<std::string> type;
  std::optional<std::string> param;
  std::optional<std::string> msg;

  // Empty when the payload is not a JSON object.
  static std::optional<CallBackJson> FromJson(const std::string& payload);
};

}  // namespace bh
