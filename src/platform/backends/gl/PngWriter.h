// PNG files from RGBA pixels stored bottom row first.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace bh::gl {

bool WritePng(const std::string& path, int width, int height, const std::vector<Color32>& bottomUp, std::string& error);

}  // namespace bh::gl
