/*
 * Turns key presses and pointer movement into one chosen entry of the level map, and opens levels
 * from it. Update drives it all: digits go straight to Open, while arrows and the pointer both end
 * in ChooseEntry, which alone changes the choice and its tint. Return passes the choice to Open.
 */
#include "content/behaviours/MapKeys.h"

#include <string>

#include "progress/PrefsCodec.h"

namespace bh::content {

bool MapKeys::Open(size_t entry) {
  if (!map || entry >= map->levelList.size()) return false;
  const LevelList& level = map->levelList[entry];
  // The flag raised below also blocks a second load while the first is under way.
  if (!level.unlocked || map->text) return false;
  Engine::Current().LoadSceneAsync("LV" + std::to_string(level.LevelIndex));
  map->text = true;
  if (map->cam) PrefsCodec::SetVector3("currentCamPos", map->cam->transform().position());
  return true;
}

void MapKeys::Choose(int step) {
  const int n = int(map->levelList.size());
  auto open = [&](int i) { return i >= 0 && i < n && map->levelList[size_t(i)].unlocked; };
  int at = chosen;
  if (!open(at)) {
    // The first choice is the newest open level.
    at = -1;
    for (int i = 0; i < n; ++i)
      if (open(i)) at = i;
  } else {
    // Locked entries are skipped and the ends don't wrap: with 0, 1 and 3 open, right goes from 1
    // to 3, then stays there.
    for (int i = at + step; i >= 0 && i < n; i += step)
      if (open(i)) {
        at = i;
        break;
      }
  }
  ChooseEntry(at);
}

void MapKeys::ChooseEntry(int at) {
  const int n = int(map->levelList.size());
  auto open = [&](int i) { return i >= 0 && i < n && map->levelList[size_t(i)].unlocked; };
  // Without this, choosing the same entry again would save the tint as its original colour.
  if (at == chosen) return;
  auto icon = [&](int i) -> SpriteRenderer* { return open(i) ? map->levelList[size_t(i)].LevelObject.get() : nullptr; };
  if (SpriteRenderer* was = icon(chosen)) was->color = chosenWas_;
  chosen = at;
  if (SpriteRenderer* now = icon(chosen)) {
    chosenWas_ = now->color;
    now->color = chosenColor;
  }
}

void MapKeys::FollowPointer() {
  const InputState& in = GameInput();
  const Vector2 p{in.mousePosition().x, in.mousePosition().y};
  // A resting mouse leaves the keys' choice alone; a finger has no hover.
  if (p.x == lastPointer_.x && p.y == lastPointer_.y) return;
  // Stored before the checks below, so a move made without a camera or by touch is used up, not
  // replayed later.
  lastPointer_ = p;
  const Camera* cam = Camera::main();
  if (!cam || in.lastDevice != InputDevice::KeyboardMouse) return;
  Vector3 w = cam->ScreenToWorldPoint(in.mousePosition());
  for (int i = 0; i < int(map->levelList.size()); ++i) {
    const LevelList& level = map->levelList[size_t(i)];
    if (level.unlocked && level.LevelObject && level.LevelObject->bounds().Contains({w.x, w.y, 0})) {
      ChooseEntry(i);
      return;
    }
  }
}

void MapKeys::Update() {
  static const KeyCode digits[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Alpha5,
                                   KeyCode::Alpha6, KeyCode::Alpha7, KeyCode::Alpha8, KeyCode::Alpha9};
  const InputState& in = GameInput();
  // Digit 1 is entry 0. Open tests for a null map itself, so this may run before the check below.
  for (size_t i = 0; i < 9; ++i)
    if (in.GetKeyDown(digits[i]) && Open(i)) return;
  if (!map) return;
  // Highlighted from the start, so Return has something to open.
  if (chosen < 0) Choose(1);
  FollowPointer();
  for (KeyCode k : in.keyPresses()) {
    if (k == KeyCode::LeftArrow || k == KeyCode::RightArrow) {
      // Back on the map: the Home button gives up the focus.
      if (menu) menu->ClearFocus();
      Choose(k == KeyCode::LeftArrow ? -1 : 1);
    }
    if (k == KeyCode::Return && !(menu && menu->focus >= 0)) {
      if (chosen < 0) Choose(1);
      if (chosen >= 0 && Open(size_t(chosen))) return;
    }
  }
}

}  // namespace bh::content
