#include "content/behaviours/MapKeys.h"

#include <string>

#include "progress/PrefsCodec.h"

namespace bh::content {

bool MapKeys::Open(size_t entry) {
  if (!map || entry >= map->levelList.size()) return false;
  const LevelList& level = map->levelList[entry];
  if (!level.unlocked || map->text) return false;
  Engine::Current().LoadSceneAsync("LV" + std::to_string(level.LevelIndex));
  map->text = true;
  if (map->cam) PrefsCodec::SetVector3("currentCamPos", map->cam->transform().position());
  return true;
}

void MapKeys::Update() {
  static const KeyCode digits[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Alpha5,
                                   KeyCode::Alpha6, KeyCode::Alpha7, KeyCode::Alpha8, KeyCode::Alpha9};
  const InputState& in = GameInput();
  for (size_t i = 0; i < 9; ++i)
    if (in.GetKeyDown(digits[i]) && Open(i)) return;
}

}  // namespace bh::content
