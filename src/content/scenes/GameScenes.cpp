#include "content/scenes/Scenes.h"

namespace bh::content {

std::vector<SceneEntry> GameScenes() {
  return {
      {"World", BuildSandboxScene},
  };
}

}  // namespace bh::content
