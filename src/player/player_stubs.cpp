/*
 * Holds the definition of the static pause menu reference.
 */
#include "player/PauseMenu.h"

namespace bh {
Ref<PauseMenu> PauseMenu::pauseMenu;
}
