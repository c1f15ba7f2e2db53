#include "content/behaviours/LoadingProgressBar.h"

namespace bh::content {

float LoadingProgressBar::ProgressFor(const std::string& text) {
  // The chain's steps in order; each text stays up while its pass's pause runs.
  if (text == "Generating World") return 0.15f;
  if (text == "Spawning Ores") return 0.35f;
  if (text == "Digging") return 0.5f;
  if (text == "Planting") return 0.65f;
  if (text == "Loading World") return 0.5f;
  if (text == "Building Terrain") return 0.85f;
  return 0.05f;
}

void LoadingProgressBar::Update() {
  if (!status || !fill) return;
  if (status->text != shown_) {
    // One line per step, so a run without a screen still tells how the
    // world started (generated or loaded).
    shown_ = status->text;
    if (!shown_.empty()) GameLog().Info("World start: " + shown_);
  }
  float target = ProgressFor(status->text);
  // Ease towards the target so the bar moves rather than jumps.
  progress += (target - progress) * Mathf::Clamp01(Time::deltaTime() * 6.0f);
  if (auto* rt = fill->gameObject().GetComponent<RectTransform>()) rt->anchorMax.x = progress;
}

}  // namespace bh::content
