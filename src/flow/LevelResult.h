// Records a won level for the level map: the rule for its number and stars
// lives here, so every way of winning records the same result.
#pragma once

#include <optional>
#include <string>

namespace bh {

// The level number of a scene named "LV" followed by decimal digits only.
std::optional<int> LevelNumberOfScene(const std::string& sceneName);

// Stars for the time left on the level's loss timer: 3 with at least two
// thirds of its start value left, 2 with at least one third, else 1.
int StarsForTimeLeft(float timeLeft, float startValue);

// Called when the current level is won, before the scene is cleared; does
// nothing in a scene that is not a level. A level without a loss timer
// earns 3 stars.
void RecordLevelWin();

}  // namespace bh
