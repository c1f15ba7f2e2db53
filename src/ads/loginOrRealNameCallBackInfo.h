// The host's login and real-name result: a code of callBcakState and a message.
#pragma once

#include <optional>
#include <string>

namespace bh {

class loginOrRealNameCallBackInfo {
 public:
  std::optional<std::string> code;
  std::optional<std::string> msg;

  static std::optional<loginOrRealNameCallBackInfo> FromJson(const std::string& payload);
};

}  // namespace bh
