/*
 * Runs the shown gold and soul numbers up to the prize's amounts once the delay has passed, and
 * plays a coin sound at most every 0.07 seconds while either still moves.
 */
#include "content/behaviours/RewardCountUp.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/behaviours/CampaignAudio.h"

namespace bh::content {

void RewardCountUp::Update() {
  const float dt = Time::deltaTime();
  clock_ += dt;
  if (!prize || clock_ < delay) return;
  auto step = [&](float& shown, int target) {
    const float goal = float(std::max(target, 0));
    if (shown >= goal) {
      shown = goal;
      return false;
    }
    // Each new value is reached in `seconds`, however large it is.
    shown = std::min(goal, shown + std::max(1.0f, goal / seconds * dt));
    return true;
  };
  // Both steps run before the test below; called inside the `||`, the soul counter would stand
  // still while gold moves.
  const bool g = step(shownGold, prize->goldprize);
  const bool s = step(shownSoul, prize->soulprize);
  if ((g || s) && clock_ >= nextTick_) {
    nextTick_ = clock_ + 0.07f;
    CampaignAudio::Play("coin", 0.35f);
  }
  if (gold) gold->text = std::to_string(int(std::lround(shownGold)));
  if (soul) soul->text = std::to_string(int(std::lround(shownSoul)));
}

}  // namespace bh::content
