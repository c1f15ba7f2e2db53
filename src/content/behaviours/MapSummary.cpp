/*
 * Runs once at start, so the line shows the level list as it stood then.
 */
#include "content/behaviours/MapSummary.h"

#include <string>

namespace bh::content {

void MapSummary::Start() {
  if (!map) return;
  std::string line = "Level map:";
  for (const LevelList& e : map->levelList) {
    line += " LV" + std::to_string(e.LevelIndex);
    if (e.isFinished)
      line += " finished (" + std::to_string(e.starsCount) + " stars)";
    else
      line += e.unlocked ? " open" : " locked";
    line += ";";
  }
  // Drops the last semicolon, or the colon after "Level map" when the list is empty.
  line.pop_back();
  GameLog().Info(line);
}

}  // namespace bh::content
