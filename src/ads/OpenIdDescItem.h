// One record of the remote ad switch: is the slot free of ads, and how many
// seconds must pass between two of its ads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bh {

class OpenIdDescItem {
 public:
  int32_t id = 0;
  std::optional<std::string> product_name;
  int32_t show_limit = 0;
  std::optional<std::string> area;
  float interval = 0;
  int32_t is_free = 0;
  int32_t is_in_time = 0;
};

}  // namespace bh
