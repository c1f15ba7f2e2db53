#include "flow/SceneLoader.h"

namespace bh {

bool SceneLoader::Triggered() const { return GameInput().GetMouseButtonDown(0); }

// levelx is read when the routine starts, so this is the level of that moment.
std::optional<std::string> SceneLoader::Target() const { return "LV" + std::to_string(levelx); }

}  // namespace bh
