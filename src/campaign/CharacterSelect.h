// Puts a copy of the equipped character at the scene's spawn point.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class CharacterSelect : public Behaviour {
 public:
  const char* KindName() const override { return "CharacterSelect"; }
  Template char0;
  Template char1;
  Template char2;
  Template char3;
  Template char4;
  Template char5;
  Template char6;
  Template char7;
  Template char8;
  Template char9;
  Template char10;
  Template char11;
  Template char12;
  Template char13;
  Template char14;
  Template char15;
  Template char16;
  Template char17;
  Template char18;
  Template char19;
  Template char20;
  Template char21;
  Ref<Transform> spawnpoint;
  Ref<GameObject> player;
  int charselect = 0;

  void Start() override;
  void SpawnChar();
  // Template of character k (0..21); null outside.
  Template* CharTemplate(int k);
};

}  // namespace bh
