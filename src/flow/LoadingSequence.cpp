/*
 * Update sets loadScene on the first trigger, so the routine starts only once; after its wait the
 * routine asks Target for a scene and polls the load each frame.
 */
#include "flow/LoadingSequence.h"

#include <cmath>

namespace bh {

float LoadingPulseAlpha(double t) {
  double a = t - 2.0 * std::floor(t / 2.0);
  // Folds the second half back down: t = 3.5 gives a = 1.5, which becomes 0.5.
  if (a > 1.0) a = 2.0 - a;
  return static_cast<float>(a);
}

void LoadingSequence::Update() {
  if (Triggered() && !loadScene) {
    loadScene = true;
    if (loadingText) loadingText->text = "Loading...";
    StartRoutine(LoadNewScene());
  }
  if (loadScene && loadingText) {
    // Follows the game clock, not the start of the sequence.
    Color c = loadingText->color;
    c.a = LoadingPulseAlpha(Engine::Current().time());
    loadingText->color = c;
  }
}

Routine LoadingSequence::LoadNewScene() {
  levelx = Prefs().GetInt("LEVEL", 0);
  co_await Seconds{3.0};
  std::optional<std::string> target = Target();
  if (!target) co_return;
  std::shared_ptr<AsyncOperation> op = Engine::Current().LoadSceneAsync(*target);
  while (op && !op->isDone) co_await NextFrame{};
}

}  // namespace bh
