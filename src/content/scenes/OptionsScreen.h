// The options screen as an overlay of the scene it is opened from (the title
// and the sandbox's pause menu), so the world keeps running behind it.
#pragma once

#include "content/behaviours/OptionsMenu.h"
#include "platform/engine/Engine.h"

namespace bh::content {

// Builds the overlay, hidden, on its own canvas above the scene's; the
// returned menu opens it.
OptionsMenu& BuildOptionsScreen(Engine& e);

}  // namespace bh::content
