#include "campaign/LevelSelectionLogic.h"

#include <string>

#include "progress/PrefsCodec.h"

namespace bh {

namespace {
const char* const kCamPosKey = "currentCamPos";

// The camera tags itself when it wakes; a map built before its camera in the
// same scene batch finds it by the camera flag instead.
Camera* MainCamera() {
  Engine& e = Engine::Current();
  for (GameObject* o : e.FindGameObjectsWithTag("MainCamera"))
    if (auto* c = o->GetComponent<Camera>()) return c;
  return Camera::main();
}
}  // namespace

void LevelSelectionLogic::Awake() {
  if (Camera* c = MainCamera()) cam = c->gameObject().GetComponent<CameraControls>();
  if (cam && Prefs().HasKey(kCamPosKey) && cam->cameraPosition == CameraPosition::SaveCurrent) {
    // A value the codec rejects reads as the zero vector: the camera then
    // stays where the scene put it.
    cam->defaultPosition = PrefsCodec::GetVector3(kCamPosKey);
  }
  ReadStoredResults();
  DrawEntries();
}

void LevelSelectionLogic::ReadStoredResults() {
  PreferenceStore& store = Prefs();
  for (LevelList& entry : levelList) {
    std::string idx = std::to_string(entry.LevelIndex);
    if (store.HasKey("isFinished" + idx)) entry.isFinished = store.GetInt("isFinished" + idx) == 1;
    if (store.HasKey("startsCount" + idx)) entry.starsCount = store.GetInt("startsCount" + idx);
  }
}

void LevelSelectionLogic::DrawEntries() {
  for (size_t i = 0; i < levelList.size(); ++i) {
    LevelList& entry = levelList[i];
    const LevelSettings& pics = entry.levelSettings;
    if (entry.isFinished) {
      if (entry.Stats) {
        switch (entry.starsCount) {
          case 1:
            entry.Stats->sprite = pics.OneStar;
            break;
          case 2:
            entry.Stats->sprite = pics.TwoStars;
            break;
          case 3:
            entry.Stats->sprite = pics.ThreeStars;
            break;
          default:
            break;  // the scene's own picture stays
        }
      }
      if (i + 1 < levelList.size()) {
        // Unlocked before it is drawn, so a chain of finished levels opens
        // in this one pass.
        LevelList& next = levelList[i + 1];
        next.unlocked = true;
        if (cam && cam->cameraPosition == CameraPosition::WithNextLevel && next.LevelObject)
          cam->defaultPosition = next.LevelObject->transform().position();
      }
    }
    if (entry.Stats) entry.Stats->gameObject().SetActive(entry.unlocked);
    if (entry.LevelObject) entry.LevelObject->sprite = entry.unlocked ? pics.LevelUnlocked : pics.LevelLocked;
  }
}

void LevelSelectionLogic::Update() {
  const InputState& in = GameInput();
  if (in.GetMouseButton(0)) {
    if (Camera* c = MainCamera()) {
      Vector3 w = c->ScreenToWorldPoint(in.mousePosition());
      touchPos = {w.x, w.y};
    }
    touchTime += Time::deltaTime();
  }
  if (!in.GetMouseButtonUp(0)) return;
  Engine& engine = Engine::Current();
  Vector3 point{touchPos.x, touchPos.y, 0};
  for (const LevelList& entry : levelList) {
    if (!entry.unlocked || !entry.LevelObject) continue;
    if (!entry.LevelObject->bounds().Contains(point) || !(touchTime < reactTime)) continue;
    engine.LoadSceneAsync("LV" + std::to_string(entry.LevelIndex));
    text = true;
    if (cam) PrefsCodec::SetVector3(kCamPosKey, cam->transform().position());
  }
  touchTime = 0.0f;
}

}  // namespace bh
