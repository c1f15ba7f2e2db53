#include "flow/TitleScreenManager.h"

namespace bh {

// The short delay lets the button's press feedback show before the switch.
void TitleScreenManager::LoadGame() { Invoke(&TitleScreenManager::loadscene, 0.25f, "loadscene"); }

void TitleScreenManager::loadscene() { Engine::Current().LoadScene(1); }

void TitleScreenManager::QuitGame() { Engine::Current().platform().QuitApplication(); }

void TitleScreenManager::VisitURL(const std::string& url) { Engine::Current().platform().OpenURL(url); }

}  // namespace bh
