// Reading the host's and the switch service's texts: numbers as the publisher
// tools write them, and JSON members as texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>

namespace bh::adsjson {

// Decimal digits with an optional sign and white space around them; empty on
// anything else, overflow included.
std::optional<int32_t> ParseInt32(const std::string& text);
// A finite decimal number with optional white space around it.
std::optional<float> ParseFloat32(const std::string& text);
// Shortest decimal form that reads back the same ("30", "12.5").
std::string FloatText(float v);

// The text form of a JSON value: a number's digits, a string's content; empty
// for anything else (null, objects, arrays, booleans).
std::optional<std::string> TextForm(const nlohmann::json& value);

// Fills the named text fields from the members of a JSON object (strings as
// they are, numbers as their digits; other members are ignored). False when
// the payload is not a JSON object.
bool DecodeTextFields(const std::string& payload,
                      std::initializer_list<std::pair<const char*, std::optional<std::string>*>> fields);

}  // namespace bh::adsjson
