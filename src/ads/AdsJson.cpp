/*
 * Turns text from outside into numbers and JSON members, and numbers back into text. JSON is cut
 * to a fixed depth while it is parsed, and a member is then reduced to its text form, which the
 * number parsers can read. Bad input gives an empty optional, false or a discarded value, so
 * callers must test the result.
 */
#include "ads/AdsJson.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/TextSafety.h"

namespace bh::adsjson {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::optional<int32_t> ParseInt32(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  if (i >= t.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v = v * 10 + (t[i] - '0');
    // The limit is one above the int32 maximum so that "-2147483648" gets through: v reaches
    // 2147483648 and is negated before the range test, which refuses the same digits without a
    // minus. Testing at each digit also keeps v far from int64 overflow, however long the text.
    if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::optional<float> ParseFloat32(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  // Hexadecimal floats, "inf" and "nan" are not numbers a service sends.
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
  // strtof sets errno on a range error but does not clear it, so an old ERANGE would spoil a good
  // number.
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(t.c_str(), &end);
  // The end test refuses text that passes the character filter but is not one number, such as
  // "1-2", where strtof stops after the 1.
  if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string FloatText(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::optional<std::string> TextForm(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    double d = value.get<double>();
    // A whole number written as 30.0 reads as "30", as it does in the tools
    // that write these replies.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    // Fractions and large values take the shortest form: 12.5 gives "12.5" and 1e15 gives "1e+15".
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
  }
  return std::nullopt;
}

nlohmann::json ParseOutside(std::string_view text, bool* tooDeep) {
  bool dropped = false;
  nlohmann::json::parser_callback_t keep = [&dropped](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    const bool opens =
        event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    // The outermost array or object starts at depth 0, so 64 levels are kept, and refusing the
    // start of a 65th drops it with its content.
    if (!opens || depth < kMaxNesting) return true;
    dropped = true;
    return false;
  };
  nlohmann::json j = nlohmann::json::parse(text, keep, false);
  if (tooDeep) *tooDeep = dropped;
  return j;
}

std::string ValueExcerpt(const nlohmann::json& value, size_t maxBytes) {
  // Depth is bounded by ParseOutside, so printing cannot recurse far; bytes
  // that are not UTF-8 are printed as U+FFFD rather than thrown on.
  return text::Excerpt(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), maxBytes);
}

bool DecodeTextFields(const std::string& payload,
                      std::initializer_list<std::pair<const char*, std::optional<std::string>*>> fields) {
  nlohmann::json j = ParseOutside(payload);
  if (j.is_discarded() || !j.is_object()) return false;
  for (auto& [name, field] : fields) {
    auto it = j.find(name);
    if (it == j.end()) continue;
    // A null, boolean, array or object leaves the field as the caller set it, just as an absent
    // member does.
    if (auto t = TextForm(*it)) *field = *t;
  }
  return true;
}

}  // namespace bh::adsjson
