/*
 * Hands each menu button's press to the platform of the engine that owns the object.
 */
#include "ads/MoreGame.h"

namespace bh {

void MoreGame::More() { gameObject().engine().platform().OpenURL(""); }
void MoreGame::Privacy() { gameObject().engine().platform().OpenURL(""); }
void MoreGame::Rate() { gameObject().engine().platform().OpenURL(""); }

}  // namespace bh
