// Reading the host's and the switch service's texts: numbers as the publisher
// tools write them, and JSON members as texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bh::adsjson {

// Decimal digits with an optional sign and white space around them; empty on
// anything else, overflow included.
std::optional<int32_t> ParseInt32(const std::string& text);
// A finite decimal number with optional white space around it.
std::optional<float> ParseFloat32(const std::string& text);
// Shortest decimal form that reads back the same ("30", "12.5").
std::string FloatText(float v);

// Deepest nesting of arrays and objects kept of a text from outside. The
// replies and callbacks the game reads are two levels deep; what lies deeper
// is left out as it is parsed (the parser itself keeps its stack on the
// heap), so no step after it (the library's own printing recurses) can run
// out of stack on it.
inline constexpr int kMaxNesting = 64;

// `text` as JSON, with every array or object nested deeper than kMaxNesting
// left out of its parent as if it were not there (`tooDeep` tells whether
// anything was); a discarded value when `text` is not JSON.
nlohmann::json ParseOutside(std::string_view text, bool* tooDeep = nullptr);

// A JSON value in an error text: its compact form, cut to about `maxBytes`.
std::string ValueExcerpt(const nlohmann::json& value, size_t maxBytes = 120);

// The text form of a JSON value: a number's digits, a string's content; empty
// for anything else (null, objects, arrays, booleans).
std::optional<std::string> TextForm(const nlohmann::json& value);

// Fills the named text fields from the members of a JSON object (strings as
// they are, numbers as their digits; other members are ignored). False when
// the payload is not a JSON object.
bool DecodeTextFields(const std::string& payload,
                      std::initializer_list<std::pair<const char*, std::optional<std::string>*>> fields);

}  // namespace bh::adsjson
