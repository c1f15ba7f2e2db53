/*
 * Stores the given index under the Character key and commits it immediately.
 */
#include "campaign/CharacterChoose.h"

namespace bh {

void CharacterChoose::Choose(int chosen) {
  Prefs().SetInt("Character", chosen);
  Prefs().Save();
}

}  // namespace bh
