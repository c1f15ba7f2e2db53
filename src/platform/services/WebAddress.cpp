/*
 * Accepts an address by its scheme and a scan of its bytes, and replaces control bytes with '?'
 * for logging.
 */
#include "platform/services/WebAddress.h"

#include <cctype>

namespace bh {

namespace {
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return s.size() > i;
}
}  // namespace

bool IsWebAddress(const std::string& url) {
  if (!StartsWithNoCase(url, "https://") && !StartsWithNoCase(url, "http://")) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

std::string PrintableAddress(const std::string& url) {
  std::string out = url;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace bh
