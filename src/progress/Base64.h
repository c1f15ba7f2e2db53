// Base64 with the standard alphabet and "=" padding, no line breaks: the form
// the stored arrays use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bh::base64 {

std::string Encode(const std::vector<std::uint8_t>& bytes);
// nullopt when the text is not padded Base64 of the standard alphabet.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);

}  // namespace bh::base64
