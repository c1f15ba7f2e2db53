/*
 * Turns the active scene's name into a level number and the loss timer's remaining time into
 * stars, then saves both; a name without a number saves nothing.
 */
#include "flow/LevelResult.h"

#include <cctype>

#include "flow/GameOverTimer.h"
#include "platform/engine/Engine.h"
#include "progress/Data.h"

namespace bh {

std::optional<int> LevelNumberOfScene(const std::string& sceneName) {
  if (sceneName.size() < 3 || sceneName.compare(0, 2, "LV") != 0) return std::nullopt;
  long long n = 0;
  for (size_t i = 2; i < sceneName.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(sceneName[i]))) return std::nullopt;
    n = n * 10 + (sceneName[i] - '0');
    // Checked after each digit, so n cannot overflow long long however many digits the name has.
    if (n > 0x7fffffff) return std::nullopt;
  }
  return static_cast<int>(n);
}

int StarsForTimeLeft(float timeLeft, float startValue) {
  // Compared as products so a third of the start value is not rounded away.
  double left = timeLeft, start = startValue;
  // With a start of 90, 60 left compares 180 with 180 and earns 3.
  if (left * 3.0 >= start * 2.0) return 3;
  if (left * 3.0 >= start) return 2;
  return 1;
}

void RecordLevelWin() {
  Engine& engine = Engine::Current();
  std::optional<int> level = LevelNumberOfScene(engine.activeSceneName());
  if (!level) return;
  int stars = 3;
  if (auto* timer = engine.FindObjectOfType<GameOverTimer>())
    stars = StarsForTimeLeft(timer->timeLeft, timer->startValue());
  Data::SaveData(*level, true, stars);
}

}  // namespace bh
