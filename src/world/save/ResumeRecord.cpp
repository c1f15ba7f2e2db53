#include "world/save/ResumeRecord.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/services/FileSafety.h"
#include "world/save/WorldSaveFile.h"

namespace bh::save {

namespace {

constexpr const char* kMagic = "blockhaven-resume";
// Far more than a record ever holds: a larger file is not ours.
constexpr uint64_t kMaxResumeBytes = 64 * 1024;

// Nine significant digits read back to the same float; the game never sets
// a locale, so the decimal point is a point.
std::string Real(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return buf;
}

bool ParseReal(std::string_view s, float& out) {
  if (s.empty() || s.size() > 64) return false;
  const std::string text(s);
  char* end = nullptr;
  errno = 0;
  out = std::strtof(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

bool ParseWhole(std::string_view s, int& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

std::string FormatResume(const ResumeRecord& r) {
  std::string out = std::string(kMagic) + " " + std::to_string(kResumeVersion) + "\n";
  if (r.position)
    out += "position " + Real(r.position->x) + " " + Real(r.position->y) + " " + Real(r.position->z) + "\n";
  if (r.yaw) out += "yaw " + Real(*r.yaw) + "\n";
  if (r.slot) out += "slot " + std::to_string(*r.slot) + "\n";
  // A line that would not read back as itself (a key with a space, a value
  // with a line break or another control character, an empty value) is left
  // out rather than let it break the record or forge another key.
  auto plain = [](const std::string& t) {
    for (unsigned char c : t)
      if (c < 0x20 || c == 0x7f) return false;
    return !t.empty();
  };
  for (const auto& [key, value] : r.other)
    if (plain(key) && plain(value) && key.find(' ') == std::string::npos && value.front() != ' ' && key != "position" &&
        key != "yaw" && key != "slot")
      out += key + " " + value + "\n";
  return out;
}

std::optional<ResumeRecord> ParseResume(const std::string& text, std::string& error) {
  ResumeRecord r;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  bool headed = false;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    for (unsigned char c : line)
      if (c < 0x20 || c == 0x7f) return fail("holds a control character");
    const auto words = Words(line);
    if (!headed) {
      int version = 0;
      if (words.size() != 2 || words[0] != kMagic || !ParseWhole(words[1], version) || version < 1)
        return fail("not a resume record (it must start with \"blockhaven-resume 1\")");
      headed = true;
      continue;
    }
    if (words.size() < 2) return fail("\"" + line + "\" is not a key and a value");
    const std::string key(words[0]);
    if (key == "position") {
      Vector3 p;
      if (words.size() != 4 || !ParseReal(words[1], p.x) || !ParseReal(words[2], p.y) || !ParseReal(words[3], p.z))
        return fail("position needs three finite numbers");
      r.position = p;
    } else if (key == "yaw") {
      float y = 0;
      if (words.size() != 2 || !ParseReal(words[1], y)) return fail("yaw needs one finite number");
      r.yaw = y;
    } else if (key == "slot") {
      int s = 0;
      if (words.size() != 2 || !ParseWhole(words[1], s) || s < 0 || s > 8)
        return fail("slot needs a whole number from 0 to 8");
      r.slot = s;
    } else {
      // The value is the rest of the line after the key, as it stood.
      r.other[key] = line.substr(size_t(words[1].data() - line.data()));
    }
  }
  if (!headed) {
    error = "the record is empty";
    return std::nullopt;
  }
  return r;
}

std::optional<ResumeRecord> ReadResumeFile(const std::filesystem::path& path, std::string& error) {
  error.clear();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, kMaxResumeBytes, bytes, error)) return std::nullopt;
  auto r = ParseResume(std::string(bytes.begin(), bytes.end()), error);
  if (!r) error = path.string() + ": " + error;
  return r;
}

bool WriteResumeFile(const std::filesystem::path& path, const ResumeRecord& record, std::string& error) {
  files::WriteOutcome out = files::WriteAtomically(path, FormatResume(record));
  if (!out) error = out.error;
  return bool(out);
}

}  // namespace bh::save
