// Ends a level: every active object goes, survivors such as the ad manager
// included, and the result scene loads in the background.
#pragma once

#include <string>

namespace bh {

void ClearSceneAndLoad(const std::string& resultScene);

}  // namespace bh
