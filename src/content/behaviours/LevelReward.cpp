#include "content/behaviours/LevelReward.h"

namespace bh::content {

// Written without a save like the other per-play keys; the win screen reads
// it in the same run, and Prize.Save saves the store soon after.
void LevelReward::Awake() { Prefs().SetInt("PlayTime", playTime); }

}  // namespace bh::content
