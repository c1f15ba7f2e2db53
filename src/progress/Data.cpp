/*
 * Writes a level's finished flag and star count under keys ending in its index.
 */
#include "progress/Data.h"

#include <string>

#include "platform/engine/Engine.h"
#include "progress/SaveLevel.h"

namespace bh {

void Data::SaveData(int levelIndex, bool isFinished, int starsCount) {
  std::string index = std::to_string(levelIndex);
  SaveLevel::SetBool("isFinished" + index, isFinished);
  std::string starsKey = "startsCount" + index;
  PreferenceStore& store = Prefs();
  // The HasKey test lets a first result be written even at 0 stars.
  if (!store.HasKey(starsKey) || store.GetInt(starsKey) < starsCount) store.SetInt(starsKey, starsCount);
}

}  // namespace bh
