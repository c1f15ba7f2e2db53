// Records one level's result in the preference store.
#pragma once

namespace bh {

class Data {
 public:
  Data() = delete;
  // "isFinished" + levelIndex takes the flag unconditionally; "startsCount" +
  // levelIndex keeps the best star count. No save is requested.
  static void SaveData(int levelIndex, bool isFinished, int starsCount);
};

}  // namespace bh
