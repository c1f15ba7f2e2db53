/*
 * Loads scenes for the hub's buttons; the level button leads to Story1 until story reaches 2.
 */
#include "flow/LoadNewScene.h"

namespace bh {

void LoadNewScene::UpgradeRoom() { Engine::Current().LoadScene("Shop"); }

void LoadNewScene::Tolevelselect() { Engine::Current().LoadScene(story >= 2 ? "SelectLevel" : "Story1"); }

void LoadNewScene::LoadAnyScene(const std::string& scene) { Engine::Current().LoadScene(scene); }

}  // namespace bh
