// Addresses the game hands to a browser: the one check of what may open, and
// the form a log line shows, shared by every platform backend.
#pragma once

#include <string>

namespace bh {

// An http or https address with something after the scheme and no spaces or
// control characters, so a site setting cannot open a file or a program.
bool IsWebAddress(const std::string& url);

// The address as a log line may show it: control characters would break the line.
std::string PrintableAddress(const std::string& url);

}  // namespace bh
