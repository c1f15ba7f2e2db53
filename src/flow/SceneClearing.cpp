#include "flow/SceneClearing.h"

#include "platform/engine/Engine.h"

namespace bh {

void ClearSceneAndLoad(const std::string& resultScene) {
  Engine& engine = Engine::Current();
  // Destruction lands at the end of the frame, so the caller (itself in the
  // list) finishes this step; the result scene then brings its own objects.
  for (GameObject* obj : engine.AllActiveObjects()) engine.Destroy(*obj);
  engine.LoadSceneAsync(resultScene);
}

}  // namespace bh
