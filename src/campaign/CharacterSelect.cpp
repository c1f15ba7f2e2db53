/*
 * Reads the equipped index from the preferences at start, looks up its template and instantiates
 * that at the spawn point.
 */
#include "campaign/CharacterSelect.h"

namespace bh {

namespace {
// Position is the stored index, so reordering entries changes which character an existing save
// spawns.
Template CharacterSelect::*const kChars[] = {
    &CharacterSelect::char0,  &CharacterSelect::char1,  &CharacterSelect::char2,  &CharacterSelect::char3,
    &CharacterSelect::char4,  &CharacterSelect::char5,  &CharacterSelect::char6,  &CharacterSelect::char7,
    &CharacterSelect::char8,  &CharacterSelect::char9,  &CharacterSelect::char10, &CharacterSelect::char11,
    &CharacterSelect::char12, &CharacterSelect::char13, &CharacterSelect::char14, &CharacterSelect::char15,
    &CharacterSelect::char16, &CharacterSelect::char17, &CharacterSelect::char18, &CharacterSelect::char19,
    &CharacterSelect::char20, &CharacterSelect::char21};
}  // namespace

// The bound 21 must stay equal to the table's last index.
Template* CharacterSelect::CharTemplate(int k) { return k >= 0 && k <= 21 ? &(this->*kChars[k]) : nullptr; }

void CharacterSelect::Start() {
  charselect = Prefs().GetInt("Character", 0);
  SpawnChar();
}

void CharacterSelect::SpawnChar() {
  Template* t = CharTemplate(charselect);
  // A stored 22 gives null here, so nothing spawns and player keeps its value.
  if (!t || !*t || !spawnpoint) return;
  player = &Engine::Current().Instantiate(*t, spawnpoint->position(), spawnpoint->rotation());
}

}  // namespace bh
