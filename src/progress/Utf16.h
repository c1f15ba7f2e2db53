// The store keeps UTF-8, but string-array lengths count UTF-16 code units, as
// the stored format has always done. These walk UTF-8 in those units.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace bh::utf16 {

// UTF-16 code units of a UTF-8 text; a byte that starts no valid sequence
// counts as one unit.
size_t Length(std::string_view utf8);
// Bytes taken by the first `units` code units of the text, or nullopt when
// the text is shorter or the cut would split a character in two.
std::optional<size_t> BytesForUnits(std::string_view utf8, size_t units);

}  // namespace bh::utf16
