#include "world/WorldStatsDisplay.h"

namespace bh {
void WorldStatsDisplay::Awake() {}
void WorldStatsDisplay::UpdateFPS() {}
}  // namespace bh
