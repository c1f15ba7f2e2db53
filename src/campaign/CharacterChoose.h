// Equips a character straight away, without the shop's unlock check.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class CharacterChoose : public Behaviour {
 public:
  const char* KindName() const override { return "CharacterChoose"; }
  int character = 0;
  int unlock = 0;

  void Start() override { character = Prefs().GetInt("Character", 0); }
  void Choose(int character);
};

}  // namespace bh
